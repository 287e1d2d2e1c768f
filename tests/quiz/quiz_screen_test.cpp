// What the student sees: the attributes of the quiz's windows at the cells
// on screen, and the screen drawn anew after Clear and after another
// database is chosen.
#include <string>

#include "quiz/lexor.h"
#include "tests/quiz/quiz_fixture.h"

namespace {

// The status values on screen row 23: questions, answered, correct, score.
std::string Counts(const Snapshot& s) {
    return s.At(23, 27, 35);
}

// Every cell of a window's border, corners and title included, has attr.
void ExpectBorder(const Snapshot& s, int top, int left, int bottom, int right, int attr) {
    for (int c = left; c <= right; c++) {
        EXPECT_EQ(s.attrs[top][c], attr) << "row " << top << " col " << c;
        EXPECT_EQ(s.attrs[bottom][c], attr) << "row " << bottom << " col " << c;
    }
    for (int r = top + 1; r < bottom; r++) {
        EXPECT_EQ(s.attrs[r][left], attr) << "row " << r << " col " << left;
        EXPECT_EQ(s.attrs[r][right], attr) << "row " << r << " col " << right;
    }
}

}  // namespace

// The question and status windows are plain (7) inside and on their borders
// of single lines; the status values are bright; the name prompt has a bright
// border around plain text.
TEST_F(QuizTest, QuizWindowsHaveTheirAttributes) {
    QuizDef quiz = Numbered(2, "yes");
    quiz.title = "Colours";
    quiz.score_file = "SCORES.TXT";
    WriteQuiz("QUIZ.LXD", quiz);
    Script s;
    s.Check([] {
        Snapshot shot = pc_snapshot();
        EXPECT_EQ(shot.At(14, 19, 1), "\u250c") << shot.Dump();
        EXPECT_EQ(shot.At(16, 60, 1), "\u2518");
        ExpectBorder(shot, 14, 19, 16, 60, 15);
    });
    Answer(s, "Ann");
    s.Wait(100);
    s.Check([] {
        Snapshot shot = pc_snapshot();
        ExpectBorder(shot, 3, 0, 20, 79, 7);
        ExpectBorder(shot, 21, 0, 24, 79, 7);
        EXPECT_EQ(shot.At(3, 0, 1) + shot.At(20, 79, 1), "\u250c\u2518");   // single lines
        EXPECT_EQ(shot.At(21, 0, 1) + shot.At(24, 79, 1), "\u250c\u2518");
        EXPECT_EQ(shot.At(3, 35, 9), " Colours ");
        EXPECT_EQ(Shown(), "Question 1");
        for (int c = 2; c < 12; c++) EXPECT_EQ(shot.attrs[5][c], 7) << "col " << c;
        EXPECT_EQ(shot.At(22, 2, 9), "Time Left");
        for (int c = 2; c < 61; c++) EXPECT_EQ(shot.attrs[22][c], 7) << "col " << c;
        // time, mode, questions, answered, correct, score; blanks between
        const int fields[][2] = {{3, 8}, {13, 10}, {27, 7}, {37, 7}, {46, 7}, {55, 7}};
        for (const auto& f : fields)
            for (int c = f[0]; c < f[0] + f[1]; c++) EXPECT_EQ(shot.attrs[23][c], 15) << "col " << c;
        for (int c : {1, 2, 11, 12, 24, 26, 62, 78}) EXPECT_EQ(shot.attrs[23][c], 7) << "col " << c;
    });
    Answer(s, "yes");
    Answer(s, "no");
    // The correct-answer box: bright text and border.
    s.Check([] {
        Snapshot shot = pc_snapshot();
        EXPECT_EQ(shot.At(15, 22, 1), "\u2554") << shot.Dump();
        ExpectBorder(shot, 15, 22, 19, 59, 15);
        EXPECT_EQ(shot.At(16, 39, 3), "yes");
        EXPECT_EQ(shot.attrs[16][39], 15);
        EXPECT_EQ(shot.attrs[16][23], 15);
    });
    s.Key(K_ENTER);
    s.Check([] {
        Snapshot shot = pc_snapshot();
        EXPECT_EQ(shot.At(10, 27, 26), "Your final score is 50.00%") << shot.Dump();
        for (int c = 27; c < 53; c++) EXPECT_EQ(shot.attrs[10][c], 7) << "col " << c;
    });
    s.Key(K_ENTER);
    // The box's double lines were its own: the name prompt has single ones.
    Menu(s, 'N');
    s.Check([] { EXPECT_EQ(pc_snapshot().At(14, 19, 1), "\u250c") << pc_snapshot().Dump(); });
    s.Key(K_ESC);
    Exit(s);
    EXPECT_EQ(Run({"quiz"}, s), 0);
}

// After Clear the report retitles nothing away: the window carries the
// database's title again and the status line the fresh counts; the next
// report holds the new attempt only.
TEST_F(QuizTest, ClearRedrawsAndTheNextReportHoldsTheNewAttemptOnly) {
    QuizDef quiz = Numbered(3, "yes");
    quiz.title = "Again";
    quiz.score_file = "SCORES.TXT";
    WriteQuiz("QUIZ.LXD", quiz);
    Script s;
    Answer(s, "Ann");
    Answer(s, "yes");
    Answer(s, "yes");
    Menu(s, 'M', 'C');
    s.Key(K_ENTER);   // the CLEARED final screen
    s.Check([] {
        Snapshot shot = pc_snapshot();
        EXPECT_EQ(shot.At(3, 36, 7), " Again ") << shot.Dump();
        EXPECT_EQ(Counts(shot), "      3         0        0    0.00%");
        EXPECT_EQ(Shown(), "Question 1");
    });
    Answer(s, "no");
    s.Key(K_ENTER);   // the correct-answer box
    s.Check([] { EXPECT_EQ(Counts(pc_snapshot()), "      3         1        0    0.00%"); });
    Exit(s);
    ASSERT_EQ(Run({"quiz"}, s), 0);
    std::string scores = ReadFile("SCORES.TXT");
    size_t second = scores.find("Student Name:", 1);
    ASSERT_NE(second, std::string::npos) << scores;
    std::string cleared = scores.substr(0, second), aborted = scores.substr(second);
    EXPECT_NE(cleared.find("Termination:          CLEARED\r\n"), std::string::npos) << cleared;
    EXPECT_NE(cleared.find("0001-0010  33.33 33.33   ???\r\n"), std::string::npos) << cleared;
    EXPECT_NE(aborted.find("Termination:          ABORTED\r\n"), std::string::npos) << aborted;
    EXPECT_NE(aborted.find("Final Score:          0.00%\r\n"), std::string::npos) << aborted;
    EXPECT_NE(aborted.find("Points Awarded:       0\r\n"), std::string::npos) << aborted;
    EXPECT_NE(aborted.find("0001-0010    ---   ???   ???\r\n"), std::string::npos) << aborted;
}

// Another database chosen in the middle of a quiz: its title, its counts and
// its first question, nothing of the one before.
TEST_F(QuizTest, ReloadRedrawsForTheNewDatabase) {
    QuizDef first = Numbered(2, "yes");
    first.title = "Alpha";
    first.time_limit = 600;
    WriteQuiz("A.LXD", first);
    QuizDef second = Numbered(4, "no");
    second.title = "Beta";
    second.questions[0].lines = {"First of Beta"};
    WriteQuiz("B.LXD", second);
    Script s;
    Answer(s, "yes");
    Menu(s, 'F', 'S');
    s.Key(K_ENTER);                 // the RELOADED final screen
    s.Keys({K_DOWN, K_ENTER});      // B.LXD
    s.Wait(100);
    s.Check([] {
        Snapshot shot = pc_snapshot();
        EXPECT_EQ(shot.At(3, 37, 6), " Beta ") << shot.Dump();
        EXPECT_EQ(Row(shot, 3).find("Alpha"), std::string::npos);
        EXPECT_EQ(Counts(shot), "      4         0        0    0.00%");
        EXPECT_EQ(shot.At(23, 3, 8), "No Limit");
        EXPECT_EQ(Shown(), "First of Beta");
    });
    Answer(s, "no");
    s.Check([] { EXPECT_EQ(Counts(pc_snapshot()), "      4         1        1   25.00%"); });
    Exit(s);
    EXPECT_EQ(Run({"a"}, s), 0);
}
