// The report for a terminal: a row per report, the class summary and the
// item analysis of each database, in UTF-8.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "scores/lsprint.h"

namespace {

constexpr int kNameWidth = 40;    // the quiz's name field
constexpr int kBarCells = 40;     // the longest histogram bar
constexpr int kTextIndent = 10;   // a question's text under its row of figures
const char* const kEighths[] = {"", "\u258F", "\u258E", "\u258D", "\u258C", "\u258B", "\u258A", "\u2589"};
static_assert(std::size(kEighths) == 8);
const char* const kBlock = "\u2588";
const char* const kCut = "\u2026";   // the end of a text cut to the table's width

// Code page 437 text padded with blanks to width characters, then as UTF-8:
// each byte is one glyph, so the padding is counted in bytes.
std::string padded(const std::string& cp437, size_t width) {
    std::string s = cp437;
    s.resize(std::max(s.size(), width), ' ');
    return Utf8(s);
}

// A bar of count against the largest bucket (count at most largest), in
// eighths of a block.
std::string bar(uint32_t count, uint32_t largest) {
    if (count == 0) return "";
    uint64_t eighths = (uint64_t(count) * kBarCells * 8 + largest / 2) / largest;
    if (eighths == 0) eighths = 1;
    std::string s;
    for (uint64_t i = 0; i < eighths / 8; i++) s += kBlock;
    return s + kEighths[eighths % 8];
}

// Text with blanks before it to width characters.
std::string right(const std::string& text, size_t width) {
    return std::string(width - std::min(width, text.size()), ' ') + text;
}

const std::string& table_heading() {
    static const std::string heading = padded("Student", kNameWidth) + "    Score  " + padded("Termination", 11) +
                                       "  " + padded("Started", 19) + "  " + padded("Elapsed", 8) + "  Points";
    return heading;
}

// Code page 437 text of at most width characters, as UTF-8: a longer one is
// cut, its last character standing for the rest.
std::string fitted(const std::string& cp437, size_t width) {
    if (cp437.size() <= width) return Utf8(cp437);
    return Utf8(cp437.substr(0, width ? width - 1 : 0)) + kCut;
}

// A question's text and its answer on one line of the class table's width,
// after `lead` characters: the answer keeps up to half the room.
std::string question_line(const QUESTIONTEXT& q, size_t lead) {
    static const std::string label = "  Answer: ";
    const size_t room = table_heading().size() - lead - label.size();
    const size_t answer = std::min(q.answer.size(), std::max(room / 2, room - std::min(room, q.text.size())));
    return fitted(q.text, room - answer) + label + fitted(q.answer, answer);
}

class Terminal : public Printer {
public:
    explicit Terminal(OUTPUT& out) : out_(out) {}

    void Heading(const DBSTATS& db, bool first) override {
        if (!first) Put(out_, "\n\n");
        PutF(out_, "Database: %s (%s, %u %s, %lu %s)\n\n", Utf8(db.title).c_str(), Utf8(db.dbfile).c_str(),
             unsigned(db.questions), db.questions == 1 ? "question" : "questions",
             static_cast<unsigned long>(db.possible), db.possible == 1 ? "point" : "points");
        Put(out_, table_heading());
        Put(out_, "\n");
    }

    // Built by hand rather than through printf: a large class file has a row
    // for each of its many reports.
    void Row(const DBSTATS& db, const CLASSROW& r) override {
        std::string line = padded(r.student, kNameWidth);
        line += right(Hundredths(r.score), 8);
        line += "%  ";
        std::string end = END_WORDS[r.end];
        end.resize(11, ' ');
        line += end;
        line += "  ";
        line += IsoDate(r.started);
        line += "  ";
        std::string elapsed = ElapsedText(r.elapsed);
        elapsed.resize(std::max<size_t>(elapsed.size(), 8), ' ');
        line += elapsed;
        line += "  ";
        line += std::to_string(r.awarded);
        line += " of ";
        line += std::to_string(db.possible);
        line += '\n';
        Put(out_, line);
    }

    void Summary(const DBSTATS& db) override {
        Put(out_, "\nSummary: " + ReportCounts(db) + "\n");
        if (db.completed == 0) {
            Put(out_, "No completed reports: no scores to sum up.\n");
            return;
        }
        PutF(out_, "Completed: mean %s%%, median %s%%, lowest %s%%, highest %s%%\n",
             Hundredths(StatsMean(db)).c_str(), Hundredths(StatsMedian(db)).c_str(),
             Hundredths(StatsLowest(db)).c_str(), Hundredths(StatsHighest(db)).c_str());
        const uint32_t largest = *std::max_element(std::begin(db.tenths), std::end(db.tenths));
        for (int t = 0; t < TENTHS; t++) {
            std::string b = bar(db.tenths[t], largest);
            Put(out_, "  " + right(TenthRange(t), 9) + "  " + right(std::to_string(db.tenths[t]), 5) +
                          (b.empty() ? "" : " ") + b + "\n");
        }
    }

    void Items(const DBSTATS& db, const QUESTIONTEXTS& texts) override {
        const bool index = StatsIndexShown(db);
        Put(out_, "\nItem analysis\n");
        const std::vector<size_t> missed = StatsMostMissed(db, MOST_MISSED);
        Put(out_, "Most missed: " + MostMissed(db, missed) + "\n");
        for (size_t q : missed) {
            if (q >= texts.size()) continue;
            std::string number = "Q" + std::to_string(q + 1);
            number.resize(6, ' ');
            Put(out_, "  " + number + question_line(texts[q], 2 + number.size()) + "\n");
        }
        if (!index)
            Put(out_, IndexNote(db) + "\n");
        PutF(out_, "\nQuestion  Answered  Right  Facility  Points%s\n", index ? "  Discrimination" : "");
        for (size_t q = 0; q < db.questions; q++) {
            const QUESTIONSTATS& item = db.items[q];
            std::string facility = "-", points = "-";
            uint32_t share;
            if (StatsFacility(item, &share)) facility = Hundredths(share) + "%";
            if (item.points >= 0) points = Hundredths(uint32_t(item.points));
            // By hand, as the rows: a file of many quizzes has many questions.
            std::string line = right("Q" + std::to_string(q + 1), 8) + "  " + right(std::to_string(item.answered), 8) +
                               "  " + right(std::to_string(item.right), 5) + "  " + right(facility, 8) + "  " +
                               right(points, 6);
            double r;
            if (index && StatsDiscrimination(db, q, &r)) {
                std::string shown = Discrimination(r);
                line += "  " + right(shown, 14);
                if (shown[0] == '-') line += "  negative: check the question";
            } else if (index) {
                line += "               -";
            }
            line += '\n';
            if (q < texts.size()) line += std::string(kTextIndent, ' ') + question_line(texts[q], kTextIndent) + "\n";
            Put(out_, line);
        }
    }

    void End(size_t databases, uint32_t skipped) override {
        if (databases == 0) Put(out_, "No reports found.\n");
        if (skipped)
            PutF(out_, "\nSkipped: %u damaged %s (see the warnings)\n", unsigned(skipped),
                 skipped == 1 ? "report" : "reports");
    }

private:
    OUTPUT& out_;
};

}  // namespace

std::unique_ptr<Printer> TerminalPrinter(OUTPUT& out) {
    return std::make_unique<Terminal>(out);
}

std::string Utf8(const std::string& cp437) {
    return cp437_to_utf8(cp437, true);
}

std::string Hundredths(uint32_t v) {
    return std::to_string(v / 100) + "." + char('0' + v % 100 / 10) + char('0' + v % 10);
}

std::string Discrimination(double r) {
    const long shown = std::lround(r * 100);   // hundredths; a sign only below 0, so never "-0.00"
    return (shown < 0 ? "-" : "") + Hundredths(uint32_t(std::labs(shown)));
}

std::string ReportCounts(const DBSTATS& db) {
    std::string text = std::to_string(db.reports) + (db.reports == 1 ? " report" : " reports");
    const char* sep = ": ";
    for (int code = 0; code < END_CODES; code++) {
        if (!db.ends[code]) continue;
        text += sep + std::to_string(db.ends[code]) + " " + END_WORDS[code];
        sep = ", ";
    }
    return text;
}

std::string MostMissed(const DBSTATS& db, const std::vector<size_t>& missed) {
    if (missed.empty()) return "none";
    std::string text;
    for (size_t q : missed) {
        const QUESTIONSTATS& item = db.items[q];
        if (!text.empty()) text += ", ";
        text += "Q" + std::to_string(q + 1) + " (" + std::to_string(item.answered - item.right) + " of " +
                std::to_string(item.answered) + " wrong)";
    }
    return text;
}

std::string IndexNote(const DBSTATS& db) {
    return "Discrimination needs " + std::to_string(DISCRIMINATION_REPORTS) + " completed reports; there " +
           (db.completed == 1 ? "is " : "are ") + std::to_string(db.completed) + ".";
}

std::string TenthRange(int t) {
    if (t == 9) return "90-100%";
    return std::to_string(t * 10) + "-" + std::to_string(t * 10 + 9) + ".99%";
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
