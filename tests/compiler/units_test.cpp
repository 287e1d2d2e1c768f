// The small readers of the definition language: time limits, answer
// normalisation, keyword lines, leading white space, extensions and lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compiler/lxc.h"

// Each field is added to 60 times the total so far, so "1::30" is (1 * 60 + 0) * 60 + 30 = 3630,
// and an empty field counts as 0 unless it is the last: "1:" stays 1. The result -1 means refused:
// a field over 59 or below 0, ten characters or more, or a total over 32767, which 9:06:08 passes
// by one second.
TEST(TimeLimits, FieldsOfAtMostFiftyNineInFewerThanTenCharacters) {
    struct {
        const char* text;
        int16_t seconds;
    } cases[] = {
        {"45", 45},        {"30:00", 1800},  {"1:30:00", 5400}, {"9:06:07", 32767},
        {"90", -1},        {"10:00:00", -1}, {"1:", 1},         {"1::30", 3630},
        {"", 0},           {":15", 15},      {"::", 0},         {" 2 : 05", 125},
        {"+1:-0", 60},     {"1:-1", -1},     {"59:60", -1},     {"0:0:0:0:1", 1},
        {"0:00:00:01", -1}, {"1x:2y", 62},   {"abc", 0},        {"9:06:08", -1},
        {"99999999", -1},  {"59:59", 3599},  {"0:59:0", 3540},
    };
    for (auto& k : cases) EXPECT_EQ(TimeConvert(k.text), k.seconds) << '"' << k.text << '"';
}

TEST(Answers, WordsAreJoinedBySingleBlanks) {
    struct {
        const char* text;
        const char* formatted;
    } cases[] = {
        {"Paris", "Paris"},
        {"  The   big\t\tapple  ", "The big apple"},
        {"", ""},
        {" \t \v\f", ""},
        {"a\rb", "a b"},
        {"one,  two ,three", "one, two ,three"},
        {"\x01x  \x7F\xFF", "\x01x \x7F\xFF"},   // control bytes and high bytes are letters
    };
    for (auto& k : cases) {
        char buf[64];
        std::strcpy(buf, k.text);
        FormatAnswer(buf);
        EXPECT_STREQ(buf, k.formatted) << '"' << k.text << '"';
    }
}

// Blanks and tabs on either side are ignored, but other text on the line or a lower-case letter
// makes it no keyword.
TEST(Keywords, AKeywordStandsAloneOnItsLine) {
    struct {
        const char* line;
        bool is;
    } cases[] = {
        {"Q=", true},  {"  Q=", true},   {"Q=   ", true}, {"\tQ=\t", true}, {"q=", false},
        {"Q= text", false}, {"Q==", false}, {"Q", false}, {"", false},       {"xQ=", false},
        {"A=", false},
    };
    for (auto& k : cases) EXPECT_EQ(IsKeyword(k.line, "Q="), k.is) << '"' << k.line << '"';
}

TEST(Keywords, StripLeadTellsWhatIsLeft) {
    char text[] = " \t name ";
    EXPECT_EQ(StripLead(text, 8), 5u);
    EXPECT_STREQ(text, "name ");
    char blank[] = " \t ";
    EXPECT_EQ(StripLead(blank, 3), 0u);
    EXPECT_STREQ(blank, "");
}

TEST(Names, TheExtensionStartsAtTheFirstDotOfTheLastComponent) {
    struct {
        const char* name;
        const char* ext;
        const char* result;
    } cases[] = {
        {"QUIZ", ".DEF", "QUIZ.DEF"},
        {"QUIZ.DEF", ".LXD", "QUIZ.LXD"},
        {"A.B.LXD", ".LXD", "A.LXD"},
        {"QUIZ.", ".$$$", "QUIZ.$$$"},
        {"../QUIZZES/GEO", ".LXD", "../QUIZZES/GEO.LXD"},
        {"C:\\V1.0\\QUIZ.DEF", ".LXD", "C:\\V1.0\\QUIZ.LXD"},
        {"SUB.D/X.Y", ".LXD", "SUB.D/X.LXD"},
        {"SUB.D/.Y", ".LXD", "SUB.D/.LXD"},
    };
    for (auto& k : cases) {
        char buf[64];
        std::strcpy(buf, k.name);
        EXPECT_STREQ(SetExt(buf, k.ext), k.result) << k.name;
    }
}

namespace {

// Every line the run hands out of the text, its definition.
std::vector<std::string> LinesOf(COMPILE& c, const std::string& text) {
    c.Source.Size = text.size();
    c.Source.Text.reset(new char[text.size() + 1]);
    std::memcpy(c.Source.Text.get(), text.data(), text.size());
    std::vector<std::string> lines;
    while (char* line = GetLine(c)) lines.push_back(std::string(line, c.LineLen));
    return lines;
}

}  // namespace

// Lines come out of a run's record whole, blanks at their ends dropped, tabs
// widened to the next stop of 8, each counted.
TEST(Lines, ARunHandsOutItsDefinitionLineByLine) {
    COMPILE c;
    EXPECT_EQ(LinesOf(c, "Q=  \r\n\tone\tx\n\nlast"),
              (std::vector<std::string>{"Q=", "        one     x", "", "last"}));
    EXPECT_EQ(c.LineNo, 4);
    EXPECT_EQ(GetLine(c), nullptr);
}

// The text is looked at many bytes a step: a line end or a tab is found
// at any place in a step, and the text may end at any place too.
TEST(Lines, LineEndsAndTabsAreFoundWhereverTheyStand) {
    for (size_t k = 0; k < 40; k++) {
        SCOPED_TRACE(k);
        std::string x(k, 'x');
        COMPILE c;
        std::vector<std::string> lines = LinesOf(c, x + "\ty\n" + x + "\n" + x + "\t\t" + x + "z");
        std::string stop(8 - k % 8, ' ');
        EXPECT_EQ(lines, (std::vector<std::string>{x + stop + "y", x, x + stop + "        " + x + "z"}));
    }
}

// A line without a tab is handed out where it stands in the text, never
// copied; a line with tabs is widened in the run's own room, which goes
// back with the text once pass one is done with it.
TEST(Lines, OnlyALineWithTabsIsCopiedAndTheTextIsGivenBack) {
    COMPILE c;
    const std::string text = "plain line\nwith\ttab\nlast";
    c.Source.Size = text.size();
    c.Source.Text.reset(new char[text.size() + 1]);
    std::memcpy(c.Source.Text.get(), text.data(), text.size());
    const char* start = c.Source.Text.get();
    EXPECT_EQ(GetLine(c), start);
    const char* tabbed = GetLine(c);
    EXPECT_EQ(tabbed, c.Source.Line.data());
    EXPECT_STREQ(tabbed, "with    tab");
    EXPECT_EQ(GetLine(c), start + 20);
    EXPECT_STREQ(c.LineBuf, "last");
    SourceFree(c);
    EXPECT_EQ(c.Source.Text, nullptr);
    EXPECT_EQ(c.Source.Size, 0u);
    EXPECT_EQ(c.Source.Line.capacity(), std::string().capacity());
    EXPECT_EQ(c.LineBuf, nullptr);
    EXPECT_EQ(GetLine(c), nullptr);
}
