// The order of questions: sequential with skipped questions coming back at
// the end of a pass, and random without repeats.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "quiz/lexor.h"
#include "unit_fixture.h"

namespace {

// A quiz of that many questions in the given order, each accepting the
// answer "x"; wrong answers go on without the correct-answer box.
void MakeQuiz(Quiz& q, int16_t questions, int16_t mode) {
    q.Header.QuestionCount = questions;
    q.Header.NoAnswerDisplay = 1;
    q.Answered = SetCreate(questions);
    q.Correct = SetCreate(questions);
    q.AnswerList = ListCreate();
    auto* answer = static_cast<char*>(WnMalloc(2));
    std::strcpy(answer, "x");
    ListAppend(q.AnswerList, answer);
    q.QuizMode = mode;
}

class SequentialOrder : public UnitTest {};
class RandomOrder : public UnitTest {};

// Asks until no question is left, as the main loop does; skip(asked so far,
// question) decides whether the student presses Esc, else the answer is
// judged. Returns the questions asked, in order.
template <typename Skip>
std::vector<int> AskAll(Quiz& q, Skip skip) {
    std::vector<int> asked;
    while (GetNextSeqNo(q)) {
        if (asked.size() > 10000) break;
        int n = q.SeqNo;
        asked.push_back(n);
        if (skip(asked, n)) {
            skip_question(q);
        } else {
            std::strcpy(q.Response, "x");
            judge(q);
        }
    }
    return asked;
}

// Questions skipped once each (the first and the last among them) come
// back in file order after the last question.
struct SkipCase {
    std::vector<int> skipped;
    std::vector<int> asked;
};

class SkippedQuestions : public UnitTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SkippedQuestions, ComeBackAfterTheLast) {
    MakeQuiz(q, 5, MODE_SEQUENTIAL);
    std::vector<int> skip = GetParam().skipped;
    auto asked = AskAll(q, [&](const std::vector<int>&, int q) {
        auto at = std::find(skip.begin(), skip.end(), q);
        if (at == skip.end()) return false;
        skip.erase(at);
        return true;
    });
    EXPECT_EQ(asked, GetParam().asked);
    EXPECT_EQ(q.SeqNo, -1);
    EXPECT_FALSE(GetNextSeqNo(q));
    EXPECT_EQ(SetTrue(q.Correct), 5);
}

INSTANTIATE_TEST_SUITE_P(Skips, SkippedQuestions,
                         ::testing::Values(SkipCase{{2}, {0, 1, 2, 3, 4, 2}}, SkipCase{{0}, {0, 1, 2, 3, 4, 0}},
                                           SkipCase{{0, 4}, {0, 1, 2, 3, 4, 0, 4}},
                                           SkipCase{{1, 3}, {0, 1, 2, 3, 4, 1, 3}}));

// The order a database locks stays; a free database takes the one chosen.
TEST_F(SequentialOrder, ALockedOrderIsNotChanged) {
    q.Header.ModeLock = MODE_SEQUENTIAL;
    EXPECT_EQ(choose_mode(q, MODE_RANDOM), 0);
    EXPECT_EQ(q.QuizMode, MODE_SEQUENTIAL);
    q.Header.ModeLock = MODE_FREE;
    EXPECT_EQ(choose_mode(q, MODE_RANDOM), 1);
    EXPECT_EQ(q.QuizMode, MODE_RANDOM);
}

TEST_F(SequentialOrder, InterruptedQuestionIsAskedAgain) {
    MakeQuiz(q, 3, MODE_SEQUENTIAL);
    SetPut(q.Answered, 0, 1);
    q.SeqNo = 1;
    ASSERT_TRUE(GetNextSeqNo(q));
    EXPECT_EQ(q.SeqNo, 1);
    ASSERT_TRUE(GetNextSeqNo(q));   // the menu was used: SeqNo did not move
    EXPECT_EQ(q.SeqNo, 1);
}

// Every seed gives its own order; none may repeat an answered question or
// ask a skipped one straight again while another is left.
TEST_F(RandomOrder, NeverRepeatsAnsweredOrJustSkippedQuestions) {
    for (unsigned seed = 1; seed <= 40; seed++) {
        srand(seed);
        FreeQuiz(q);
        q = Quiz{};
        MakeQuiz(q, 6, MODE_RANDOM);
        std::mt19937 student(seed);
        std::vector<bool> answered(6);
        int last_skipped = -1;
        auto asked = AskAll(q, [&](const std::vector<int>&, int q) {
            EXPECT_FALSE(answered[q]) << "seed " << seed << " asked answered " << q;
            int left = 0;
            for (bool a : answered) left += !a;
            if (q == last_skipped) {
                EXPECT_EQ(left, 1) << "seed " << seed << " re-asked " << q;
            }
            bool skip = student() % 10 < 4;
            last_skipped = skip ? q : -1;
            if (!skip) answered[q] = true;
            return skip;
        });
        EXPECT_LT(asked.size(), 10000u);
        EXPECT_EQ(SetTrue(q.Answered), 6);
    }
}

TEST_F(RandomOrder, LastQuestionIsAskedEvenRightAfterItsSkip) {
    MakeQuiz(q, 1, MODE_RANDOM);
    int skips = 0;
    auto asked = AskAll(q, [&](const std::vector<int>&, int) { return skips++ < 3; });
    EXPECT_EQ(asked, (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(RandomOrder, CompleteQuizHasNoNextQuestion) {
    MakeQuiz(q, 2, MODE_RANDOM);
    SetPut(q.Answered, 0, 1);
    SetPut(q.Answered, 1, 1);
    EXPECT_FALSE(GetNextSeqNo(q));
}

// The random order hangs on the time of day the program starts: the
// generator is seeded with the BIOS tick count modulo 65535.
TEST(RandomSeed, IsTheTickCountOfTheStart) {
    for (uint32_t day_ms : {0u, 3'600'000u, 12 * 3'600'000u, 86'399'999u}) {
        pc_start_script(Script{}, ScriptClock{623'000'000, day_ms});
        const uint32_t ticks = bios_ticks();
        srand(ticks + 7);   // whatever ran before
        seed();
        const int first = rand(), second = rand();
        srand(unsigned(ticks % 65535));
        EXPECT_EQ(first, rand()) << "ticks " << ticks;
        EXPECT_EQ(second, rand()) << "ticks " << ticks;
    }
}

}  // namespace
