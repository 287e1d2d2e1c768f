// Reading score reports back: whole reports to the same figures, damaged
// ones skipped with the line where the damage shows, the rest still used.
#include <functional>
#include <sstream>

#include "platform/pcdefs.h"
#include "tests/scores/score_fixture.h"

namespace {

// Twelve questions: two matrix rows, every kind of cell.
SCOREREPORT Sample() {
    // Score and cells count hundredths of a percent: 7 of 12 points is 7 * 10000 / 12 = 5833,
    // written 58.33%, and one point of 12 is 833. The dates run year, month, day, hour, minute,
    // second, weekday, with Sunday as 0. The tests below hang on this shape: it makes a text of 21
    // lines, and they aim at those lines by index.
    SCOREREPORT r;
    r.student = "Ann Lee";
    r.title = "Capitals";
    r.score = 5833;
    r.end = END_TIME_LIMIT;
    r.started = {1989, 9, 20, 14, 5, 9, 3};
    r.completed = {1989, 9, 20, 15, 7, 14, 3};
    // The two stamps lie 3725 seconds apart, yet 3599 reads back: the elapsed time is taken as
    // written and not checked against them.
    r.elapsed = 3599;   // 00:59:59, the largest minutes and seconds
    r.dbfile = "CAPITALS.LXD";
    r.questions = 12;
    r.possible = 12;
    r.awarded = 7;
    r.cells = {833, 833, CELL_WRONG, 833, 833, CELL_UNANSWERED, 833, 833, CELL_WRONG, 833, CELL_UNANSWERED, 833};
    return r;
}

// Splits at LF and drops it. Empty lines stay as empty strings, but the end of the text adds no
// extra one, so entry i is line i + 1 of the report and the size is its line count.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Undoes Lines for a text that ends in LF: every entry gets its line end back, the last one too.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Uses EXPECT, so one run shows all the fields that differ. Cells are compared as whole vectors,
// which catches a wrong count as well as a wrong value.
void ExpectSameReport(const SCOREREPORT& a, const SCOREREPORT& b) {
    EXPECT_EQ(a.student, b.student);
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.end, b.end);
    EXPECT_EQ(IsoDate(a.started), IsoDate(b.started));
    // Compared on its own so that a wrong weekday shows even where the IsoDate texts agree. The
    // weekday of the completed stamp is not compared here; a test that varies it has to do so
    // itself.
    EXPECT_EQ(a.started.weekday, b.started.weekday);
    EXPECT_EQ(IsoDate(a.completed), IsoDate(b.completed));
    EXPECT_EQ(a.elapsed, b.elapsed);
    EXPECT_EQ(a.dbfile, b.dbfile);
    EXPECT_EQ(a.questions, b.questions);
    EXPECT_EQ(a.possible, b.possible);
    EXPECT_EQ(a.awarded, b.awarded);
    EXPECT_EQ(a.cells, b.cells);
}

}  // namespace

TEST(ScoreReport, ReadsBackToTheFiguresItWasWrittenFrom) {
    const std::string text = scoreformat::ReportText(Sample());
    EXPECT_NE(text.find("0011-0020    ???  8.33\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Started:              Wednesday, September 20, 1989, 2:05:09 pm\n"), std::string::npos);
    // CR LF or LF, whole or a byte at a time, a Ctrl-Z and what follows it,
    // an empty line first.
    for (const std::string& bytes : {text, Dos(text), Dos(text + text) + "\x1a" + "junk\r\n", "\n" + text}) {
        for (size_t piece : {size_t(0), size_t(1), size_t(7)}) {
            ReadBack back = ReadReports(bytes, piece);
            ASSERT_GE(back.reports.size(), 1u);
            EXPECT_TRUE(back.skipped.empty()) << back.skipped[0];
            ExpectSameReport(Sample(), back.reports[0]);
        }
    }
    EXPECT_EQ(ReadReports(Dos(text + text)).lines, (std::vector<int32_t>{1, 22}));
}

// The report byte for byte: a filled one, and one of nothing but defaults
// (the epoch, no questions: a matrix without rows).
TEST(ScoreReport, IsWrittenLineByLine) {
    const std::string rule(70, '*');
    EXPECT_EQ(scoreformat::ReportText(Sample()),
              "Student Name:         Ann Lee\n"
              "Database Name:        Capitals\n"
              "Final Score:          58.33%\n"
              "Termination:          TIME LIMIT\n"
              "\n"
              "Started:              Wednesday, September 20, 1989, 2:05:09 pm\n"
              "Completed:            Wednesday, September 20, 1989, 3:07:14 pm\n"
              "Elapsed Time:         00:59:59\n"
              "\n"
              "Database File:        CAPITALS.LXD\n"
              "Total Questions:      12\n"
              "Possible Points:      12\n"
              "Points Awarded:       7\n"
              "\n"
              "Point Matrix:\n"
              "               1     2     3     4     5     6     7     8     9    10\n"
              "0001-0010   8.33  8.33   ---  8.33  8.33   ???  8.33  8.33   ---  8.33\n"
              "0011-0020    ???  8.33\n"
              "\n" +
                  rule + "\n\n");
    EXPECT_EQ(scoreformat::ReportText(SCOREREPORT{}),
              "Student Name:         \n"
              "Database Name:        \n"
              "Final Score:          0.00%\n"
              "Termination:          Completed\n"
              "\n"
              "Started:              Thursday, January 1, 1970, 12:00:00 am\n"
              "Completed:            Thursday, January 1, 1970, 12:00:00 am\n"
              "Elapsed Time:         00:00:00\n"
              "\n"
              "Database File:        \n"
              "Total Questions:      0\n"
              "Possible Points:      0\n"
              "Points Awarded:       0\n"
              "\n"
              "Point Matrix:\n"
              "               1     2     3     4     5     6     7     8     9    10\n"
              "\n" +
                  rule + "\n\n");
}

// 12 am is the hour after midnight, 12 pm the hour after noon.
TEST(ScoreReport, MidnightAndNoonReadBackAsTheirHours) {
    SCOREREPORT r = Sample();
    // Hour 0 is written as 12 am and hour 12 as 12 pm. A reader that just added 12 for pm would
    // turn noon into 24, and one that took 12 am as it stands would turn midnight into noon.
    r.started = {1989, 9, 20, 0, 5, 9, 3};
    r.completed = {1989, 9, 20, 12, 7, 14, 3};
    const std::string text = scoreformat::ReportText(r);
    EXPECT_NE(text.find("1989, 12:05:09 am\n"), std::string::npos) << text;
    ReadBack back = ReadReports(text);
    ASSERT_EQ(back.reports.size(), 1u);
    ExpectSameReport(r, back.reports[0]);
}

// Every field at the ends of the range the reader takes reads back; one past
// them is damage (see DamagedReport).
TEST(ScoreReport, ReadsEveryFieldAtTheEndsOfItsRange) {
    struct Edge {
        const char* what;
        std::function<void(SCOREREPORT&)> edit;   // on Sample()
    } edges[] = {
        {"first weekday, month and day, 1 am", [](auto& r) { r.started = {1989, 1, 1, 1, 0, 0, 0}; }},
        {"last weekday, month and day, 11:59:59 pm",
         [](auto& r) { r.completed = {1989, 12, 31, 23, 59, 59, 6}; }},
        {"1 pm", [](auto& r) { r.completed = {1989, 9, 20, 13, 7, 14, 3}; }},
        {"no time at all", [](auto& r) { r.elapsed = 0; }},
        {"six digits of hours", [](auto& r) { r.elapsed = 999999u * 3600 + 3599; }},
        {"no score", [](auto& r) { r.score = 0; }},
        {"no student name", [](auto& r) { r.student.clear(); }},
        {"full score and full cells",
         [](auto& r) {
             r.score = uint16_t(SCORE_MAX);
             r.awarded = r.possible;
             r.cells.assign(r.questions, int32_t(SCORE_MAX));
         }},
        {"the most points a question can weigh",
         [](auto& r) {
             r.possible = WEIGHT_MAX * r.questions;
             r.awarded = r.possible;
         }},
        {"one question", [](auto& r) {
             r.questions = 1;
             r.possible = 1;
             r.awarded = 1;
             r.cells = {int32_t(SCORE_MAX)};
         }},
        {"the most questions",
         [](auto& r) {
             r.questions = uint16_t(REPORT_QUESTIONS_MAX);
             r.possible = WEIGHT_MAX * REPORT_QUESTIONS_MAX;
             r.awarded = 0;
             r.cells.assign(r.questions, CELL_WRONG);
         }},
    };
    for (const Edge& e : edges) {
        SCOREREPORT r = Sample();
        e.edit(r);
        ReadBack back = ReadReports(Dos(scoreformat::ReportText(r)));
        ASSERT_EQ(back.reports.size(), 1u) << e.what << ": " << back.skipped[0];
        SCOPED_TRACE(e.what);
        ExpectSameReport(r, back.reports[0]);
        EXPECT_EQ(back.reports[0].started.weekday, r.started.weekday);
        EXPECT_EQ(back.reports[0].completed.weekday, r.completed.weekday);
    }
}

TEST(ScoreReport, WritesAnEndWithoutAWordAsCompleted) {
    for (int16_t end : {END_CODES, int16_t(-1)}) {
        SCOREREPORT r = Sample();
        r.end = end;
        EXPECT_NE(scoreformat::ReportText(r).find("\nTermination:          Completed\n"), std::string::npos) << end;
    }
}

// One control byte becomes one question mark, so a text can neither break its line nor start a new
// one; printable bytes such as [2J stay.
TEST(ScoreReport, WritesControlBytesOfTheTextsAsQuestionMarks) {
    SCOREREPORT r = Sample();
    r.student = "Eve\x1b[2J\x7f";
    // Were the LF written as it is, the rest of the title would stand on a line of its own and
    // look like the first line of another report.
    r.title = "Quiz\nStudent Name:         Mallory";
    r.dbfile = "A\rB.LXD";
    std::string text = scoreformat::ReportText(r);
    // Position 0 means the text begins with this, so the title is still on the line of its label.
    EXPECT_EQ(text.find("Student Name:         Eve?[2J?\nDatabase Name:        Quiz?Student Name:"), 0u) << text;
    EXPECT_NE(text.find("Database File:        A?B.LXD\n"), std::string::npos);
    ReadBack back = ReadReports(text);
    ASSERT_EQ(back.reports.size(), 1u);
    // The question marks are what reads back; the original bytes are gone, so the report cannot be
    // compared with r as a whole.
    EXPECT_EQ(back.reports[0].student, "Eve?[2J?");
}

// The decision rests on the first bytes of the file: none at all, or the full 13 of "Student
// Name:". Twelve bytes without the colon do not do, and case counts.
TEST(ScoreReport, MayBeAppendedOnlyToAnEmptyFileOrOneOfReports) {
    EXPECT_TRUE(scoreformat::MayAppend("", 0));
    EXPECT_TRUE(scoreformat::MayAppend("Student Name:", 13));
    EXPECT_FALSE(scoreformat::MayAppend("Student Name", 12));
    EXPECT_FALSE(scoreformat::MayAppend("export PATH=", 12));
    EXPECT_FALSE(scoreformat::MayAppend("student name:", 13));
}

struct Damage {
    const char* what;
    // Lines come without their ends, and index i is reported as line i + 1. An edit may also
    // remove lines, which moves up what follows.
    std::function<void(std::vector<std::string>&)> edit;   // on the lines of Sample()
    const char* skipped;                                   // the warnings, one per line
};

class DamagedReport : public ::testing::TestWithParam<Damage> {};

// The damaged report comes first; the intact one after it is still read.
TEST_P(DamagedReport, IsSkippedWithItsLineAndTheNextIsRead) {
    // Edited as separate lines, then joined again and given CR LF ends, with an intact report
    // directly behind.
    std::vector<std::string> lines = Lines(scoreformat::ReportText(Sample()));
    GetParam().edit(lines);
    // Taken after the edit, since cuts change the count: 9 lines left put the next report at 10,
    // an erased row at 21, an unchanged count at 22.
    const int32_t next = int32_t(lines.size()) + 1;
    ReadBack back = ReadReports(Dos(Joined(lines) + scoreformat::ReportText(Sample())));
    std::string skipped;
    for (const std::string& s : back.skipped) skipped += s + "\n";
    // Compares all warnings at once, so one damage must give exactly one: the rest of a damaged
    // report has to pass silently until the next one begins.
    EXPECT_EQ(skipped, GetParam().skipped);
    ASSERT_EQ(back.reports.size(), 1u);
    EXPECT_EQ(back.lines[0], next);
    ExpectSameReport(Sample(), back.reports[0]);
}

void Set(std::vector<std::string>& lines, size_t i, const std::string& value) {
    lines[i] = lines[i].substr(0, SCORE_LABEL_WIDTH) + value;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedReport,
    ::testing::Values(
        Damage{"cut short", [](auto& l) { l.resize(9); }, "1: report incomplete, skipped\n"},
        Damage{"cut in its matrix", [](auto& l) { l.resize(17); }, "1: report incomplete, skipped\n"},
        Damage{"label edited", [](auto& l) { l[2] = "Final score:          58.33%"; },
               "3: no Final Score line, report skipped\n"},
        Damage{"value edited", [](auto& l) { Set(l, 2, "58%"); }, "3: Final Score unreadable, report skipped\n"},
        Damage{"termination", [](auto& l) { Set(l, 3, "FINISHED"); },
               "4: unknown termination word, report skipped\n"},
        Damage{"date", [](auto& l) { Set(l, 5, "Funday, September 20, 1989, 2:05:09 pm"); },
               "6: Started unreadable, report skipped\n"},
        Damage{"two weekdays", [](auto& l) { Set(l, 5, "Sunday, Monday, September 20, 1989, 2:05:09 pm"); },
               "6: Started unreadable, report skipped\n"},
        Damage{"two months", [](auto& l) { Set(l, 5, "Wednesday, January September 20, 1989, 2:05:09 pm"); },
               "6: Started unreadable, report skipped\n"},
        Damage{"three-digit day", [](auto& l) { Set(l, 5, "Wednesday, September 020, 1989, 2:05:09 pm"); },
               "6: Started unreadable, report skipped\n"},
        Damage{"three-digit hour", [](auto& l) { Set(l, 6, "Wednesday, September 20, 1989, 003:07:14 pm"); },
               "7: Completed unreadable, report skipped\n"},
        Damage{"five-digit year", [](auto& l) { Set(l, 5, "Wednesday, September 20, 19890, 2:05:09 pm"); },
               "6: Started unreadable, report skipped\n"},
        Damage{"hour", [](auto& l) { Set(l, 6, "Wednesday, September 20, 1989, 13:07:14 pm"); },
               "7: Completed unreadable, report skipped\n"},
        Damage{"minutes", [](auto& l) { Set(l, 7, "01:60:00"); }, "8: Elapsed Time out of range, report skipped\n"},
        Damage{"month", [](auto& l) { Set(l, 5, "Wednesday, Septober 20, 1989, 2:05:09 pm"); },
               "6: Started unreadable, report skipped\n"},
        // Each part of a date missing, or of one digit where two are
        // written, while what follows it still reads.
        Damage{"no weekday", [](auto& l) { Set(l, 5, "September 20, 1989, 2:05:09 pm"); },
               "6: Started unreadable, report skipped\n"},
        Damage{"no month", [](auto& l) { Set(l, 5, "Wednesday, 20, 1989, 2:05:09 pm"); },
               "6: Started unreadable, report skipped\n"},
        Damage{"no day", [](auto& l) { Set(l, 5, "Wednesday, September , 1989, 2:05:09 pm"); },
               "6: Started unreadable, report skipped\n"},
        Damage{"no year", [](auto& l) { Set(l, 5, "Wednesday, September 20, , 2:05:09 pm"); },
               "6: Started unreadable, report skipped\n"},
        Damage{"no hour", [](auto& l) { Set(l, 5, "Wednesday, September 20, 1989, :05:09 pm"); },
               "6: Started unreadable, report skipped\n"},
        Damage{"one-digit minute", [](auto& l) { Set(l, 5, "Wednesday, September 20, 1989, 2:5:09 pm"); },
               "6: Started unreadable, report skipped\n"},
        Damage{"one-digit second", [](auto& l) { Set(l, 6, "Wednesday, September 20, 1989, 3:07:4 pm"); },
               "7: Completed unreadable, report skipped\n"},
        Damage{"text after the time", [](auto& l) { Set(l, 6, "Wednesday, September 20, 1989, 3:07:14 pm."); },
               "7: Completed unreadable, report skipped\n"},
        Damage{"day 0", [](auto& l) { Set(l, 5, "Wednesday, September 0, 1989, 2:05:09 pm"); },
               "6: Started unreadable, report skipped\n"},
        Damage{"day 32", [](auto& l) { Set(l, 5, "Wednesday, September 32, 1989, 2:05:09 pm"); },
               "6: Started unreadable, report skipped\n"},
        Damage{"hour 0", [](auto& l) { Set(l, 6, "Wednesday, September 20, 1989, 0:07:14 pm"); },
               "7: Completed unreadable, report skipped\n"},
        Damage{"minute 60", [](auto& l) { Set(l, 6, "Wednesday, September 20, 1989, 3:60:14 pm"); },
               "7: Completed unreadable, report skipped\n"},
        Damage{"second 60", [](auto& l) { Set(l, 6, "Wednesday, September 20, 1989, 3:07:60 pm"); },
               "7: Completed unreadable, report skipped\n"},
        Damage{"neither am nor pm", [](auto& l) { Set(l, 6, "Wednesday, September 20, 1989, 3:07:14 xm"); },
               "7: Completed unreadable, report skipped\n"},
        Damage{"one digit of hours", [](auto& l) { Set(l, 7, "1:00:00"); },
               "8: Elapsed Time unreadable, report skipped\n"},
        Damage{"seconds", [](auto& l) { Set(l, 7, "01:00:60"); }, "8: Elapsed Time out of range, report skipped\n"},
        Damage{"one-digit minutes", [](auto& l) { Set(l, 7, "01:5:00"); },
               "8: Elapsed Time unreadable, report skipped\n"},
        Damage{"one-digit seconds", [](auto& l) { Set(l, 7, "01:00:5"); },
               "8: Elapsed Time unreadable, report skipped\n"},
        Damage{"seven-digit hours", [](auto& l) { Set(l, 7, "1234567:00:00"); },
               "8: Elapsed Time unreadable, report skipped\n"},
        Damage{"no questions", [](auto& l) { Set(l, 10, "0"); },
               "11: Total Questions out of range, report skipped\n"},
        Damage{"too many questions", [](auto& l) { Set(l, 10, "4671"); },
               "11: Total Questions out of range, report skipped\n"},
        Damage{"the largest 32-bit number", [](auto& l) { Set(l, 10, "4294967295"); },
               "11: Total Questions out of range, report skipped\n"},
        Damage{"past 32 bits", [](auto& l) { Set(l, 10, "4294967296"); },
               "11: Total Questions unreadable, report skipped\n"},
        Damage{"eleven digits", [](auto& l) { Set(l, 10, "00000000012"); },
               "11: Total Questions unreadable, report skipped\n"},
        Damage{"huge number", [](auto& l) { Set(l, 10, "99999999999"); },
               "11: Total Questions unreadable, report skipped\n"},
        Damage{"text after a number", [](auto& l) { Set(l, 10, "12 questions"); },
               "11: Total Questions unreadable, report skipped\n"},
        Damage{"fewer points than questions", [](auto& l) { Set(l, 11, "11"); },
               "12: Possible Points out of range, report skipped\n"},
        Damage{"more points than the weight limit allows", [](auto& l) { Set(l, 11, "393205"); },
               "12: Possible Points out of range, report skipped\n"},
        Damage{"more awarded than possible", [](auto& l) { Set(l, 12, "13"); },
               "13: Points Awarded out of range, report skipped\n"},
        Damage{"score of six digits", [](auto& l) { Set(l, 2, "100000.00%"); },
               "3: Final Score unreadable, report skipped\n"},
        Damage{"score above 100", [](auto& l) { Set(l, 2, "100.01%"); },
               "3: Final Score out of range, report skipped\n"},
        Damage{"score without its whole part", [](auto& l) { Set(l, 2, ".33%"); },
               "3: Final Score unreadable, report skipped\n"},
        Damage{"score of one decimal", [](auto& l) { Set(l, 2, "58.3%"); },
               "3: Final Score unreadable, report skipped\n"},
        Damage{"score without %", [](auto& l) { Set(l, 2, "58.33"); }, "3: Final Score unreadable, report skipped\n"},
        Damage{"termination word and more", [](auto& l) { Set(l, 3, "TIME LIMITS"); },
               "4: unknown termination word, report skipped\n"},
        Damage{"no termination word", [](auto& l) { Set(l, 3, ""); },
               "4: unknown termination word, report skipped\n"},
        Damage{"row short", [](auto& l) { l[16].resize(l[16].size() - 6); },
               "17: matrix row with 9 cells, 10 expected, report skipped\n"},
        Damage{"row long", [](auto& l) { l[17] += "   ---"; },
               "18: matrix row with 3 cells, 2 expected, report skipped\n"},
        Damage{"row of one cell", [](auto& l) { l[17].resize(16); },
               "18: matrix row with 1 cell, 2 expected, report skipped\n"},
        Damage{"row of its label alone", [](auto& l) { l[17].resize(10); },
               "18: matrix row with 0 cells, 2 expected, report skipped\n"},
        Damage{"row cut in a cell", [](auto& l) { l[17].pop_back(); },
               "18: matrix row unreadable, report skipped\n"},
        Damage{"row numbered wrong", [](auto& l) { l[17].replace(0, 9, "0021-0030"); },
               "18: no matrix row 0011-0020, report skipped\n"},
        Damage{"row missing", [](auto& l) { l.erase(l.begin() + 17); },
               "18: no matrix row 0011-0020, report skipped\n"},
        Damage{"cell", [](auto& l) { l[16].replace(16, 6, "  8,33"); },
               "17: matrix cell unreadable, report skipped\n"},
        Damage{"cell left-aligned", [](auto& l) { l[16].replace(16, 6, "8.33  "); },
               "17: matrix cell unreadable, report skipped\n"},
        Damage{"cell above 100", [](auto& l) { l[16].replace(16, 6, "100.01"); },
               "17: matrix cell out of range, report skipped\n"},
        Damage{"rule missing", [](auto& l) { l.erase(l.begin() + 19); },
               "20: no closing line of asterisks, report skipped\n"},
        Damage{"rule of its length edited", [](auto& l) { l[19][69] = '-'; },
               "20: no closing line of asterisks, report skipped\n"},
        Damage{"heading edited", [](auto& l) { l[15].pop_back(); }, "16: no matrix heading, report skipped\n"},
        Damage{"empty line missing", [](auto& l) { l.erase(l.begin() + 4); },
               "5: line out of place, report skipped\n"},
        Damage{"line too long", [](auto& l) { l[1] += std::string(300, 'x'); },
               "2: line too long, report skipped\n"},
        Damage{"first line of its label alone", [](auto& l) { l[0] = "Student Name:"; },
               "1: no Student Name line, report skipped\n"},
        Damage{"first line too long", [](auto& l) { l[0] += std::string(300, 'x'); },
               "1: line too long, report skipped\n"},
        Damage{"a note between reports", [](auto& l) { l = {"called in sick", "", "x"}; },
               "1: not part of a report, skipped\n"},
        Damage{"a note of one character", [](auto& l) { l = {"", "x", "called in sick"}; },
               "2: not part of a report, skipped\n"}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (!ascii_isalnum(uint8_t(c))) c = '_';
        return name;
    });

// A file cut off in the middle of its last line, as a machine switched off
// while writing leaves it.
TEST(ScoreReport, LastLineWithoutItsEndLeavesTheReportIncomplete) {
    std::string text = scoreformat::ReportText(Sample());
    ReadBack back = ReadReports(text + text.substr(0, text.find("0011-0020") + 12));
    EXPECT_EQ(back.reports.size(), 1u);
    EXPECT_EQ(back.skipped, (std::vector<std::string>{"22: report incomplete, skipped"}));
    // The last report's final empty line may be missing: the rule ends it.
    back = ReadReports(text.substr(0, text.size() - 1));
    EXPECT_EQ(back.reports.size(), 1u);
    EXPECT_TRUE(back.skipped.empty());
    // After the last report, such a line is read all the same.
    back = ReadReports(text + "called in sick");
    EXPECT_EQ(back.reports.size(), 1u);
    EXPECT_EQ(back.skipped, (std::vector<std::string>{"22: not part of a report, skipped"}));
}

// A line of 256 characters is read, one longer is damage, however
// the bytes come in pieces and whichever line end they have.
TEST(ScoreReport, LinesUpToTheLimitAreRead) {
    for (bool dos : {false, true})
        for (size_t piece : {size_t(0), size_t(7)}) {
            SCOPED_TRACE(testing::Message() << "piece " << piece << (dos ? ", CR LF" : ", LF"));
            auto bytes = [&](const SCOREREPORT& r) {
                std::string text = scoreformat::ReportText(r);
                return dos ? Dos(text) : text;
            };
            SCOREREPORT r = Sample();
            r.student.assign(256 - SCORE_LABEL_WIDTH, 'x');   // a line of 256 characters
            ReadBack back = ReadReports(bytes(r), piece);
            ASSERT_EQ(back.reports.size(), 1u);
            EXPECT_EQ(back.reports[0].student, r.student);
            r.student += 'x';
            back = ReadReports(bytes(r), piece);
            EXPECT_TRUE(back.reports.empty());
            EXPECT_EQ(back.skipped, (std::vector<std::string>{"1: line too long, report skipped"}));
        }
}

// A date nobody set is the epoch, a Thursday. The longest date fills the
// field; a year of five digits would run past it, and is cut.
TEST(ScoreReport, DateTextKeepsToItsField) {
    DATETEXT text;
    scoreformat::DateText(SCOREDATE{}, text);
    EXPECT_STREQ(text, "Thursday, January 1, 1970, 12:00:00 am");
    scoreformat::DateText({9999, 9, 29, 23, 59, 59, 3}, text);
    EXPECT_STREQ(text, "Wednesday, September 29, 9999, 11:59:59 pm");
    scoreformat::DateText({10000, 9, 29, 23, 59, 59, 3}, text);
    EXPECT_STREQ(text, "Wednesday, September 29, 10000, 11:59:59 p");
}

// A finished reader starts the next file afresh: its lines count from 1 and
// nothing of the last file's open report, nor of its last line, is left.
TEST(ScoreReport, AFinishedReaderReadsTheNextFileAfresh) {
    const std::string text = scoreformat::ReportText(Sample());
    ReadBack back;
    scoreformat::Reader reader(back);
    reader.Feed(text.data(), text.find("Point Matrix:") + 5);
    reader.Finish();
    reader.Feed(text.data(), text.size());
    reader.Finish();
    reader.Finish();
    EXPECT_EQ(back.skipped, (std::vector<std::string>{"1: report incomplete, skipped"}));
    ASSERT_EQ(back.reports.size(), 1u);
    EXPECT_EQ(back.lines[0], 1);
    ExpectSameReport(Sample(), back.reports[0]);
}
