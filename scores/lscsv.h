// lscsv: one row per report, RFC 4180.
#pragma once
#include <cstddef>
#include <cstdio>

#include "formats/scoreformat.h"

void CsvHeader(FILE* out, size_t questions);
void CsvRow(FILE* out, const SCOREREPORT& r, size_t questions);
