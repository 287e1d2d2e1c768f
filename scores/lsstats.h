// lsstats: the figures of one database, gathered report by report. Memory is
// per question, not per report: the median comes from a count per score.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "formats/scoreformat.h"

struct QUESTIONSTATS {
    uint32_t answered = 0;
    uint32_t right = 0;
    int32_t points = -1;   // hundredths of a percent, from a right answer; -1 before one
    // Over completed reports, for the discrimination index: the question's
    // points x and the report's point total s.
    double sx = 0, sxx = 0, sxs = 0;
};

// A row of the class table, kept for a database whose rows come after the
// first database's summary.
struct CLASSROW {
    std::string student;   // code page 437
    SCOREDATE started;
    uint32_t elapsed;
    uint32_t awarded;
    uint16_t score;
    int16_t end;
};
CLASSROW ClassRow(const SCOREREPORT& r);

constexpr int TENTHS = 10;   // the histogram's bars, of 10 % each

struct DBSTATS {
    std::string title, dbfile;   // code page 437
    uint16_t questions = 0;
    uint32_t possible = 0;
    uint32_t reports = 0;
    uint32_t ends[END_CODES] = {};
    uint32_t completed = 0;                  // reports that ended "Completed"
    std::map<uint16_t, uint32_t> scores;     // completed: score -> reports
    uint64_t score_sum = 0;
    uint32_t tenths[TENTHS] = {};            // completed: 0-9.99 % ... 90-100 %
    double ss = 0, sss = 0;                  // completed: sum of point totals, and of their squares
    std::vector<QUESTIONSTATS> items;
    size_t first_file = 0;         // the score file of its first report
    std::vector<CLASSROW> rows;    // its reports, when they are shown later
};

// The database a report belongs to: its title, file name, question count and
// possible points (a database compiled anew with other questions is another).
std::string DatabaseKey(const SCOREREPORT& r);
void StatsAdd(DBSTATS& db, const SCOREREPORT& r);
// The share of answers right in hundredths of a percent, rounded half up;
// false when nobody answered.
bool StatsFacility(const QUESTIONSTATS& item, uint32_t* hundredths);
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
// Whether the database has the completed reports the index needs.
inline bool StatsIndexShown(const DBSTATS& db) {
    return db.completed >= DISCRIMINATION_REPORTS;
}
