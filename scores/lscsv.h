// lscsv: one row per report, or one per question of each database (the item
// analysis), RFC 4180.
#pragma once
#include <cstddef>

#include "formats/scoreformat.h"
#include "scores/lsdb.h"
#include "scores/lsoutput.h"
#include "scores/lsstats.h"

void CsvHeader(OUTPUT& out, size_t questions);
void CsvRow(OUTPUT& out, const SCOREREPORT& r, size_t questions);
void CsvItemsHeader(OUTPUT& out);
void CsvItems(OUTPUT& out, const DBSTATS& db, const QUESTIONTEXTS& texts);
