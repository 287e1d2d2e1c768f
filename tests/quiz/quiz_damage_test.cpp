// A database that changes while the quiz has it open: cut short or written
// over in place, it is given up with the load error box and the attempt's
// report; replaced by a rename, the quiz goes on with the file it opened.
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

#include "quiz/lexor.h"
#include "tests/quiz/quiz_fixture.h"

namespace {

bool OnScreen(const std::string& text) {
    return pc_snapshot().Dump().find(text) != std::string::npos;
}

QuizDef TwoQuestions(const std::string& answer) {
    QuizDef quiz = Numbered(2, answer);
    quiz.title = "Changing";
    quiz.score_file = "SCORES.TXT";
    return quiz;
}

// Timestamps of the file system may be as coarse as a few milliseconds: a
// change made at once could carry the stamp the file had at its load.
void Later() {
    usleep(30'000);
}

struct Change {
    const char* name;
    std::function<void()> make;
    bool damaged;   // the quiz must give the database up
};
void PrintTo(const Change& c, std::ostream* os) {
    *os << c.name;
}

const Change kChanges[] = {
    {"CutShort", [] { ASSERT_EQ(truncate("QUIZ.LXD", 152 + 2 * 14 + 12), 0); }, true},
    {"CutToNothing", [] { ASSERT_EQ(truncate("QUIZ.LXD", 0), 0); }, true},
    // The same layout with other answers: the same length, other bytes.
    {"WrittenOverSameLength",
     [] {
         Later();
         std::string bytes = DatabaseBytes(TwoQuestions("abc"));
         FILE* f = std::fopen("QUIZ.LXD", "r+b");
         ASSERT_NE(f, nullptr);
         std::fwrite(bytes.data(), 1, bytes.size(), f);
         std::fclose(f);
     },
     true},
    {"CopiedOverLonger", [] { WriteQuiz("QUIZ.LXD", Numbered(30, "other answer")); }, true},
    {"ReplacedByRename",
     [] {
         WriteQuiz("NEW.LXD", Numbered(5, "abc"));
         ASSERT_EQ(std::rename("NEW.LXD", "QUIZ.LXD"), 0);
     },
     false},
};

class ChangedDatabase : public QuizTest, public ::testing::WithParamInterface<Change> {};

// The change comes while the first answer is typed; the second question is
// read after it.
TEST_P(ChangedDatabase, IsGivenUpWithTheReportOrKeptWhenRenamedOver) {
    const Change& c = GetParam();
    WriteQuiz("QUIZ.LXD", TwoQuestions("yes"));
    Script s;
    Answer(s, "Ann");
    s.Text("yes").Check(c.make).Key(K_ENTER);
    if (c.damaged) {
        s.Check([] {
            EXPECT_TRUE(OnScreen("Unable to load database file")) << pc_snapshot().Dump();
            EXPECT_TRUE(OnScreen("QUIZ.LXD"));
            EXPECT_FALSE(OnScreen("Question 2"));
        });
        s.Key(K_ENTER);
        s.Check([] { EXPECT_TRUE(OnScreen("Your final score is 50.00%")) << pc_snapshot().Dump(); });
        s.Key(K_ENTER);
        s.Check([] {
            EXPECT_EQ(RunningQuiz()->lxfp, nullptr);
            Snapshot shot = pc_snapshot();
            EXPECT_NE(Row(shot, 3).find("No Database"), std::string::npos) << shot.Dump();
        });
    } else {
        s.Check([] { EXPECT_EQ(Shown(), "Question 2"); });
        Answer(s, "yes");
        s.Key(K_ENTER);   // the final screen
    }
    Exit(s);
    EXPECT_EQ(Run({"quiz"}, s), 0);
    std::string scores = ReadFile("SCORES.TXT");
    const char* word = c.damaged ? "Termination:          RELOADED\r\n" : "Termination:          Completed\r\n";
    EXPECT_NE(scores.find(word), std::string::npos) << scores;
    EXPECT_EQ(scores.find("Student Name:", 1), std::string::npos) << "one report only:\n" << scores;
    EXPECT_NE(scores.find(c.damaged ? "0001-0010  50.00   ???\r\n" : "0001-0010  50.00 50.00\r\n"),
              std::string::npos)
        << scores;
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedDatabase, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// A database that promises lines its text does not hold is damaged when the
// question is asked, though it loads: nothing is judged against answers that
// are not there.
TEST_F(QuizTest, QuestionWithoutTheLinesItsIndexPromisesIsDamaged) {
    QuizDef quiz = TwoQuestions("yes");
    std::string bytes = DatabaseBytes(quiz);
    bytes.pop_back();   // the last answer's line feed
    {
        FILE* f = std::fopen("QUIZ.LXD", "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    Script s;
    Answer(s, "Ann");
    Answer(s, "yes");
    s.Check([] { EXPECT_TRUE(OnScreen("Unable to load database file")) << pc_snapshot().Dump(); });
    s.Key(K_ENTER);
    s.Key(K_ENTER);   // the final screen
    s.Check([] {
        EXPECT_EQ(RunningQuiz()->lxfp, nullptr);
        EXPECT_EQ(RunningQuiz()->AnswerList, nullptr);
    });
    Exit(s);
    EXPECT_EQ(Run({"quiz"}, s), 0);
    EXPECT_NE(ReadFile("SCORES.TXT").find("Termination:          RELOADED\r\n"), std::string::npos);
}

}  // namespace
