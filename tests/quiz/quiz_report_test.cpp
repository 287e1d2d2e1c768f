// The final screen and the report appended to the score file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "quiz/lexor.h"
#include "tests/quiz/quiz_fixture.h"

namespace {

// The report as the text-mode stream writes it: CR LF line ends.
std::string Dos(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

const char* const kMatrixHeading =
    "\nPoint Matrix:\n"
    "               1     2     3     4     5     6     7     8     9    10\n";
const char* const kReportEnd = "\n**********************************************************************\n\n";

}  // namespace

// Four questions of weight 1: the first right, the second wrong, the rest
// not reached when the student leaves an hour, two minutes and five seconds
// after the start.
TEST_F(QuizTest, ExitDuringAQuizAppendsTheWholeReport) {
    QuizDef quiz = Numbered(4, "yes");
    quiz.title = "Four Questions";
    quiz.score_file = "SCORES.TXT";
    WriteQuiz("QUIZ.LXD", quiz);
    Script s;
    Answer(s, "Ann Lee");
    Answer(s, "yes");
    Answer(s, "no");
    s.Key(K_ENTER);   // closes the correct-answer box
    s.Wait(3'726'000);
    Menu(s, 'F', 'X');
    s.Check([] {
        Snapshot shot = pc_snapshot();
        EXPECT_EQ(shot.Dump().find("Question 3"), std::string::npos) << shot.Dump();   // cleared for the score
        EXPECT_EQ(shot.At(9, 36, 7), "Ann Lee") << shot.Dump();
        EXPECT_NE(Row(shot, 10).find("Your final score is 25.00%"), std::string::npos);
        EXPECT_NE(Row(shot, 11).find("Elapsed time 01:02:05"), std::string::npos);
        EXPECT_NE(Row(shot, 13).find("Press any key to continue"), std::string::npos);
    });
    s.Key(K_ENTER);
    ASSERT_EQ(Run({"quiz"}, s), 0);
    EXPECT_EQ(ReadFile("SCORES.TXT"),
              Dos(std::string("Student Name:         Ann Lee\n"
                              "Database Name:        Four Questions\n"
                              "Final Score:          25.00%\n"
                              "Termination:          ABORTED\n\n"
                              "Started:              Thursday, September 28, 1989, 3:33:20 pm\n"
                              "Completed:            Thursday, September 28, 1989, 4:35:26 pm\n"
                              "Elapsed Time:         01:02:05\n\n"
                              "Database File:        QUIZ.LXD\n"
                              "Total Questions:      4\n"
                              "Possible Points:      4\n"
                              "Points Awarded:       1\n") +
                  kMatrixHeading + "0001-0010  25.00   ---   ???   ???\n" + kReportEnd));
}

// Names of a single letter are names: the final screen shows the student's,
// and the score file of such a name gets the report.
TEST_F(QuizTest, OneLetterNamesOfStudentAndScoreFile) {
    QuizDef quiz = Numbered(1, "yes");
    quiz.score_file = "S";
    WriteQuiz("QUIZ.LXD", quiz);
    Script s;
    Answer(s, "Y");
    Answer(s, "yes");
    s.Check([] {
        Snapshot shot = pc_snapshot();
        EXPECT_EQ(shot.At(9, 38, 3), " Y ") << shot.Dump();
    });
    s.Key(K_ENTER);
    Exit(s);
    ASSERT_EQ(Run({"quiz"}, s), 0);
    EXPECT_EQ(ReadFile("S").find(Dos("Student Name:         Y\n")), 0u);
}

// 25 questions, all answered and the third wrong, appended after an earlier
// report that stays as it was. The quiz ends within its first second.
TEST_F(QuizTest, CompletedQuizReportHasAMatrixRowPerTenQuestions) {
    QuizDef quiz = Numbered(25, "yes");
    quiz.score_file = "SCORES.TXT";
    WriteQuiz("QUIZ.LXD", quiz);
    const std::string earlier = "Student Name:         Zoe\r\nsome earlier report\r\n";
    {
        FILE* f = std::fopen("SCORES.TXT", "wb");
        std::fputs(earlier.c_str(), f);
        std::fclose(f);
    }
    Script s;
    Answer(s, "Max");
    for (int q = 1; q <= 25; q++) {
        Answer(s, q == 3 ? "no" : "yes");
        if (q == 3) s.Key(K_ENTER);
    }
    s.Check([] {
        Snapshot shot = pc_snapshot();
        EXPECT_NE(Row(shot, 11).find("Elapsed time 00:00:00"), std::string::npos) << shot.Dump();
    });
    s.Key(K_ENTER);
    s.Check([] { EXPECT_NE(Row(pc_snapshot(), 3).find("No Database"), std::string::npos); });
    Exit(s);
    ASSERT_EQ(Run({"quiz"}, s), 0);
    std::string scores = ReadFile("SCORES.TXT");
    ASSERT_EQ(scores.compare(0, earlier.size(), earlier), 0) << scores;
    std::string report = scores.substr(earlier.size());
    EXPECT_EQ(report.find(Dos("Student Name:         Max\n")), 0u) << report;
    EXPECT_NE(report.find(Dos("Final Score:          96.00%\nTermination:          Completed\n\n")),
              std::string::npos)
        << report;
    EXPECT_NE(report.find(Dos("Elapsed Time:         00:00:00\n")), std::string::npos) << report;
    const std::string matrix = std::string(kMatrixHeading) +
                               "0001-0010   4.00  4.00   ---  4.00  4.00  4.00  4.00  4.00  4.00  4.00\n"
                               "0011-0020   4.00  4.00  4.00  4.00  4.00  4.00  4.00  4.00  4.00  4.00\n"
                               "0021-0030   4.00  4.00  4.00  4.00  4.00\n" +
                               kReportEnd;
    EXPECT_EQ(report.substr(report.size() - Dos(matrix).size()), Dos(matrix)) << report;
    EXPECT_EQ(report.find(Dos("Total Questions:      25\nPossible Points:      25\nPoints Awarded:       24\n")),
              report.find("Total Questions:"));
}

// The report names the database by its file alone, whatever folder and
// drive led to it.
class DatabaseInAFolder : public QuizTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DatabaseInAFolder, IsNamedByItsFileAlone) {
    QuizDef quiz = Numbered(1, "yes");
    quiz.score_file = "SCORES.TXT";
    ASSERT_EQ(mkdir("sub", 0755), 0);
    WriteQuiz("sub/QUIZ.LXD", quiz);
    WriteQuiz("QUIZ.LXD", quiz);
    Script s;
    Answer(s, "Ann");
    Answer(s, "yes");
    s.Key(K_ENTER);   // the final screen
    Exit(s);
    ASSERT_EQ(Run({GetParam()}, s), 0);
    std::string report = ReadFile("SCORES.TXT");
    EXPECT_NE(report.find(Dos("\nDatabase File:        QUIZ.LXD\n")), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(Names, DatabaseInAFolder, ::testing::Values("sub/quiz", "sub\\quiz", "c:quiz"));

TEST_F(QuizTest, DatabaseWithoutScoreFileWritesNoReport) {
    WriteQuiz("QUIZ.LXD", Numbered(1, "yes"));
    Script s;
    Answer(s, "yes");
    s.Check([] { EXPECT_NE(Row(pc_snapshot(), 13).find("Press any key"), std::string::npos); });
    s.Key(K_ENTER);
    Exit(s);
    ASSERT_EQ(Run({"quiz"}, s), 0);
    EXPECT_FALSE(FileExists("SCORES.TXT"));
}

// A score file that cannot be opened or written is reported, and the final
// screen and the program go on.
class ScoreFileFailure : public QuizTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ScoreFileFailure, IsReportedInTheErrorBox) {
    QuizDef quiz = Numbered(1, "yes");
    quiz.score_file = GetParam();
    WriteQuiz("QUIZ.LXD", quiz);
    if (std::string(GetParam()) == "FIFO.TXT") {
        ASSERT_EQ(mkfifo("FIFO.TXT", 0644), 0);
    }
    Script s;
    Answer(s, "Ann");
    Answer(s, "yes");
    s.Check([] {
        std::string all = pc_snapshot().Dump();
        EXPECT_NE(all.find("Unable to update score file"), std::string::npos) << all;
        EXPECT_NE(all.find(GetParam()), std::string::npos) << all;
        EXPECT_NE(all.find("Please report score manually"), std::string::npos) << all;
    });
    s.Key(K_ENTER);
    s.Check([] { EXPECT_NE(Row(pc_snapshot(), 13).find("Press any key"), std::string::npos); });
    s.Key(K_ENTER);
    Exit(s);
    EXPECT_EQ(Run({"quiz"}, s), 0);
}

// A missing directory cannot be opened; a device or a FIFO is no score file
// (and a FIFO would hold the quiz in its read).
INSTANTIATE_TEST_SUITE_P(Files, ScoreFileFailure, ::testing::Values("NODIR\\SCORES.TXT", "/dev/full", "FIFO.TXT"));

// Whoever can read the score file can hold its lock: the report waits ten
// seconds for it, then the score file's box shows and the quiz goes on.
TEST_F(QuizTest, ScoreFileLockHeldAllTheWhileIsReportedAndTheQuizGoesOn) {
    QuizDef quiz = Numbered(1, "yes");
    quiz.score_file = "SCORES.TXT";
    WriteQuiz("QUIZ.LXD", quiz);
    int holder = open("SCORES.TXT", O_RDWR | O_CREAT, 0644);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    auto start = std::chrono::steady_clock::now();
    Script s;
    Answer(s, "Ann");
    Answer(s, "yes");
    s.Check([start] {
        std::string all = pc_snapshot().Dump();
        EXPECT_NE(all.find("Unable to update score file"), std::string::npos) << all;
        auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited, std::chrono::milliseconds(9900));
        EXPECT_LT(waited, std::chrono::milliseconds(10'900));
    });
    s.Key(K_ENTER);
    s.Check([] { EXPECT_NE(Row(pc_snapshot(), 13).find("Press any key"), std::string::npos); });
    s.Key(K_ENTER);
    Exit(s);
    EXPECT_EQ(Run({"quiz"}, s), 0);
    close(holder);
    EXPECT_EQ(ReadFile("SCORES.TXT"), "");
}

// Texts of one character are texts: the title, the score file, the
// student's name and the answer are each used as given.
TEST_F(QuizTest, OneCharacterTitleNameAnswerAndScoreFileAreUsed) {
    QuizDef quiz = Numbered(1, "x");
    quiz.title = "T";
    quiz.score_file = "S";
    WriteQuiz("QUIZ.LXD", quiz);
    Script s;
    s.Text("A").Check([] {
        Snapshot shot = pc_snapshot();
        EXPECT_NE(Row(shot, 3).find(" T "), std::string::npos) << shot.Dump();   // titled while the name is asked
        EXPECT_EQ(shot.At(15, 20, 2), "A ") << shot.Dump();
    });
    s.Key(K_ENTER);
    s.Check([] { EXPECT_NE(Row(pc_snapshot(), 3).find(" T "), std::string::npos) << pc_snapshot().Dump(); });
    Answer(s, "x");
    s.Check([] {
        Snapshot shot = pc_snapshot();
        EXPECT_EQ(shot.At(9, 39, 1), "A") << shot.Dump();
        EXPECT_NE(Row(shot, 10).find("Your final score is 100.00%"), std::string::npos) << shot.Dump();
    });
    s.Key(K_ENTER);
    Exit(s);
    EXPECT_EQ(Run({"quiz"}, s), 0);
    std::string report = ReadFile("S");
    EXPECT_EQ(report.find(Dos("Student Name:         A\nDatabase Name:        T\nFinal Score:          100.00%\n")), 0u)
        << report;
}

// A command chosen from the final screen of a command's report does not
// report the same quiz again.
TEST_F(QuizTest, NoQuizIsReportedTwice) {
    QuizDef quiz = Numbered(2, "yes");
    quiz.score_file = "SCORES.TXT";
    WriteQuiz("QUIZ.LXD", quiz);
    Script s;
    Answer(s, "Ann");
    Menu(s, 'F', 'S');   // Select Database: RELOADED, then the picker
    s.Key(MenuAltKey('F')).Key('X');   // the key closing the final screen opens the menu: Exit
    EXPECT_EQ(Run({"quiz"}, s), 0);
    std::string scores = ReadFile("SCORES.TXT");
    EXPECT_EQ(scores.find("Termination:          RELOADED"), scores.rfind("Termination:"));
}

// A command chosen from the final screen of Select Database's report shows
// in the status line while the picker waits: Clear's fresh counts, the order
// Random sets.
TEST_F(QuizTest, CommandFromTheFinalScreenShowsWhileThePickerWaits) {
    WriteQuiz("QUIZ.LXD", Numbered(2, "yes"));
    auto status_is = [](const std::string& mode, const std::string& answered) {
        return [mode, answered] {
            Snapshot shot = pc_snapshot();
            EXPECT_NE(Row(shot, 4).find("Select Database"), std::string::npos) << shot.Dump();
            EXPECT_EQ(shot.At(23, 13, 10), mode);
            EXPECT_EQ(shot.At(23, 37, 7), answered);
        };
    };
    Script s;
    Answer(s, "yes");
    Menu(s, 'F', 'S');   // the final screen, then the picker
    Menu(s, 'M', 'C');
    s.Check(status_is("Sequential", "      0")).Key(K_ESC);
    Answer(s, "yes");
    Menu(s, 'F', 'S');
    Menu(s, 'M', 'A');
    s.Check(status_is("    Random", "      1")).Key(K_ESC);
    Exit(s);
    EXPECT_EQ(Run({"quiz"}, s), 0);
}

// A quiz reported by Select Database stays over when the picker is left
// with Esc: its remaining question is not asked, and nothing is reported
// again.
TEST_F(QuizTest, QuizReportedBySelectDatabaseStaysOverAfterThePickerIsLeft) {
    QuizDef quiz = Numbered(2, "yes");
    quiz.score_file = "SCORES.TXT";
    WriteQuiz("QUIZ.LXD", quiz);
    Script s;
    Answer(s, "Ann");
    Answer(s, "yes");
    Menu(s, 'F', 'S');   // Select Database: RELOADED, then the picker
    s.Key(K_ENTER);           // the RELOADED final screen
    s.Key(K_ESC);           // leaves the picker
    s.Check([] {
        EXPECT_EQ(Shown(), "");
        EXPECT_NE(Row(pc_snapshot(), 23).find("       2         1        1"), std::string::npos)
            << pc_snapshot().Dump();
    });
    Exit(s);
    EXPECT_EQ(Run({"quiz"}, s), 0);
    std::string scores = ReadFile("SCORES.TXT");
    EXPECT_NE(scores.find("Termination:          RELOADED"), std::string::npos);
    EXPECT_EQ(scores.find("Termination:          RELOADED"), scores.rfind("Termination:"));
}

struct DateCase {
    int32_t t;
    const char* text;
};

class DateText : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateText, ReadsAsAPersonWouldWriteIt) {
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_STREQ(FormatDate(GetParam().t), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Clock, DateText,
    ::testing::Values(DateCase{622303509, "Wednesday, September 20, 1989, 2:05:09 pm"},
                      DateCase{0, "Thursday, January 1, 1970, 12:00:00 am"},
                      DateCase{43200, "Thursday, January 1, 1970, 12:00:00 pm"},
                      DateCase{43199, "Thursday, January 1, 1970, 11:59:59 am"},
                      DateCase{622332309, "Wednesday, September 20, 1989, 10:05:09 pm"}));

// A database may name any file as its score file: reports go only into one
// that is empty, absent or already begins with a report; any other is left
// as it was and the error box says so.
struct ScoreFileStart {
    const char* bytes;
    bool appended;
};

class ScoreFileKind : public QuizTest, public ::testing::WithParamInterface<ScoreFileStart> {};

TEST_P(ScoreFileKind, TakesReportsOnlyWhenItHoldsReports) {
    QuizDef quiz = Numbered(1, "yes");
    quiz.score_file = "TARGET";
    WriteQuiz("QUIZ.LXD", quiz);
    const std::string before = GetParam().bytes;
    {
        FILE* f = std::fopen("TARGET", "wb");
        std::fwrite(before.data(), 1, before.size(), f);
        std::fclose(f);
    }
    Script s;
    Answer(s, "Ann");
    Answer(s, "yes");
    if (!GetParam().appended) {
        s.Check([] {
            std::string all = pc_snapshot().Dump();
            EXPECT_NE(all.find("Unable to update score file"), std::string::npos) << all;
            EXPECT_NE(all.find("Please report score manually"), std::string::npos) << all;
        });
        s.Key(K_ENTER);
    }
    s.Check([] { EXPECT_NE(Row(pc_snapshot(), 13).find("Press any key"), std::string::npos) << pc_snapshot().Dump(); });
    s.Key(K_ENTER);
    Exit(s);
    EXPECT_EQ(Run({"quiz"}, s), 0);
    std::string after = ReadFile("TARGET");
    if (GetParam().appended) {
        EXPECT_EQ(after.compare(0, before.size(), before), 0);
        EXPECT_EQ(after.find(Dos("Student Name:         Ann\n"), before.size()), before.size()) << after;
    } else {
        EXPECT_EQ(after, before);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ScoreFileKind,
                         ::testing::Values(ScoreFileStart{"", true},
                                           ScoreFileStart{"Student Name:         Zoe\r\n", true},
                                           ScoreFileStart{"export PATH=$HOME/bin:$PATH\n", false},
                                           ScoreFileStart{"Student", false},
                                           ScoreFileStart{"\x1a", false}));

// The title reaches the report with its control bytes as '?': a report is
// always its lines, and printing it sends no escape sequence.
TEST_F(QuizTest, ControlBytesOfTheTitleAreWrittenAsQuestionMarks) {
    QuizDef quiz = Numbered(1, "yes");
    quiz.title = "Maps\x1b]2;owned\x07\nStudent Name:\x7f";
    quiz.score_file = "SCORES.TXT";
    WriteQuiz("QUIZ.LXD", quiz);
    Script s;
    Answer(s, "Ann");
    Answer(s, "yes");
    s.Key(K_ENTER);
    Exit(s);
    EXPECT_EQ(Run({"quiz"}, s), 0);
    std::string scores = ReadFile("SCORES.TXT");
    EXPECT_NE(scores.find(Dos("\nDatabase Name:        Maps?]2;owned??Student Name:?\nFinal Score:")),
              std::string::npos)
        << scores;
}

// A write that fails part-way (here a file size limit just above the score
// file's size) is cut back off: the file stays exactly as it was, the error
// box says so, and the quiz goes on.
TEST_F(QuizTest, ReportThatCannotBeWrittenWholeLeavesTheFileAsItWas) {
    QuizDef quiz = Numbered(3, "yes");
    quiz.score_file = "SCORES.TXT";
    WriteQuiz("QUIZ.LXD", quiz);
    const std::string earlier = Dos("Student Name:         Zoe\nDatabase Name:        Earlier\n");
    {
        FILE* f = std::fopen("SCORES.TXT", "wb");
        std::fwrite(earlier.data(), 1, earlier.size(), f);
        std::fclose(f);
    }
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {rlim_t(earlier.size() + 100), rlim_t(earlier.size() + 100)};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    Script s;
    Answer(s, "Ann");
    Answer(s, "yes");
    Answer(s, "yes");
    Answer(s, "yes");
    s.Check([] {
        std::string all = pc_snapshot().Dump();
        EXPECT_NE(all.find("Unable to update score file"), std::string::npos) << all;
        EXPECT_NE(all.find("SCORES.TXT"), std::string::npos) << all;
    });
    s.Key(K_ENTER);
    s.Check([] {
        EXPECT_NE(Row(pc_snapshot(), 10).find("Your final score is 100.00%"), std::string::npos);
        EXPECT_NE(Row(pc_snapshot(), 13).find("Press any key"), std::string::npos) << pc_snapshot().Dump();
    });
    s.Key(K_ENTER);
    Exit(s);
    EXPECT_EQ(Run({"quiz"}, s), 0);
    EXPECT_EQ(ReadFile("SCORES.TXT"), earlier);
}
