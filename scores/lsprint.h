// lsprint: the table for a terminal, in UTF-8.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "formats/scoreformat.h"
#include "scores/lsstats.h"

void PrintHeading(FILE* out, const DBSTATS& db);
void PrintRow(FILE* out, const SCOREREPORT& r);
void PrintSummary(FILE* out, const DBSTATS& db);
void PrintItems(FILE* out, const DBSTATS& db);
std::string IsoDate(const SCOREDATE& d);     // "1989-09-20 14:05:09"
std::string Hundredths(uint32_t v);          // "25.00"
std::string ElapsedText(uint32_t seconds);   // "01:02:05"
std::string Utf8(const std::string& cp437);  // for a terminal: no raw control byte
