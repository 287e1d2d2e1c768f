// lexscore, the teacher's view of score files: the modules of the program.
#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "formats/scoreformat.h"

// lsmain: the command line, the passes over the files, the exit status.
int LexscoreMain(int argc, char** argv);

// lsscan: one score file read through the platform's streams and handed to
// the report reader. False when it cannot be opened or read.
bool ScanFile(const char* name, scoreformat::Reader::Sink& sink);

// lsstats: the figures of one database, gathered report by report. Memory is
// per question, not per report: the median comes from a count per score.
struct QUESTIONSTATS {
    uint32_t answered = 0;
    uint32_t right = 0;
    int32_t points = -1;   // hundredths of a percent, from a right answer; -1 before one
    // Over completed reports, for the discrimination index: the question's
    // points x and the report's point total s.
    double sx = 0, sxx = 0, sxs = 0;
};

struct DBSTATS {
    std::string title, dbfile;   // code page 437
    uint16_t questions = 0;
    uint32_t possible = 0;
    uint32_t reports = 0;
    uint32_t ends[END_CODES] = {};
    uint32_t completed = 0;                  // reports that ended "Completed"
    std::map<uint16_t, uint32_t> scores;     // completed: score -> reports
    uint64_t score_sum = 0;
    uint32_t tenths[10] = {};                // completed: 0-9.99 % ... 90-100 %
    double ss = 0, sss = 0;                  // completed: sum of point totals, and of their squares
    std::vector<QUESTIONSTATS> items;
    // Where its reports lie: the first and last as (file, line).
    size_t first_file = 0, last_file = 0;
    int32_t first_line = 0, last_line = 0;
};

// The database a report belongs to: its title, file name, question count and
// possible points (a database compiled anew with other questions is another).
std::string DatabaseKey(const SCOREREPORT& r);
void StatsAdd(DBSTATS& db, const SCOREREPORT& r);
uint32_t StatsMedian(const DBSTATS& db);                   // hundredths of a percent
uint32_t StatsMean(const DBSTATS& db);                     // hundredths, rounded half up
uint32_t StatsLowest(const DBSTATS& db);
uint32_t StatsHighest(const DBSTATS& db);
// The correlation of question q's points with the rest of the point total,
// over completed reports; false when either never varies.
bool StatsDiscrimination(const DBSTATS& db, size_t q, double* r);
// Up to `count` question numbers (from 0) answered wrong most often, the most
// first; questions never answered wrong are left out.
std::vector<size_t> StatsMostMissed(const DBSTATS& db, size_t count);
constexpr uint32_t DISCRIMINATION_REPORTS = 10;   // completed reports needed for the index

// lsprint: the table for a terminal, in UTF-8.
void PrintHeading(FILE* out, const DBSTATS& db);
void PrintRow(FILE* out, const SCOREREPORT& r);
void PrintSummary(FILE* out, const DBSTATS& db);
void PrintItems(FILE* out, const DBSTATS& db);
std::string IsoDate(const SCOREDATE& d);     // "1989-09-20 14:05:09"
std::string Hundredths(uint32_t v);          // "25.00"
std::string ElapsedText(uint32_t seconds);   // "01:02:05"
std::string Utf8(const std::string& cp437);  // for a terminal: no raw control byte

// lscsv: one row per report, RFC 4180.
void CsvHeader(FILE* out, size_t questions);
void CsvRow(FILE* out, const SCOREREPORT& r, size_t questions);
