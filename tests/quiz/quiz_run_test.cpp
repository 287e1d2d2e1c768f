// Whole quizzes: question order, judging, the status line, the time limit,
// Clear, the Mode and Name commands and help at the answer prompt.
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "quiz/lexor.h"
#include "tests/quiz/quiz_fixture.h"

// A check of the time field follows a short wait, so that the time check
// has drawn at least once since the last key.
namespace {

// Status values on screen row 23.
std::string TimeField(const Snapshot& s) { return s.At(23, 3, 8); }
// The columns are those of the screen, border included, so this field starts at 13 although it
// stands at offset 12 in a string read from column 1. A value comes back with its padding, and
// comparisons must spell that out.
std::string ModeField(const Snapshot& s) { return s.At(23, 13, 10); }
std::string AnsweredField(const Snapshot& s) { return s.At(23, 37, 7); }
std::string CorrectField(const Snapshot& s) { return s.At(23, 46, 7); }
std::string ScoreField(const Snapshot& s) { return s.At(23, 55, 7); }

// Counts the reports in the score file that ended with the given word. The search resumes one
// character past each hit, and a file without the line gives 0.
int Reports(const std::string& scores, const std::string& word) {
    int n = 0;
    // The line end is part of the search text, so the word has to be the whole value and not just
    // the start of a longer one.
    std::string line = "Termination:          " + word + "\r\n";
    for (size_t at = scores.find(line); at != std::string::npos; at = scores.find(line, at + 1)) n++;
    return n;
}

}  // namespace

// Question 3 is skipped with Esc, so five questions take six steps: 1, 2, 3 (skipped), 4, 5 and
// then 3 again.
TEST_F(QuizTest, SequentialOrderAsksASkippedQuestionAgainAfterTheLast) {
    WriteQuiz("QUIZ.LXD", Numbered(5, "yes"));
    std::vector<std::string> asked;
    // The script is only built here and played later by Run, so what the checks collect can be
    // compared only after Run returns.
    auto record = [&] { asked.push_back(Shown()); };
    Script s;
    for (const char* key : {"a", "a", "skip", "a", "a", "a"}) {
        // The check is queued ahead of the key, so it records the question that the key is about
        // to answer or skip.
        s.Check(record);
        if (std::string(key) == "skip")
            s.Key(K_ESC);
        else
            Answer(s, "yes");
    }
    // The skip counts neither as an answer nor against the score: five answered and the full 100
    // percent.
    s.Check([] {
        Snapshot shot = pc_snapshot();
        EXPECT_NE(Row(shot, 10).find("Your final score is 100.00%"), std::string::npos) << shot.Dump();
        EXPECT_EQ(AnsweredField(shot), "      5");
    });
    s.Key(K_ENTER);
    Exit(s);
    EXPECT_EQ(Run({"quiz"}, s), 0);
    EXPECT_EQ(asked, (std::vector<std::string>{"Question 1", "Question 2", "Question 3", "Question 4",
                                               "Question 5", "Question 3"}));
}

// In random order an answered question never comes again, and a skipped one
// not straight away unless it is the only one left.
TEST_F(QuizTest, RandomOrderNeverRepeatsAnsweredOrJustSkippedQuestions) {
    // Six questions and nine steps, three of them skips, so the ninth step gives the sixth answer
    // and ends the quiz.
    WriteQuiz("QUIZ.LXD", Numbered(6, "yes"));
    std::vector<std::string> asked;
    std::vector<bool> skipped;
    Script s;
    // The quiz opens in sequential order, so the first question is certain until the menu command
    // below switches to random.
    s.Check([&] { EXPECT_EQ(Shown(), "Question 1"); });
    Menu(s, 'M', 'A');
    // The skip at index 7 comes when five questions are answered, so it hits the only one left.
    // The skips at indexes 1 and 5 still leave others to choose from.
    for (bool skip : {false, true, false, false, false, true, false, true, false}) {
        s.Check([&asked] { asked.push_back(Shown()); });
        if (skip)
            s.Key(K_ESC);
        else
            Answer(s, "yes");
        // This list is filled while the script is built, the list of asked questions while it
        // runs. Both get one entry per step, so the same index means the same step.
        skipped.push_back(skip);
    }
    s.Check([] { EXPECT_NE(pc_snapshot().At(13, 1, 78).find("Press any key to continue"), std::string::npos); });
    s.Key(K_ENTER);
    Exit(s);
    ASSERT_EQ(Run({"quiz"}, s), 0);
    // The loop below indexes both lists together, so a difference in length has to stop the test
    // here.
    ASSERT_EQ(asked.size(), skipped.size());

    std::set<std::string> answered;
    for (size_t i = 0; i < asked.size(); i++) {
        EXPECT_FALSE(answered.count(asked[i])) << asked[i] << " asked again after its answer";
        if (i > 0 && skipped[i - 1]) {
            // With five of the six answered, the skipped question is the only one that can follow.
            // With fewer answered, a different one must come.
            if (answered.size() < 5)
                EXPECT_NE(asked[i], asked[i - 1]) << "a skipped question came straight back";
            else
                EXPECT_EQ(asked[i], asked[i - 1]) << "the last question left must come back";
        }
        // Added after the comparisons, so that at step i the set holds only the answers given
        // before that step.
        if (!skipped[i]) answered.insert(asked[i]);
    }
    EXPECT_EQ(answered.size(), 6u);
}

// The random order is drawn afresh from the clock at each start: students
// who start at other times of day are asked in other orders.
TEST_F(QuizTest, RandomOrderDependsOnTheTimeOfTheStart) {
    WriteQuiz("QUIZ.LXD", Numbered(10, "yes"));
    auto order_at = [this](uint32_t day_ms) {
        fflush(nullptr);
        pid_t pid = fork();   // a fresh program, as each start is
        if (pid == 0) {
            std::string asked;
            Script s;
            Menu(s, 'M', 'A');
            for (int i = 0; i < 4; i++) {
                s.Check([&asked] { asked += Shown() + ","; });
                Answer(s, "yes");
            }
            Exit(s);
            int status = Run({"quiz"}, s, ScriptClock{623'000'000, day_ms});
            std::FILE* out = std::fopen("ORDER.TXT", "w");
            std::fputs(asked.c_str(), out);
            std::fclose(out);
            fflush(nullptr);
            _exit(status == 0 && !HasFailure() ? 0 : 1);
        }
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return ReadFile("ORDER.TXT");
    };
    std::string morning = order_at(9 * 3600'000), afternoon = order_at(15 * 3600'000);
    EXPECT_EQ(std::count(morning.begin(), morning.end(), ','), 4) << morning;
    EXPECT_NE(morning, afternoon);
}

TEST_F(QuizTest, AnswersAreJudgedAgainstEveryAcceptedAnswer) {
    QuizDef quiz;
    // Four questions make each worth 25 points. The first and last accept two answers, which tests
    // both matching any of them and which one is shown after a mistake.
    quiz.questions = {{{"How much is 2 + 2?"}, {"4", "four"}},
                      {{"The capital of France?"}, {"Paris"}},
                      {{"Two words?"}, {"New York"}},
                      {{"Last"}, {"4", "four"}}};
    WriteQuiz("QUIZ.LXD", quiz);
    Script s;
    // Blanks around the answer and the case of its letters do not matter, and the match is with
    // the second accepted answer.
    Answer(s, "  FOUR ");
    Answer(s, "London");
    s.Check([] {
        Snapshot shot = pc_snapshot();
        EXPECT_NE(Row(shot, 15).find("Incorrect. The correct answer is"), std::string::npos) << shot.Dump();
        EXPECT_NE(Row(shot, 16).find("Paris"), std::string::npos) << shot.Dump();
    });
    s.Key(K_ENTER);
    // A run of blanks between the words counts as one, and again the case is ignored.
    Answer(s, "new    york");
    // Two of three answers were right, yet the score is 50 percent: it is measured against all
    // four questions, 2 x 25.00, not against those answered so far.
    s.Check([] {
        Snapshot shot = pc_snapshot();
        EXPECT_EQ(AnsweredField(shot), "      3");
        EXPECT_EQ(CorrectField(shot), "      2");
        EXPECT_EQ(ScoreField(shot), " 50.00%");
        EXPECT_NE(Row(shot, 18).find(" 25.00 points"), std::string::npos) << Row(shot, 18);
    });
    // This goes to the fourth question, which accepts 4 and four, so it is wrong and brings up the
    // correct-answer box.
    Answer(s, "NewYork");
    s.Check([] { EXPECT_NE(Row(pc_snapshot(), 16).find("4"), std::string::npos); });   // the first answer
    // This Enter closes the correct-answer box; the one after the next check leaves the final
    // screen.
    s.Key(K_ENTER);
    s.Check([] { EXPECT_EQ(CorrectField(pc_snapshot()), "      2"); });
    s.Key(K_ENTER);
    Exit(s);
    EXPECT_EQ(Run({"quiz"}, s), 0);
}

TEST_F(QuizTest, StatusLineShowsTheHeadingAndTheValuesInTheirColumns) {
    WriteQuiz("QUIZ.LXD", Numbered(3, "yes"));
    Script s;
    s.Wait(100);
    s.Check([] {
        Snapshot shot = pc_snapshot();
        EXPECT_EQ(shot.At(22, 2, 59), "Time Left        Mode  Questions  Answered  Correct   Score");
        EXPECT_EQ(shot.At(22, 66, 13), " F1 for HELP ");
        // Attribute 0x70 is reverse video, black on light grey, which sets the help hint apart
        // from the border around it.
        EXPECT_EQ(shot.attrs[22][66], 0x70);
        // The string stands for columns 1 to 78, so each offset is one less than the screen
        // column: the mode at offset 12 is on column 13. Comparing the whole row also proves the
        // blanks between the fields.
        std::string values(78, ' ');
        values.replace(2, 8, "No Limit");
        values.replace(12, 10, "Sequential");
        values.replace(26, 7, "      3");
        values.replace(36, 7, "      0");
        values.replace(45, 7, "      0");
        values.replace(54, 7, "  0.00%");
        EXPECT_EQ(shot.At(23, 1, 78), values);
        EXPECT_EQ(shot.attrs[23][3], 15);
        EXPECT_EQ(shot.attrs[23][55], 15);
    });
    Answer(s, "yes");
    Answer(s, "yes");
    Answer(s, "yes");
    // The full score takes all seven characters of its field, with no padding left.
    s.Check([] { EXPECT_EQ(ScoreField(pc_snapshot()), "100.00%"); });
    s.Key(K_ENTER);
    Exit(s);
    EXPECT_EQ(Run({"quiz"}, s), 0);
}

// The clock runs while the student types; when the limit runs out the typed
// text is abandoned unjudged and the quiz ends with TIME LIMIT.
TEST_F(QuizTest, TimeLimitRunningOutAbandonsTheAnswerBeingTyped) {
    QuizDef quiz = Numbered(2, "yes");
    // The limit is in seconds while the script waits in milliseconds, so the waits of 30'000 and
    // 60'000 below use it up.
    quiz.time_limit = 90;
    quiz.score_file = "SCORES.TXT";
    WriteQuiz("QUIZ.LXD", quiz);
    Script s;
    // With a score file set, the name prompt comes before the first question, and this answers it.
    Answer(s, "Ann");
    s.Wait(100);
    s.Check([] { EXPECT_EQ(TimeField(pc_snapshot()), "00:01:30"); });
    s.Text("ye").Wait(30'000);
    s.Check([] { EXPECT_EQ(TimeField(pc_snapshot()), "00:01:00"); });
    // About 90.1 seconds have now passed. The field stands at zero but the quiz is not over yet;
    // the end is checked one second later.
    s.Wait(60'000);
    s.Check([] { EXPECT_EQ(TimeField(pc_snapshot()), "00:00:00"); });
    s.Wait(1'000);
    s.Check([] {
        Snapshot shot = pc_snapshot();
        EXPECT_NE(Row(shot, 13).find("Press any key to continue"), std::string::npos) << shot.Dump();
        EXPECT_EQ(TimeField(shot), "Time Out");
        EXPECT_EQ(AnsweredField(shot), "      0");
    });
    s.Key(K_ENTER);
    // The clock must stay stopped once the final screen is left: five more seconds change nothing
    // in the field.
    s.Wait(5'000);
    s.Check([] { EXPECT_EQ(TimeField(pc_snapshot()), "Time Out"); });
    Exit(s);
    EXPECT_EQ(Run({"quiz"}, s), 0);
    std::string scores = ReadFile("SCORES.TXT");
    EXPECT_EQ(Reports(scores, "TIME LIMIT"), 1);
    // The quiz has already been reported as timed out, so leaving the program afterwards must not
    // add a second report.
    EXPECT_EQ(Reports(scores, "ABORTED"), 0) << scores;
    EXPECT_NE(scores.find("Elapsed Time:         00:01:30\r\n"), std::string::npos) << scores;
}

struct LimitCase {
    int16_t limit;      // seconds
    const char* shown;  // at the start
};

// GoogleTest finds this function by the type of its argument, so it has to stay in the namespace
// of the struct. A failing case is then named by its limit.
void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.limit << " s";
}

class TimeLeft : public QuizTest, public ::testing::WithParamInterface<LimitCase> {};

// The time left is hours, minutes and seconds, up to the longest limit a
// database holds.
TEST_P(TimeLeft, ShowsHoursMinutesAndSeconds) {
    QuizDef quiz = Numbered(1, "yes");
    quiz.time_limit = GetParam().limit;
    WriteQuiz("QUIZ.LXD", quiz);
    Script s;
    s.Wait(100);
    // The check captures this because it calls GetParam on the test object while the script runs.
    s.Check([this] { EXPECT_EQ(TimeField(pc_snapshot()), GetParam().shown); });
    Exit(s);
    EXPECT_EQ(Run({"quiz"}, s), 0);
}

// The limits sit on both sides of the hour and at the largest int16_t: 32767 is 9 x 3600 + 6 x 60
// + 7, hence 09:06:07.
INSTANTIATE_TEST_SUITE_P(Limits, TimeLeft,
                         ::testing::Values(LimitCase{59, "00:00:59"}, LimitCase{3599, "00:59:59"},
                                           LimitCase{3600, "01:00:00"}, LimitCase{32767, "09:06:07"}));

// The 32-bit calendar clock wraps in January 2038: a quiz started seconds
// before keeps its time limit and its elapsed time across the wrap.
TEST_F(QuizTest, TimeLimitAndElapsedTimeSurviveTheClockWrap) {
    QuizDef quiz = Numbered(2, "yes");
    quiz.time_limit = 600;
    quiz.score_file = "SCORES.TXT";
    WriteQuiz("QUIZ.LXD", quiz);
    Script s;
    Answer(s, "Ann");
    s.Wait(20'500);
    // The wrap falls within the wait of 20.5 seconds, and the field still shows 600 - 20 = 580
    // seconds, or 00:09:40.
    s.Check([] { EXPECT_EQ(TimeField(pc_snapshot()), "00:09:40"); });
    Answer(s, "yes");
    Answer(s, "yes");
    s.Key(K_ENTER);
    Exit(s);
    ScriptClock clock;
    // Starts the calendar five seconds below the largest signed 32-bit value, so it wraps while
    // the first question waits.
    clock.calendar = 2147483647 - 5;
    EXPECT_EQ(Run({"quiz"}, s, clock), 0);
    std::string scores = ReadFile("SCORES.TXT");
    EXPECT_EQ(Reports(scores, "Completed"), 1) << scores;
    EXPECT_NE(scores.find("Elapsed Time:         00:00:19\r\n"), std::string::npos) << scores;
}

TEST_F(QuizTest, ClearAfterTheTimeLimitStartsAFreshClock) {
    QuizDef quiz = Numbered(2, "yes");
    quiz.time_limit = 10;
    WriteQuiz("QUIZ.LXD", quiz);
    Script s;
    // More than a second over the limit of 10, so the quiz has ended by itself before Clear is
    // chosen.
    s.Wait(11'200);
    s.Check([] { EXPECT_EQ(TimeField(pc_snapshot()), "Time Out"); });
    s.Key(K_ENTER);
    // The timed-out quiz was closed by the Enter above, so here Clear goes straight to the first
    // question, with no final screen to pass.
    Menu(s, 'M', 'C');
    s.Wait(100);
    s.Check([] {
        Snapshot shot = pc_snapshot();
        EXPECT_EQ(TimeField(shot), "00:00:10");
        EXPECT_EQ(Shown(), "Question 1");
        EXPECT_NE(Row(shot, 3).find("Question"), std::string::npos) << Row(shot, 3);
    });
    Answer(s, "yes");
    s.Wait(3'000);
    // Some 3.1 seconds after Clear the new clock shows 10 - 3 = 7. A clock still counting from the
    // first start would have run out long ago.
    s.Check([] {
        Snapshot shot = pc_snapshot();
        EXPECT_EQ(TimeField(shot), "00:00:07");
        EXPECT_EQ(AnsweredField(shot), "      1");
    });
    Exit(s);
    EXPECT_EQ(Run({"quiz"}, s), 0);
}

// Clear reports the running quiz once and starts over from the first
// question; disabled in the database it does nothing at all.
TEST_F(QuizTest, ClearReportsTheQuizAndStartsOver) {
    QuizDef quiz = Numbered(3, "yes");
    quiz.score_file = "SCORES.TXT";
    WriteQuiz("QUIZ.LXD", quiz);
    Script s;
    Answer(s, "Ann");
    Answer(s, "yes");
    Menu(s, 'M', 'C');
    s.Check([] { EXPECT_NE(Row(pc_snapshot(), 13).find("Press any key"), std::string::npos); });
    s.Key(K_ENTER);
    // The name given for the first attempt is kept: the first question follows at once, with no
    // name prompt before it.
    s.Check([] {
        EXPECT_EQ(Shown(), "Question 1");
        EXPECT_EQ(AnsweredField(pc_snapshot()), "      0");
    });
    Exit(s);
    EXPECT_EQ(Run({"quiz"}, s), 0);
    std::string scores = ReadFile("SCORES.TXT");
    // Two attempts leave two reports: CLEARED for the one Clear ended, ABORTED for the new one
    // that leaving the program cuts short.
    EXPECT_EQ(Reports(scores, "CLEARED"), 1) << scores;
    EXPECT_EQ(Reports(scores, "ABORTED"), 1) << scores;
}

TEST_F(QuizTest, ClearDisabledInTheDatabaseChangesNothing) {
    QuizDef quiz = Numbered(3, "yes");
    quiz.no_clear = 1;
    quiz.score_file = "SCORES.TXT";
    WriteQuiz("QUIZ.LXD", quiz);
    Script s;
    Answer(s, "Ann");
    Answer(s, "yes");
    Menu(s, 'M', 'C');
    // No Enter comes before this check, since a disabled Clear shows no final screen. The quiz
    // still stands at its second question with one answer counted.
    s.Check([] {
        EXPECT_EQ(Shown(), "Question 2");
        EXPECT_EQ(AnsweredField(pc_snapshot()), "      1");
    });
    Exit(s);
    EXPECT_EQ(Run({"quiz"}, s), 0);
    std::string scores = ReadFile("SCORES.TXT");
    EXPECT_EQ(Reports(scores, "CLEARED"), 0) << scores;
    EXPECT_EQ(Reports(scores, "ABORTED"), 1) << scores;
}

// A timed quiz given up for a damaged file leaves no database; Clear then has
// no clock to restart, and the old limit must not run out on the empty screen.
TEST_F(QuizTest, ClearWithoutADatabaseStartsNoClock) {
    QuizDef quiz = Numbered(2, "yes");
    quiz.time_limit = 10;
    WriteQuiz("QUIZ.LXD", quiz);
    // A definition with nothing filled in makes a file that the loader refuses. Its name sorts
    // before QUIZ.LXD, so a plain Enter in the picker takes it.
    WriteQuiz("BAD.LXD", QuizDef{});
    // This local string hides the fixture member of the same name, to which other tests assign a
    // function.
    std::string before;
    Script s;
    Menu(s, 'F', 'S');
    s.Key(K_ENTER);         // the RELOADED final screen
    s.Key(K_ENTER);         // pick BAD.LXD
    s.Key(K_ENTER);         // its load error box
    s.Key(K_ESC);         // leave the picker: no database now
    // The test does not fix what the field shows without a database; it only requires that the
    // text stays the same.
    s.Check([&] { before = TimeField(pc_snapshot()); });
    Menu(s, 'M', 'C');
    // Longer than the old limit of 10 seconds, so a clock left running would show up as a changed
    // field.
    s.Wait(12'000);
    s.Check([&] {
        Snapshot shot = pc_snapshot();
        EXPECT_TRUE(Row(shot, 3).find("No Database") != std::string::npos) << shot.Dump();
        EXPECT_EQ(TimeField(shot), before);
    });
    Exit(s);
    EXPECT_EQ(Run({"quiz"}, s), 0);
}

struct ModeCase {
    int16_t lock;
    char item;           // S sequential, A random
    // The whole field of ten characters, so Random carries four blanks in front.
    const char* shown;   // the mode field afterwards
};

void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << "lock " << c.lock << " item " << c.item;
}

class ModeCommand : public QuizTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeCommand, ChangesTheOrderUnlessTheDatabaseLocksIt) {
    ModeCase c = GetParam();
    QuizDef quiz = Numbered(3, "yes");
    quiz.mode_lock = c.lock;
    WriteQuiz("QUIZ.LXD", quiz);
    Script s;
    Menu(s, 'M', c.item);
    s.Check([c] { EXPECT_EQ(ModeField(pc_snapshot()), c.shown); });
    Exit(s);
    EXPECT_EQ(Run({"quiz"}, s), 0);
}

// Lock 0 lets both commands through, 1 holds the quiz in sequential order against A, and 2 holds
// it in random order against S.
INSTANTIATE_TEST_SUITE_P(Locks, ModeCommand,
                         ::testing::Values(ModeCase{0, 'A', "    Random"}, ModeCase{0, 'S', "Sequential"},
                                           ModeCase{1, 'A', "Sequential"}, ModeCase{2, 'S', "    Random"}));

TEST_F(QuizTest, ModeCommandsWorkBeforeAnyDatabaseIsLoaded) {
    Script s;
    s.Check([] { EXPECT_EQ(ModeField(pc_snapshot()), "Sequential"); });
    s.Key('/').Key('M').Key(0x150).Key(0x150).Key(K_ENTER);   // bar mode: Mode, Down to Random, Enter
    s.Check([] { EXPECT_EQ(ModeField(pc_snapshot()), "    Random"); });
    Exit(s);
    EXPECT_EQ(Run({}, s), 0);
}

// A database with a score file insists on a name; the Name command changes
// it later, Esc keeping the old one.
TEST_F(QuizTest, NamePromptAndNameCommand) {
    QuizDef quiz = Numbered(2, "yes");
    quiz.score_file = "SCORES.TXT";
    WriteQuiz("QUIZ.LXD", quiz);
    auto prompt = [] {
        Snapshot shot = pc_snapshot();
        EXPECT_NE(Row(shot, 14).find("Please Enter Your Name"), std::string::npos) << shot.Dump();
    };
    Script s;
    // Neither Esc nor an empty entry gets past the first prompt; each brings it up again until a
    // name is typed.
    s.Check(prompt).Key(K_ESC);
    s.Check(prompt).Key(K_ENTER);
    s.Check(prompt);
    Answer(s, "Ann");
    s.Check([] { EXPECT_EQ(Shown(), "Question 1"); });
    Menu(s, 'N');
    // Here Esc does close the prompt, because there is a name to fall back on, and the typed text
    // is dropped.
    s.Check(prompt).Text("xyz").Key(K_ESC);
    // The way out is spelled out instead of using Exit, so that the name on the final screen can
    // be checked before Enter closes it.
    Menu(s, 'F', 'X');
    s.Check([] { EXPECT_NE(Row(pc_snapshot(), 9).find("Ann"), std::string::npos); });
    s.Key(K_ENTER);
    EXPECT_EQ(Run({"quiz"}, s), 0);
    EXPECT_NE(ReadFile("SCORES.TXT").find("Student Name:         Ann\r\n"), std::string::npos);
}

TEST_F(QuizTest, NameCommandReplacesTheName) {
    QuizDef quiz = Numbered(2, "yes");
    quiz.score_file = "SCORES.TXT";
    WriteQuiz("QUIZ.LXD", quiz);
    Script s;
    Answer(s, "Ann");
    Menu(s, 'N');
    // Empties the entry of the old name first. The report must hold the new name alone between its
    // label and the line end, so any rest of Ann would fail the search.
    s.Keys({K_CTRLEND, K_CTRLEND});
    Answer(s, "Bob Smith");
    Exit(s);
    EXPECT_EQ(Run({"quiz"}, s), 0);
    EXPECT_NE(ReadFile("SCORES.TXT").find("Student Name:         Bob Smith\r\n"), std::string::npos);
}

TEST_F(QuizTest, F1AtTheAnswerPromptShowsHelpOnAnswering) {
    WriteQuiz("QUIZ.LXD", Numbered(1, "yes"));
    Script s;
    s.Key(K_F1);
    s.Check([] {
        Snapshot shot = pc_snapshot();
        EXPECT_NE(shot.Dump().find("Answering a Question"), std::string::npos) << shot.Dump();
    });
    s.Key(K_ESC);
    // Closing help returns to the same question, and the answer that follows is judged as usual.
    s.Check([] { EXPECT_EQ(Shown(), "Question 1"); });
    Answer(s, "yes");
    s.Check([] { EXPECT_EQ(CorrectField(pc_snapshot()), "      1"); });
    s.Key(K_ENTER);
    Exit(s);
    EXPECT_EQ(Run({"quiz"}, s), 0);
}

// "/" at the answer prompt opens the menu; the typed text is not judged and
// the same question comes again.
TEST_F(QuizTest, MenuKeyAtTheAnswerPromptLeavesTheQuestionUnanswered) {
    WriteQuiz("QUIZ.LXD", Numbered(2, "yes"));
    Script s;
    // The typed text is the right answer on purpose: were it judged, the answered count would be 1
    // and the next question would show.
    s.Text("yes/");
    s.Check([] { EXPECT_NE(Row(pc_snapshot(), 1).find("MENU"), std::string::npos); });
    s.Key(K_ESC);
    s.Check([] {
        EXPECT_EQ(Shown(), "Question 1");
        EXPECT_EQ(AnsweredField(pc_snapshot()), "      0");
    });
    Exit(s);
    EXPECT_EQ(Run({"quiz"}, s), 0);
}

struct SpeedCase {
    char item;
    int sbit;
};

void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << c.item;
}

class ScreenCommand : public QuizTest, public ::testing::WithParamInterface<SpeedCase> {};

// The Screen menu sets how the video copies wait for the display; the quiz
// starts Fast.
TEST_P(ScreenCommand, SetsTheUpdateMode) {
    SpeedCase c = GetParam();
    Script s;
    s.Check([] { EXPECT_EQ(WnSbit, 0); });
    Menu(s, 'S', c.item == 'S' ? 'F' : 'S');   // start from another mode
    Menu(s, 'S', c.item);
    s.Check([c] { EXPECT_EQ(WnSbit, c.sbit); });
    Exit(s);
    EXPECT_EQ(Run({}, s), 0);
}

INSTANTIATE_TEST_SUITE_P(Speeds, ScreenCommand,
                         ::testing::Values(SpeedCase{'F', 0}, SpeedCase{'M', 1}, SpeedCase{'S', 8}));
