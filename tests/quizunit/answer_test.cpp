// Points and percentages, the normal form of a typed answer, judging, the
// answer field and the correct-answer box.
#include <climits>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "quiz/lexor.h"
#include "unit_fixture.h"

namespace {

// The total comes before the part, in the order percent takes them. The expected value is the
// percentage times 100, so 1250 stands for 12.50 percent.
struct PercentCase {
    int32_t total, part;
    uint16_t hundredths;
};

class Percent : public ::testing::TestWithParam<PercentCase> {};
// GoogleTest finds this overload by the parameter's type and prints its text for a failed case
// instead of the struct's raw bytes, so it has to stay in the same namespace as PercentCase.
void PrintTo(const PercentCase& c, std::ostream* os) {
    *os << c.part << " of " << c.total;
}

// Two of 3 is 6666.67 hundredths and becomes 6667, while 1 of 3 is 3333.33 and stays 3333. One of
// 41 is 243.9 and becomes 244.
TEST_P(Percent, GivesHundredthsRoundedHalfUp) {
    const PercentCase& c = GetParam();
    EXPECT_EQ(percent(c.total, c.part), c.hundredths) << c.part << " of " << c.total;
}

INSTANTIATE_TEST_SUITE_P(
    Shares, Percent,
    ::testing::Values(PercentCase{3, 1, 3333}, PercentCase{3, 2, 6667}, PercentCase{8, 1, 1250},
                      PercentCase{7, 1, 1429}, PercentCase{41, 1, 244}, PercentCase{5, 0, 0},
                      PercentCase{1, 1, 10000},
                      PercentCase{0, 5, 0}, PercentCase{300000, 100000, 3333},
                      PercentCase{100000, 50000, 5000},
                      PercentCase{33333, 21474, 6443},    // at the first limit: scaled a step less
                      PercentCase{INT32_MAX, INT32_MAX, 10000},
                      PercentCase{1, INT32_MAX, 0},       // total too small once scaled
                      PercentCase{INT32_MAX, 1, 0},
                      PercentCase{8, -1, 1250}));

// Gives the quiz a fresh answer list without loading a file. The old list goes first, so a quiz
// that already has answers can be passed. The caller ends with KillAnswer.
void SetAnswers(Quiz& q, const std::vector<std::string>& answers) {
    KillAnswer(q);
    q.AnswerList = ListCreate();
    for (const std::string& a : answers) {
        // Each item is a block of its own, so the list stays good after the vector, often a
        // temporary, is gone. The size is cut to 16 bits, so an answer must be shorter than 65535
        // characters to leave room for the ending zero.
        auto* copy = static_cast<char*>(WnMalloc(uint16_t(a.size() + 1)));
        std::memcpy(copy, a.c_str(), a.size() + 1);
        ListAppend(q.AnswerList, copy);
    }
}

// Shared by the fmtresp and strtsp suites; normal is the text expected after the call.
struct FormCase {
    const char* typed;
    std::string normal;
};

class NormalForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(NormalForm, DropsOuterBlanksAndFoldsInnerRuns) {
    pc_start_script(Script{});
    std::string typed = GetParam().typed;
    // The buffer holds the text and its ending zero and nothing more, so fmtresp, which works in
    // place, has to manage without spare room. A sanitizer can then see a write past the end.
    std::vector<char> s(typed.begin(), typed.end());
    s.push_back(0);
    fmtresp(s.data());
    EXPECT_EQ(std::string(s.data()), GetParam().normal);
}

// Tab, vertical tab, carriage return and line feed count as blanks too, and a mixed inner run such
// as blank, tab, vertical tab, blank becomes one space. Letter case is left alone here; ignoring
// it is up to chkans.
INSTANTIATE_TEST_SUITE_P(
    TypedAnswers, NormalForm,
    ::testing::Values(FormCase{"  Paris  ", "Paris"}, FormCase{"new   york", "new york"},
                      FormCase{"\tNew \t\v York\r\n", "New York"}, FormCase{"   ", ""},
                      FormCase{"", ""}, FormCase{"a b", "a b"}));

// strtsp drops white space at the end only, down to nothing.
class TrailingSpace : public ::testing::TestWithParam<FormCase> {};

TEST_P(TrailingSpace, IsDroppedAndLeadingSpaceKept) {
    // strtsp shortens the text in place, which leaves the std::string's own size unchanged. The
    // result is therefore read as a C string through the returned pointer.
    std::string text = GetParam().typed;
    EXPECT_EQ(std::string(strtsp(text.data())), GetParam().normal);
}

INSTANTIATE_TEST_SUITE_P(Lines, TrailingSpace,
                         ::testing::Values(FormCase{" ", ""}, FormCase{"\t\r\n", ""}, FormCase{"a \t\r\n", "a"},
                                           FormCase{"  a b  ", "  a b"}, FormCase{"a", "a"}, FormCase{"", ""}));

// The limit counts characters of the normal form, not typed ones: 100 a's and one space leave 191
// - 100 = 91 places for b's. Cutting the raw text at 192 first would keep 2 + 100 + 5 + 85
// characters, and so just 85 b's.
TEST(NormalForm, KeepsAtMost192Characters) {
    pc_start_script(Script{});
    std::string typed = "  " + std::string(100, 'a') + "     " + std::string(150, 'b');
    std::vector<char> s(typed.begin(), typed.end());
    s.push_back(0);
    fmtresp(s.data());
    EXPECT_EQ(std::string(s.data()), std::string(100, 'a') + " " + std::string(91, 'b'));
}

// A text longer than one allocation can copy is left as it is.
TEST(NormalForm, TextBeyondOneAllocationIsLeftAsItIs) {
    pc_start_script(Script{});
    for (size_t n : {size_t(0xFFFE), size_t(0xFFFF)}) {
        const std::string typed = " " + std::string(n - 1, 'a');
        std::vector<char> s(typed.begin(), typed.end());
        s.push_back(0);
        fmtresp(s.data());
        EXPECT_EQ(std::string(s.data()), n < 0xFFFF ? std::string(LINE_CHARS, 'a') : typed) << n;
    }
}

// The typed text is given as the user would enter it, before fmtresp; correct is what chkans
// returns for it.
struct JudgeCase {
    std::vector<std::string> accepted;
    const char* typed;
    int16_t correct;
};

class Accepts : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(Accepts, MatchesAnyAnswerLineIgnoringCase) {
    pc_start_script(Script{});
    const JudgeCase& c = GetParam();
    Quiz q;
    SetAnswers(q, c.accepted);
    std::strcpy(q.Response, c.typed);
    // chkans compares what stands in Response, so the blanks must be folded first: "new   york"
    // matches the line "New York" as "new york".
    fmtresp(q.Response);
    EXPECT_EQ(chkans(q), c.correct) << c.typed;
    // KillAnswer must also clear the pointer, so that later code sees a quiz without a list and
    // not a freed one.
    KillAnswer(q);
    EXPECT_EQ(q.AnswerList, nullptr);
}

// Inner blanks and punctuation count, so "NewYork" and "Paris." are wrong. Literals such as "\x81"
// "ber" are split because a hex escape takes in every hex digit after it, and the b and e would
// become part of the number.
INSTANTIATE_TEST_SUITE_P(
    AcceptedAnswers, Accepts,
    ::testing::Values(JudgeCase{{"Paris"}, "  paris  ", 1}, JudgeCase{{"New York"}, "new   york", 1},
                      JudgeCase{{"New York"}, "NewYork", 0}, JudgeCase{{"4", "four"}, "4", 1},
                      JudgeCase{{"4", "four"}, "FOUR", 1}, JudgeCase{{"4", "four"}, "5", 0},
                      JudgeCase{{"Paris"}, "Paris.", 0},
                      // code page 437's letter pairs fold like A to Z (0x82 e-acute,
                      // 0x90 E-acute, 0x81 u-umlaut, 0x9A U-umlaut, ...)
                      JudgeCase{{"le caf\x82"}, "LE CAF\x90", 1}, JudgeCase{{"\x90t\x90"}, "\x82T\x82", 1},
                      JudgeCase{{"\x81" "ber"}, "\x9a" "BER", 1},
                      JudgeCase{{"\x87\x84\x86\x91\x94\xA4"}, "\x80\x8E\x8F\x92\x99\xA5", 1},
                      // accents still count: e-acute is not e, a-grave not A
                      JudgeCase{{"caf\x82"}, "CAFE", 0}, JudgeCase{{"\x85"}, "A", 0},
                      JudgeCase{{"\x85"}, "\xA0", 0}));

// Without a list no answer can be right: chkans returns 0 for a response that is not empty and
// must not follow the null pointer.
TEST(Accepts, NothingWithoutAnAnswerList) {
    Quiz q;
    std::strcpy(q.Response, "x");
    EXPECT_EQ(chkans(q), 0);
}

// A loaded one-question database, its question asked; weight 3 of 3.
void AskOne(Quiz& q, int16_t no_answer_display) {
    UnitQuiz quiz;
    quiz.no_answer_display = no_answer_display;
    // As the only question it carries the whole weight of the database and is worth 100.00 points,
    // the figure the answer field test looks for on the screen.
    quiz.questions = {{{"Capital of France?"}, {"Paris", "paris, france"}, 3}};
    WriteBytes("QUIZ.LXD", QuizBytes(quiz));
    std::strcpy(q.lxfp_name, "QUIZ.LXD");
    // The window has to be open before ask, which draws the question into it.
    OpenMainWindow(q);
    // A failed ASSERT leaves this helper but not the test that called it, which runs on with
    // whatever state was reached. The macro also needs the helper to return void.
    ASSERT_EQ(load_database(q), 1);
    ASSERT_EQ(ask(q, 0), 1);
}

class Weight : public UnitTest {};

TEST_F(Weight, NoSuchQuestionHasNone) {
    pc_start_script(Script{});
    AskOne(q, 0);
    EXPECT_EQ(GetWeight(q, 0), 3);
    // With one question the valid number is 0, so -1 and 1 are its nearest neighbours outside.
    // They must give weight 0 and not a value read from beyond the index.
    for (int16_t n : {-1, 1, 4670}) EXPECT_EQ(GetWeight(q, n), 0) << n;
}

// ended_by is the key respond returns. A null response means that the text left in q.Response is
// not compared, as for the keys that leave the field without an answer.
struct RespondCase {
    const char* name;
    std::vector<int> keys;
    int16_t ended_by;
    const char* response;
};

// UnitTest is already a GoogleTest fixture, so the parameter is added through WithParamInterface;
// TestWithParam would bring in a second Test base.
class AnswerField : public UnitTest, public ::testing::WithParamInterface<RespondCase> {};
void PrintTo(const RespondCase& c, std::ostream* os) {
    *os << c.name;
}

TEST_P(AnswerField, EndsOnEnterWithAnAnswerOrOnAKeyForTheMenu) {
    const RespondCase& c = GetParam();
    Script script;
    // The check stands ahead of the keys and so sees the field before anything is typed. The label
    // fills columns 1 to 14, the field in reverse video (0x70) columns 15 to 64, and the points
    // start at column 65 in the normal attribute 7.
    script.Check([] {
        Snapshot s = pc_snapshot();
        EXPECT_EQ(s.At(18, 1, 14), " Your answer? ");
        EXPECT_EQ(s.At(18, 65, 14), "100.00 points ");
        EXPECT_EQ(s.attrs[18][15], 0x70);
        EXPECT_EQ(s.attrs[18][64], 0x70);
        EXPECT_EQ(s.attrs[18][65], 7);
        EXPECT_TRUE(s.cursor_visible);
    });
    for (int k : c.keys) script.Key(k);
    pc_start_script(script);
    AskOne(q, 0);
    EXPECT_EQ(respond(q), c.ended_by);
    if (c.response) {
        EXPECT_STREQ(q.Response, c.response);
    }
    // respond has to take its label off the screen again, whichever key ended it.
    EXPECT_EQ(pc_snapshot().At(18, 1, 14), std::string(14, ' '));
}

// Turns text into one key code per character and adds the special keys after it. Keep the text to
// plain ASCII: where char is signed, higher codes would become negative numbers.
std::vector<int> Typed(const std::string& s, std::vector<int> after) {
    std::vector<int> keys(s.begin(), s.end());
    keys.insert(keys.end(), after.begin(), after.end());
    return keys;
}

// An Enter on an empty field does not end respond, so the first case goes on to type Paris and
// needs a second Enter. Three blanks have an empty normal form and are treated alike. The slash,
// Esc and F2 end the field at once, with or without text in it.
INSTANTIATE_TEST_SUITE_P(
    AnswerKeys, AnswerField,
    ::testing::Values(
        RespondCase{"EmptyEnterIsNoAnswer", Typed("", {K_ENTER, 'P', 'a', 'r', 'i', 's', K_ENTER}), K_ENTER,
                    "Paris"},
        RespondCase{"AnswerInNormalForm", Typed("  new   york ", {K_ENTER}), K_ENTER, "new york"},
        RespondCase{"BlanksOnlyAreNoAnswer", Typed("   ", {K_ENTER, 'x', K_ENTER}), K_ENTER, "x"},
        RespondCase{"SlashOpensTheMenu", Typed("Par/", {}), '/', nullptr},
        RespondCase{"EscSkips", Typed("Par", {K_ESC}), K_ESC, nullptr},
        RespondCase{"FunctionKeyEnds", Typed("", {K_F2}), K_F2, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Without its window the prompt takes no answer and gives no key.
class AnswerPrompt : public UnitTest {};

TEST_F(AnswerPrompt, WithoutItsWindowGivesNoKeyAndKeepsTheAnswer) {
    StartWithoutMemory();
    std::strcpy(q.Response, "Paris");
    EXPECT_EQ(respond(q), 0);
    EXPECT_STREQ(q.Response, "Paris");
}

// The first four values after the name set up the case and say whether the answer box must appear;
// the rest is the state expected after judge. A nonzero no_answer_display keeps the box away.
struct JudgeStep {
    const char* name;
    const char* typed;
    int16_t no_answer_display, time_out;
    bool box;
    int16_t correct, answered, seq_after;
    int32_t points;
};

class Judging : public UnitTest, public ::testing::WithParamInterface<JudgeStep> {};
void PrintTo(const JudgeStep& c, std::ostream* os) {
    *os << c.name;
}

TEST_P(Judging, ScoresMarksAndMovesOn) {
    const JudgeStep& c = GetParam();
    Script script;
    // Just the case that expects the box gets a check and a key to close it; the others must
    // finish without a key.
    if (c.box)
        script.Check([] { EXPECT_TRUE(OnScreen("Incorrect. The correct answer is")); }).Key(K_ENTER);
    pc_start_script(script);
    AskOne(q, c.no_answer_display);
    // The text goes straight into Response, past respond and fmtresp, so the cases must already be
    // in normal form.
    std::strcpy(q.Response, c.typed);
    // This has to follow AskOne, because load_database sets TimeOut back to 0.
    q.TimeOut = c.time_out;
    judge(q);
    EXPECT_EQ(SetGet(q.Correct, 0), c.correct);
    EXPECT_EQ(SetGet(q.Answered, 0), c.answered);
    EXPECT_EQ(q.SeqNo, c.seq_after);
    EXPECT_EQ(q.CurWeight, c.points);
}

// A right answer earns the question's weight of 3, a wrong one 0, and both mark it answered and
// move SeqNo from 0 to 1. After the time limit even a right answer changes nothing: not answered,
// no points, SeqNo still 0.
INSTANTIATE_TEST_SUITE_P(
    JudgedAnswers, Judging,
    ::testing::Values(JudgeStep{"Right", "paris", 0, 0, false, 1, 1, 1, 3},
                      JudgeStep{"RightBySecondLine", "PARIS, FRANCE", 0, 0, false, 1, 1, 1, 3},
                      JudgeStep{"WrongShowsTheAnswer", "London", 0, 0, true, 0, 1, 1, 0},
                      JudgeStep{"WrongWithoutDisplay", "London", 1, 0, false, 0, 1, 1, 0},
                      JudgeStep{"AfterTheTimeLimit", "paris", 0, 1, false, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The space inside is right - left - 1 columns. Lengths 1 and 34 share a box with 36 inside, 35
// gets 37, and from 76 on the box takes the full 80 columns with 78 inside.
struct BoxCase {
    int length;
    int left, right;   // border columns on the screen
};

class AnswerBox : public ::testing::TestWithParam<BoxCase> {};
void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.length << " characters";
}

TEST_P(AnswerBox, StaysOnTheScreenAndGivesItBack) {
    const BoxCase& c = GetParam();
    std::string answer;
    // The letters run through the alphabet, so a text that is shifted or cut in the wrong place
    // does not match by chance.
    for (int i = 0; i < c.length; i++) answer += char('A' + i % 26);
    const int width = c.right - c.left - 1;
    pc_start_script(Script{}
                        .Check([&] {
                            Snapshot s = pc_snapshot();
                            EXPECT_EQ(s.At(15, c.left, 1), "\u2554");
                            EXPECT_EQ(s.At(15, c.right, 1), "\u2557");
                            EXPECT_EQ(s.At(19, c.left, 1), "\u255a");
                            EXPECT_EQ(s.At(19, c.right, 1), "\u255d");
                            EXPECT_TRUE(OnScreen(" Incorrect. The correct answer is "));
                            // An answer wider than the box is cut at the right, so 192 characters
                            // show as the first 78. A shorter one is centred with the odd column
                            // left over on the right: length 1 stands at 22 + 1 + 35 / 2 = column
                            // 40.
                            std::string shown = answer.substr(0, size_t(width));
                            int at = c.left + 1 + (width - int(shown.size())) / 2;
                            EXPECT_EQ(s.At(16, at, int(shown.size())), shown);
                            EXPECT_EQ(s.attrs[16][at], 15);
                            EXPECT_EQ(s.At(18, c.left + 1 + (width - 27) / 2, 27),
                                      " Press any key to continue ");
                            EXPECT_EQ(s.attrs[18][c.left + 1 + (width - 27) / 2], 0x70);
                            EXPECT_FALSE(s.cursor_visible);
                        })
                        .Key(K_F1));
    Quiz q;
    // The box shows the first accepted answer; the second line is there so that the list holds
    // more than one.
    SetAnswers(q, {answer, "second"});
    WnBoxset(WnGetBoxset(1));
    // The cursor is put at an unusual place, so that the checks after ShowAnswer can tell a
    // restored position from a default one.
    v_locate(0, 7, 9);
    ShowAnswer(q);
    Snapshot s = pc_snapshot();
    EXPECT_EQ(s.At(15, 0, 80), std::string(80, ' '));
    EXPECT_EQ(s.cursor_row, 7);
    EXPECT_EQ(s.cursor_col, 9);
    EXPECT_EQ(WnGetBoxset(0), WnBoxSingle);
    KillAnswer(q);
}

// The lengths lie on both sides of each change: 34 and 35, where the box starts to grow, and 75
// and 76, where it reaches the left edge of the screen.
INSTANTIATE_TEST_SUITE_P(AnswerLengths, AnswerBox,
                         ::testing::Values(BoxCase{1, 22, 59}, BoxCase{34, 22, 59},
                                           BoxCase{35, 21, 59}, BoxCase{75, 1, 79},
                                           BoxCase{76, 0, 79}, BoxCase{192, 0, 79}));

}  // namespace
