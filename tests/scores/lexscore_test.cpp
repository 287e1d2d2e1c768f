// lexscore as a teacher runs it: a class's score file of two databases with
// damaged reports of every kind gives its table, summary, item analysis, CSV
// and HTML page byte for byte, and the options and exit codes of a program of
// today.

#include "tests/scores/score_fixture.h"
#include "tests/support/quizdb.h"

namespace {

std::string Golden(const std::string& name) {
    return ScoresFile("golden/" + name);
}

class Lexscore : public ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        scratch.Write("SCORES.TXT", Golden("SCORES.TXT"));
    }
};

// One intact report of a database of n questions, all answered right.
std::string Report(const std::string& student, int n = 2) {
    SCOREREPORT r;
    r.student = student;
    r.title = "Small";
    r.dbfile = "SMALL.LXD";
    r.questions = uint16_t(n);
    r.possible = uint32_t(n);
    r.awarded = uint32_t(n);
    r.score = 10000;
    r.cells.assign(size_t(n), int32_t(10000 / n));
    return Dos(scoreformat::ReportText(r));
}

}  // namespace

TEST_F(Lexscore, ClassFileGivesTheTableSummaryAndItemAnalysis) {
    Ran ran = RunLexscore({"SCORES.TXT"});
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.out, Golden("table.out"));
    EXPECT_EQ(ran.err, Golden("table.err"));
}

TEST_F(Lexscore, CsvHasARowPerIntactReport) {
    Ran ran = RunLexscore({"--csv", "SCORES.TXT"});
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.out, Golden("csv.out"));
    EXPECT_EQ(ran.err, Golden("table.err"));
}

// The page of the same file, styles and drawings included, byte for byte.
TEST_F(Lexscore, HtmlPageHasTheTablesSummariesAndItemAnalyses) {
    Ran ran = RunLexscore({"--html", "SCORES.TXT"});
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.out, Golden("page.html"));
    EXPECT_EQ(ran.err, Golden("table.err"));
}

// Ann Lee's cleared attempt is left out; her name is matched in any case.
TEST_F(Lexscore, LastKeepsEachStudentsLastReportOfEachDatabase) {
    Ran ran = RunLexscore({"--last", "--student", "ann LEE", "SCORES.TXT"});
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.out, Golden("last-student.out"));
}

TEST_F(Lexscore, StudentTypedInUtf8MatchesTheCodePageName) {
    Ran ran = RunLexscore({"--csv", "--student=zo\u00eb QUIST", "SCORES.TXT"});
    EXPECT_NE(ran.out.find("\r\nZo\u00eb Quist,Fractions \u00bd,38.46,TIME LIMIT,"), std::string::npos) << ran.out;
    EXPECT_EQ(ran.out.find("Ann Lee"), std::string::npos);
}

TEST_F(Lexscore, CsvQuotesFieldsAsRfc4180Says) {
    scratch.Write("Q.TXT", Report("Lee, \"Ann\""));
    Ran ran = RunLexscore({"--csv", "Q.TXT"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_NE(ran.out.find("\r\n\"Lee, \"\"Ann\"\"\",Small,100.00,"), std::string::npos) << ran.out;
}

// A right answer worth so little that its share rounds to 0.00 is still
// right: only a wrong one is "---", and an unanswered one is left empty.
TEST_F(Lexscore, CsvCellsTellRightWrongAndUnanswered) {
    SCOREREPORT r;
    r.student = "Ann Lee";
    r.title = "Small";
    r.dbfile = "SMALL.LXD";
    r.questions = 4;
    r.possible = 100000;
    r.awarded = 99991;
    r.score = 9999;
    r.cells = {0, 9999, CELL_WRONG, CELL_UNANSWERED};
    scratch.Write("Q.TXT", Dos(scoreformat::ReportText(r)));
    Ran ran = RunLexscore({"--csv", "Q.TXT"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_NE(ran.out.find(",4,100000,99991,0.00,99.99,---,\r\n"), std::string::npos) << ran.out;
}

TEST_F(Lexscore, ExitStatusTellsWhatWasRead) {
    scratch.Write("GOOD.TXT", Report("Ann") + Report("Ben"));
    EXPECT_EQ(RunLexscore({"GOOD.TXT"}).status, 0);
    Ran ran = RunLexscore({"GOOD.TXT", "MISSING.TXT"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, "lexscore: MISSING.TXT: cannot be read\n");
    EXPECT_NE(ran.out.find("Summary: 2 reports: 2 Completed"), std::string::npos) << ran.out;
    EXPECT_EQ(RunLexscore({"GOOD.TXT", "SCORES.TXT"}).status, 2);
    for (std::vector<std::string> files : {std::vector<std::string>{"-"}, {"--", "--csv"}}) {
        ran = RunLexscore(files);   // files of those names, not options
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(ran.err, "lexscore: " + files.back() + ": cannot be read\n");
    }
}

// Reports of two files count as one class; a database's rows follow it.
TEST_F(Lexscore, ReportsOfSeveralFilesAreSummedUpTogether) {
    scratch.Write("A.TXT", Report("Ann") + Report("Ben", 3));
    scratch.Write("B.TXT", Report("Cid"));
    Ran ran = RunLexscore({"A.TXT", "B.TXT"});
    EXPECT_EQ(ran.status, 0);
    size_t first = ran.out.find("Database: Small (SMALL.LXD, 2 questions, 2 points)");
    size_t second = ran.out.find("Database: Small (SMALL.LXD, 3 questions, 3 points)");
    ASSERT_NE(second, std::string::npos) << ran.out;
    EXPECT_LT(first, ran.out.find("Ann "));
    EXPECT_LT(ran.out.find("Cid "), ran.out.find("Summary: 2 reports"));
    EXPECT_LT(ran.out.find("Summary: 2 reports"), second);
    EXPECT_LT(second, ran.out.find("Ben "));
}

TEST_F(Lexscore, EmptyFileHasNoReports) {
    scratch.Write("EMPTY.TXT", "");
    Ran ran = RunLexscore({"EMPTY.TXT"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.out, "No reports found.\n");
    ran = RunLexscore({"--csv", "EMPTY.TXT"});
    EXPECT_EQ(ran.out.substr(ran.out.size() - 17), ",Points Awarded\r\n") << ran.out;
    ran = RunLexscore({"--html", "EMPTY.TXT"});
    EXPECT_NE(ran.out.find("<p class=\"none\">No reports found.</p>\n"), std::string::npos) << ran.out;
    scratch.Write("ONE.TXT", "x");   // one byte, read all the same
    ran = RunLexscore({"ONE.TXT"});
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.err, "ONE.TXT: line 1: not part of a report, skipped\n");
}

// A heading as long as a printf piece, or longer, comes whole: a block
// glyph is three bytes in UTF-8, and these headings are 256 and 257 bytes.
TEST_F(Lexscore, LongTitleIsShownWhole) {
    std::string blocks;
    for (int i = 0; i < 69; i++) blocks += "\u2588";
    for (const std::string& title : {std::string(69, '\xDB') + "xy", std::string(70, '\xDB')}) {
        std::string report = Report("Ann");
        report.replace(report.find("Small"), 5, title);
        scratch.Write("LONG.TXT", report);
        const std::string shown = blocks + (title.back() == 'y' ? "xy" : "\u2588");
        Ran ran = RunLexscore({"LONG.TXT"});
        EXPECT_EQ(ran.out.find("Database: " + shown + " (SMALL.LXD, 2 questions, 2 points)\n\nStudent "), 0u)
            << ran.out;
    }
}

// A class that never finished has no scores to sum up; one damaged report
// is counted as one; of many questions missed, five are named.
TEST_F(Lexscore, SummaryOfAnUnfinishedClass) {
    std::string aborted = Report("Ann", 7);
    for (const char* cell : {"14.28", "14.29"})
        for (size_t at; (at = aborted.find(cell)) != std::string::npos;) aborted.replace(at, 5, "  ---");
    aborted.replace(aborted.find("Completed"), 9, "ABORTED");
    scratch.Write("CLASS.TXT", aborted + "Student Name:         Ben\r\n");
    Ran ran = RunLexscore({"CLASS.TXT"});
    EXPECT_EQ(ran.status, 2);
    EXPECT_NE(ran.out.find("\nSummary: 1 report: 1 ABORTED\nNo completed reports: no scores to sum up.\n\nItem "
                           "analysis\nMost missed: Q1 (1 of 1 wrong), Q2 (1 of 1 wrong), Q3 (1 of 1 wrong), Q4 (1 "
                           "of 1 wrong), Q5 (1 of 1 wrong)\n"),
              std::string::npos)
        << ran.out;
    EXPECT_NE(ran.out.find("\nSkipped: 1 damaged report (see the warnings)\n"), std::string::npos) << ran.out;
    ran = RunLexscore({"--html", "CLASS.TXT"});
    EXPECT_NE(ran.out.find("<p class=\"reports\">1 report: 1 ABORTED</p>\n<p class=\"completed\">No completed reports: "
                           "no scores to sum up.</p>\n<h3>Item analysis</h3>"),
              std::string::npos)
        << ran.out;
    EXPECT_NE(ran.out.find("<p class=\"skipped\">Skipped: 1 damaged report (see the warnings)</p>\n"),
              std::string::npos)
        << ran.out;
}

TEST_F(Lexscore, HelpVersionAndUsageErrors) {
    Ran ran = RunLexscore({"--help"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.out.find("Usage: lexscore [OPTION]... FILE...\n"), 0u);
    EXPECT_EQ(ran.out.substr(ran.out.size() - 9), "skipped.\n") << ran.out;   // the help alone
    EXPECT_EQ(ran.err, "");
    ran = RunLexscore({"--version"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.out.find("lexscore "), 0u);
    struct Case {
        std::vector<std::string> args;
        const char* err;
    };
    for (const Case& c : {Case{{}, "lexscore: no score file named\n"},
                          Case{{"--bogus", "SCORES.TXT"}, "lexscore: unknown option '--bogus'\n"},
                          Case{{"--studentx=Ann", "SCORES.TXT"}, "lexscore: unknown option '--studentx=Ann'\n"},
                          Case{{"SCORES.TXT", "--student"}, "lexscore: option needs a name: '--student'\n"}}) {
        ran = RunLexscore(c.args);
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(ran.err, std::string(c.err) + "Try 'lexscore --help' for more information.\n");
        EXPECT_EQ(ran.out, "");
    }
}

// One question and one point are named in the singular, two in the plural.
TEST_F(Lexscore, CountsOfOneAreNamedInTheSingular) {
    for (int n : {1, 2}) {
        scratch.Write("SMALL.TXT", Report("Ann", n));
        const std::string counts = n == 1 ? "1 question, 1 point" : "2 questions, 2 points";
        Ran ran = RunLexscore({"SMALL.TXT"});
        EXPECT_NE(ran.out.find("Database: Small (SMALL.LXD, " + counts + ")\n"), std::string::npos) << ran.out;
        EXPECT_NE(ran.out.find("Summary: 1 report: 1 Completed\n"), std::string::npos) << ran.out;
        EXPECT_NE(ran.out.find("Discrimination needs 10 completed reports; there is 1.\n"), std::string::npos);
        ran = RunLexscore({"--html", "SMALL.TXT"});
        EXPECT_NE(ran.out.find("<p class=\"identity\">SMALL.LXD, " + counts + "</p>"), std::string::npos) << ran.out;
    }
}

// The output is written a piece of 64 KB at a time, so a large class's
// table never waits whole in memory.
TEST_F(Lexscore, OutputIsWrittenInPiecesAsItComes) {
    OUTPUT out;
    ASSERT_TRUE(OutOpen(out, "OUT.TXT"));
    const std::string most((1 << 16) - 1, 'x');
    Put(out, most);
    EXPECT_EQ(out.text.size(), most.size());
    Put(out, "y");
    EXPECT_TRUE(out.text.empty());
    PutF(out, "%s%u", "z", 7u);
    EXPECT_TRUE(OutClose(out));
    EXPECT_EQ(scratch.Read("OUT.TXT"), most + "yz7");
}

// The database beside the reports names each question by its lines joined
// with one blank, without the blanks around them or its empty lines.
TEST_F(Lexscore, QuestionsAreNamedByTheirLinesWithoutTheirBlanks) {
    TestQuiz quiz;
    quiz.title = "Small";
    quiz.questions = {{{"  What is  ", "", "   ", " 2 + 3? "}, {" 5  ", "five"}, 1}, {{"Why?"}, {"because"}, 1}};
    scratch.Write("SMALL.LXD", DatabaseBytes(quiz));
    scratch.Write("SMALL.TXT", Report("Ann"));
    Ran ran = RunLexscore({"--items", "SMALL.TXT"});
    EXPECT_EQ(ran.err, "");
    EXPECT_NE(ran.out.find("\r\nSmall,SMALL.LXD,1,What is 2 + 3?,5,1,1,100.00,\r\n"), std::string::npos) << ran.out;
}

// A report that names its database with a drive or a folder is not one the
// quiz wrote: no file of that name is opened, even one that is there.
TEST_F(Lexscore, DatabaseNamedWithADriveOrAFolderIsNotOpened) {
    TestQuiz quiz;
    quiz.title = "Small";
    quiz.questions = {{{"What?"}, {"this"}, 1}, {{"Why?"}, {"because"}, 1}};
    for (const std::string name : {"C:SMALL.LXD", "SUB\\SMALL.LXD"}) {
        SCOPED_TRACE(name);
        scratch.Write(name, DatabaseBytes(quiz));
        std::string report = Report("Ann");
        report.replace(report.find("SMALL.LXD"), 9, name);
        scratch.Write("SMALL.TXT", report);
        Ran ran = RunLexscore({"--items", "SMALL.TXT"});
        EXPECT_EQ(ran.err, "");
        EXPECT_NE(ran.out.find(",1,,,1,1,100.00,\r\n"), std::string::npos) << ran.out;
    }
}

// The discrimination index needs 10 completed reports. Of the class, the
// first five get Q1 right, the first three Q2, the last ones Q3 and everybody
// Q4: Q3 goes against the rest, and Q4 has no spread to show an index of.
TEST_F(Lexscore, DiscriminationFromTenCompletedReportsOn) {
    struct Case {
        int completed;
        std::vector<std::string> rows;   // of the table, the item CSV and the page
    };
    const Case cases[] = {
        {9,
         {"      Q1         9      5    55.56%   25.00\n", "      Q2         9      3    33.33%   25.00\n",
          "      Q3         9      2    22.22%   25.00\n", "      Q4         9      9   100.00%   25.00\n",
          "\r\nSmall,SMALL.LXD,3,,,9,2,22.22,\r\n", "<td class=\"num\">25.00</td></tr>\n"}},
        {10,
         {"      Q1        10      5    50.00%   25.00            0.00\n",
          "      Q2        10      3    30.00%   25.00            0.33\n",
          "      Q3        10      3    30.00%   25.00           -0.60  negative: check the question\n",
          "      Q4        10     10   100.00%   25.00               -\n",
          "\r\nSmall,SMALL.LXD,3,,,10,3,30.00,-0.60\r\n", "\r\nSmall,SMALL.LXD,4,,,10,10,100.00,\r\n",
          "<tr class=\"negative\"><td>Q3</td>", "<td class=\"discrimination\">0.33</td></tr>\n",
          "<td class=\"discrimination\">-</td></tr>\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.completed);
        std::string file;
        for (int i = 0; i < c.completed; i++) {
            SCOREREPORT r;
            r.student = "Student " + std::to_string(i);
            r.title = "Small";
            r.dbfile = "SMALL.LXD";
            r.questions = 4;
            r.possible = 4;
            r.cells = {i < 5 ? 2500 : CELL_WRONG, i < 3 ? 2500 : CELL_WRONG, i >= 7 ? 2500 : CELL_WRONG, 2500};
            r.awarded = uint32_t(std::count(r.cells.begin(), r.cells.end(), 2500));
            r.score = uint16_t(r.awarded * 2500);
            file += Dos(scoreformat::ReportText(r));
        }
        scratch.Write("CLASS.TXT", file);
        Ran ran = RunLexscore({"CLASS.TXT"});
        EXPECT_EQ(ran.out.find("Question  Answered  Right  Facility  Points  Discrimination\n") != std::string::npos,
                  c.completed == 10)
            << ran.out;
        EXPECT_EQ(ran.out.find("Discrimination needs 10 completed reports; there are 9.") != std::string::npos,
                  c.completed == 9);
        const std::string shown =
            ran.out + RunLexscore({"--items", "CLASS.TXT"}).out + RunLexscore({"--html", "CLASS.TXT"}).out;
        for (const std::string& row : c.rows) EXPECT_NE(shown.find(row), std::string::npos) << row << shown;
        // Below 10, no index at all, not even where one could be worked out.
        for (const char* index : {"check the question", "<tr class=\"negative\">", "class=\"discrimination\""})
            EXPECT_EQ(shown.find(index) != std::string::npos, c.completed == 10) << index;
    }
}
