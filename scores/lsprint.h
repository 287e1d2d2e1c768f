// lsprint: the layouts of lexscore's report, and the table for a terminal
// in UTF-8.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/scoreformat.h"
#include "scores/lsdb.h"
#include "scores/lsoutput.h"
#include "scores/lsstats.h"

// A layout: per database its heading, a row per report, the summary and the
// item analysis, in that order, between Begin and End.
class Printer {
public:
    virtual ~Printer() = default;
    virtual void Begin() {}
    virtual void Heading(const DBSTATS& db, bool first) = 0;
    virtual void Row(const DBSTATS& db, const CLASSROW& row) = 0;
    virtual void Summary(const DBSTATS& db) = 0;
    virtual void Items(const DBSTATS& db, const QUESTIONTEXTS& texts) = 0;
    virtual void End(size_t databases, uint32_t skipped) = 0;
};

std::unique_ptr<Printer> TerminalPrinter(OUTPUT& out);

std::string IsoDate(const SCOREDATE& d);     // "1989-09-20 14:05:09"
std::string Hundredths(uint32_t v);          // "25.00"
std::string ElapsedText(uint32_t seconds);   // "01:02:05"
std::string Utf8(const std::string& cp437);  // for a terminal: no raw control byte
std::string Discrimination(double r);        // "-0.04", to two places, never "-0.00"
constexpr size_t MOST_MISSED = 5;             // questions named as missed most
std::string ReportCounts(const DBSTATS& db);  // "15 reports: 13 Completed, 1 ABORTED"
// "Q3 (7 of 13 wrong), Q4 (6 of 13 wrong)", or "none".
std::string MostMissed(const DBSTATS& db, const std::vector<size_t>& missed);
// "Discrimination needs 10 completed reports; there are 9."
std::string IndexNote(const DBSTATS& db);
// The histogram's tenth t (0..9) as its range: "0-9.99%" ... "90-100%".
std::string TenthRange(int t);
