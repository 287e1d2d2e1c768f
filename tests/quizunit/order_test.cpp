// The order of questions: sequential with skipped questions coming back at
// the end of a pass, and random without repeats.
#include <random>
#include <string>
#include <vector>

#include "quiz/lexor.h"
#include "unit_fixture.h"

namespace {

void Quiz(int16_t questions, int16_t mode) {
    Header = DBHEADER{};
    Header.QuestionCount = questions;
    Answered = SetCreate(questions);
    QuizMode = mode;
    SeqNo = 0;
}

// Asks until no question is left; skip(asked so far, question) decides
// whether the student presses Esc. Returns the questions asked, in order.
template <typename Skip>
std::vector<int> AskAll(Skip skip) {
    std::vector<int> asked;
    while (GetNextSeqNo()) {
        if (asked.size() > 10000) break;
        int q = SeqNo;
        asked.push_back(q);
        if (!skip(asked, q)) SetPut(Answered, SeqNo, 1);
        SeqNo++;
    }
    return asked;
}

TEST(SequentialOrder, SkippedQuestionComesBackAfterTheLast) {
    Quiz(5, 1);
    bool skipped = false;
    auto asked = AskAll([&](const std::vector<int>&, int q) {
        if (q != 2 || skipped) return false;
        return skipped = true;
    });
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3, 4, 2}));
    EXPECT_EQ(SeqNo, -1);
    EXPECT_EQ(GetNextSeqNo(), 0);
}

TEST(SequentialOrder, InterruptedQuestionIsAskedAgain) {
    Quiz(3, 1);
    SetPut(Answered, 0, 1);
    SeqNo = 1;
    ASSERT_EQ(GetNextSeqNo(), 1);
    EXPECT_EQ(SeqNo, 1);
    ASSERT_EQ(GetNextSeqNo(), 1);   // the menu was used: SeqNo did not move
    EXPECT_EQ(SeqNo, 1);
}

// Every seed gives its own order; none may repeat an answered question or
// ask a skipped one straight again while another is left.
TEST(RandomOrder, NeverRepeatsAnsweredOrJustSkippedQuestions) {
    for (unsigned seed = 1; seed <= 40; seed++) {
        srand(seed);
        Quiz(6, 2);
        std::mt19937 student(seed);
        std::vector<bool> answered(6);
        int last_skipped = -1;
        auto asked = AskAll([&](const std::vector<int>&, int q) {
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
        EXPECT_EQ(SetTrue(Answered), 6);
        SetKill(Answered);
        Answered = nullptr;
    }
}

TEST(RandomOrder, LastQuestionIsAskedEvenRightAfterItsSkip) {
    Quiz(1, 2);
    int skips = 0;
    auto asked = AskAll([&](const std::vector<int>&, int) { return skips++ < 3; });
    EXPECT_EQ(asked, (std::vector<int>{0, 0, 0, 0}));
}

TEST(RandomOrder, CompleteQuizHasNoNextQuestion) {
    Quiz(2, 2);
    SetPut(Answered, 0, 1);
    SetPut(Answered, 1, 1);
    EXPECT_EQ(GetNextSeqNo(), 0);
}

}  // namespace
