// The report for a terminal: a row per report, the class summary and the
// item analysis of each database, in UTF-8.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/cp437.h"
#include "scores/lsprint.h"

namespace {

constexpr int kNameWidth = 40;    // the quiz's name field
constexpr int kBarCells = 40;     // the longest histogram bar
const char* const kEighths[8] = {"", "\u258F", "\u258E", "\u258D", "\u258C", "\u258B", "\u258A", "\u2589"};
const char* const kBlock = "\u2588";

// Code page 437 text padded with blanks to width characters, then as UTF-8:
// each byte is one glyph, so the padding is counted in bytes.
std::string padded(const std::string& cp437, size_t width) {
    std::string s = cp437;
    if (s.size() < width) s.resize(width, ' ');
    return Utf8(s);
}

// A bar of count against the largest bucket, in eighths of a block.
std::string bar(uint32_t count, uint32_t largest) {
    if (count == 0 || largest == 0) return "";
    uint64_t eighths = (uint64_t(count) * kBarCells * 8 + largest / 2) / largest;
    if (eighths == 0) eighths = 1;
    std::string s;
    for (uint64_t i = 0; i < eighths / 8; i++) s += kBlock;
    return s + kEighths[eighths % 8];
}

}  // namespace

std::string Utf8(const std::string& cp437) {
    return cp437_to_utf8(cp437, true);
}

std::string Hundredths(uint32_t v) {
    return std::to_string(v / 100) + "." + char('0' + v % 100 / 10) + char('0' + v % 10);
}

std::string ElapsedText(uint32_t seconds) {
    std::string text = std::to_string(seconds / 3600);
    if (text.size() < 2) text.insert(0, 1, '0');
    const unsigned m = seconds / 60 % 60, s = seconds % 60;
    const char rest[] = {':', char('0' + m / 10), char('0' + m % 10), ':', char('0' + s / 10), char('0' + s % 10)};
    return text.append(rest, sizeof rest);
}

std::string IsoDate(const SCOREDATE& d) {
    // By hand: a large class file has a date for each of its many reports.
    // Years read back have at most four digits.
    char text[] = "0000-00-00 00:00:00";
    auto put = [&](int at, unsigned v, int digits) {
        for (int i = digits - 1; i >= 0; i--, v /= 10) text[at + i] = char('0' + v % 10);
    };
    put(0, d.year, 4);
    put(5, d.month, 2);
    put(8, d.day, 2);
    put(11, d.hour, 2);
    put(14, d.minute, 2);
    put(17, d.second, 2);
    return text;
}

void PrintHeading(FILE* out, const DBSTATS& db) {
    std::fprintf(out, "Database: %s (%s, %u %s, %lu %s)\n\n", Utf8(db.title).c_str(), Utf8(db.dbfile).c_str(),
                 unsigned(db.questions), db.questions == 1 ? "question" : "questions",
                 static_cast<unsigned long>(db.possible), db.possible == 1 ? "point" : "points");
    std::fprintf(out, "%-*s    Score  %-11s  %-19s  %-8s  Points\n", kNameWidth, "Student", "Termination",
                 "Started", "Elapsed");
}

// Built by hand rather than through printf: a large class file has a row
// for each of its many reports.
void PrintRow(FILE* out, const SCOREREPORT& r) {
    std::string line = padded(r.student, kNameWidth);
    std::string score = Hundredths(r.score);
    line.append(2 + 6 - std::min<size_t>(6, score.size()), ' ');
    line += score;
    line += "%  ";
    std::string end = END_WORDS[r.end];
    end.resize(11, ' ');
    line += end;
    line += "  ";
    line += IsoDate(r.started);
    line += "  ";
    std::string elapsed = ElapsedText(r.elapsed);
    if (elapsed.size() < 8) elapsed.resize(8, ' ');
    line += elapsed;
    line += "  ";
    line += std::to_string(r.awarded);
    line += " of ";
    line += std::to_string(r.possible);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out);
}

void PrintSummary(FILE* out, const DBSTATS& db) {
    std::fprintf(out, "\nSummary: %u %s", unsigned(db.reports), db.reports == 1 ? "report" : "reports");
    const char* sep = ": ";
    for (int code = 0; code < END_CODES; code++) {
        if (!db.ends[code]) continue;
        std::fprintf(out, "%s%u %s", sep, unsigned(db.ends[code]), END_WORDS[code]);
        sep = ", ";
    }
    std::fputc('\n', out);
    if (db.completed == 0) {
        std::fprintf(out, "No completed reports: no scores to sum up.\n");
        return;
    }
    std::fprintf(out, "Completed: mean %s%%, median %s%%, lowest %s%%, highest %s%%\n",
                 Hundredths(StatsMean(db)).c_str(), Hundredths(StatsMedian(db)).c_str(),
                 Hundredths(StatsLowest(db)).c_str(), Hundredths(StatsHighest(db)).c_str());
    const uint32_t largest = *std::max_element(std::begin(db.tenths), std::end(db.tenths));
    for (int t = 0; t < 10; t++) {
        char range[16];
        if (t == 9)
            std::snprintf(range, sizeof range, "90-100%%");
        else
            std::snprintf(range, sizeof range, "%u-%u.99%%", unsigned(t * 10), unsigned(t * 10 + 9));
        std::string b = bar(db.tenths[t], largest);
        std::fprintf(out, "  %9s  %5u%s%s\n", range, unsigned(db.tenths[t]), b.empty() ? "" : " ", b.c_str());
    }
}

void PrintItems(FILE* out, const DBSTATS& db) {
    const bool index = db.completed >= DISCRIMINATION_REPORTS;
    std::fprintf(out, "\nItem analysis\n");
    std::vector<size_t> missed = StatsMostMissed(db, 5);
    std::fprintf(out, "Most missed:");
    if (missed.empty()) std::fprintf(out, " none");
    for (size_t i = 0; i < missed.size(); i++) {
        const QUESTIONSTATS& item = db.items[missed[i]];
        std::fprintf(out, "%s Q%zu (%u of %u wrong)", i ? "," : "", missed[i] + 1,
                     unsigned(item.answered - item.right), unsigned(item.answered));
    }
    std::fputc('\n', out);
    if (!index)
        std::fprintf(out, "Discrimination needs %u completed reports; there %s %u.\n",
                     unsigned(DISCRIMINATION_REPORTS), db.completed == 1 ? "is" : "are", unsigned(db.completed));
    std::fprintf(out, "\nQuestion  Answered  Right  Facility  Points%s\n", index ? "  Discrimination" : "");
    for (size_t q = 0; q < db.questions; q++) {
        QUESTIONSTATS item = q < db.items.size() ? db.items[q] : QUESTIONSTATS{};
        std::string facility = "-", points = "-";
        if (item.answered)
            facility = Hundredths(uint32_t((uint64_t(item.right) * 20000 + item.answered) /
                                           (2 * uint64_t(item.answered)))) + "%";
        if (item.points >= 0) points = Hundredths(uint32_t(item.points));
        std::string line;
        char text[128];
        std::snprintf(text, sizeof text, "%8s  %8u  %5u  %8s  %6s", ("Q" + std::to_string(q + 1)).c_str(),
                      unsigned(item.answered), unsigned(item.right), facility.c_str(), points.c_str());
        line = text;
        double r;
        if (index && StatsDiscrimination(db, q, &r)) {
            double shown = std::round(r * 100) / 100;
            if (shown == 0) shown = 0;   // no "-0.00"
            std::snprintf(text, sizeof text, "  %14.2f%s", shown, shown < 0 ? "  negative: check the question" : "");
            line += text;
        } else if (index) {
            line += "               -";
        }
        std::fprintf(out, "%s\n", line.c_str());
    }
}
