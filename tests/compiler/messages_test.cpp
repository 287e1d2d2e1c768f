// Every message about a definition file: its text, its line number, exit code
// 1, and no database or temporary file left behind.
#include <string>

#include "compile_fixture.h"

namespace {

// Each copy ends in a newline, so Lines(17, "q") is seventeen lines of source, and a count of 0
// gives an empty string.
std::string Lines(int n, const std::string& line) {
    std::string out;
    for (int i = 0; i < n; i++) out += line + "\n";
    return out;
}

}  // namespace

TEST_F(Compile, EachErrorNamesTheFileAndTheLine) {
    std::string p = "File QUIZ.DEF : Line ";
    struct {
        std::string def;
        std::string err;
    } cases[] = {
        {"Q=\nq\nQ=\nq\nA=\na\n", p + "3 : Answer omitted\n"},
        {"Q=\nq\nA=\na\nQ=\nq\n\n", p + "7 : Answer omitted\n"},
        {"Q=\nq\nA=\n\n\n", p + "5 : Answer omitted\n"},
        {"A=\na\n", p + "1 : Question omitted\n"},
        {"Q=\nq\nA=\na\nA=\nb\n", p + "5 : Question omitted\n"},
        {"M=", p + "1 : Macro name missing\n"},
        {"M=\n   \t\nbody\n", p + "2 : Macro name missing\n"},
        {"x\nW=\n", p + "2 : Weight definition missing\n"},
        {"W=\n0\n", p + "2 : Invalid weight\n"},
        {"W=\n-5\n", p + "2 : Invalid weight\n"},
        {"W=\nabc\n", p + "2 : Invalid weight\n"},
        {"W=\n40000\n", p + "2 : Invalid weight\n"},
        {"W=\n65537\n", p + "2 : Invalid weight\n"},
        {"W=\n327670\n", p + "2 : Invalid weight\n"},
        {"W=\n99999999999\n", p + "2 : Invalid weight\n"},
        {"N=\n", p + "1 : Title missing\n"},
        {"N=\n  \n", p + "2 : Title missing\n"},
        {"T=\n", p + "1 : Time limit definition missing\n"},
        {"T=\n90\n", p + "2 : Invalid time limit\n"},
        {"S=\nR=\n", p + "2 : Mode lock already set\n"},
        {"R=\nR=\n", p + "2 : Mode lock already set\n"},
        {"F=\n", p + "1 : Filename missing\n"},
        {"F=\n\n", p + "2 : Filename missing\n"},
        {"F=\n" + std::string(65, 'f') + "\n", p + "2 : Illegal filename\n"},
        {"Q=\n" + std::string(77, 'x') + "\n", p + "2 : Question line exceeds 76 characters\n"},
        {"Q=\n" + std::string(72, 'x') + "\tx\n", p + "2 : Question line exceeds 76 characters\n"},
        {"M=\nX\n" + std::string(74, 'm') + "\n\nQ=\nabc X\n",
         p + "6 : Question line exceeds 76 characters\n"},
        {"M=\nX\n" + std::string(74, 'm') + "\n\nQ=\nX\nabc X\n",
         p + "7 : Question line exceeds 76 characters\n"},
        {"\nQ=\n" + Lines(17, "q"), p + "2 : Question exceeds 16 lines\n"},
        {"Q=\n" + Lines(16, "q") + "\nA=\na\n", p + "1 : Question exceeds 16 lines\n"},
        {"M=\nM8\n" + Lines(8, "m") + "\nQ=\nq\nM8\nM8\n", p + "12 : Question exceeds 16 lines\n"},
        {"M=\nLONG\nm\nm\n" + std::string(77, 'm') + "\n\nQ=\n" + Lines(15, "q") + "LONG\n",
         p + "23 : Question line exceeds 76 characters\n"},
        {"Q=\nq\nA=\n" + std::string(77, 'a') + "\n", p + "4 : Answer line exceeds 76 characters\n"},
        {"M=\nSELF\nSELF\n\nQ=\nSELF\n", p + "6 : Macro SELF uses itself\n"},
        {"M=\nCAPITAL\nWhat is the capital of\n\nQ=\ncapital\n", p + "6 : Macro CAPITAL uses itself\n"},
        {"M=\nPING\nx PONG\n\nM=\nPONG\nping\n\nQ=\nq\nA=\nPing\n", p + "12 : Macro PING uses itself\n"},
        {"M=\nA\nB\n\nM=\nB\nC\n\nM=\nC\nD\n\nM=\nD\nE\n\nM=\nE\nF\n\nM=\nF\nG\n\n"
         "M=\nG\nH\n\nM=\nH\nI\n\nM=\nI\nJ\n\nM=\nJ\nK\n\nM=\nK\nL\n\nM=\nL\nM\n\n"
         "M=\nM\nN\n\nM=\nN\nO\n\nM=\nO\nP\n\nM=\nP\nQ\n\nM=\nQ\nR\n\nQ=\nA\n",
         p + "70 : Macros nested more than 16 deep\n"},
        // Ten empty macros per level, seven levels deep: ten million names.
        {"M=\nE\n\n" + [] {
             std::string d, prev = "E";
             for (int level = 1; level <= 7; level++) {
                 std::string name = "L" + std::to_string(level);
                 d += "M=\n" + name + "\n";
                 for (int i = 0; i < 10; i++) d += prev + " ";
                 d += "\n\n";
                 prev = name;
             }
             return d;
         }() + "Q=\nq\nA=\nL7\n",
         p + "35 : Macros expanded more than 32767 times\n"},
        {"M=\nB\n" + Lines(200, "x") + "\nM=\nC\n" + Lines(200, "B") + "\nQ=\nq\nA=\nC\n",
         p + "410 : Answer exceeds 32767 lines\n"},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.def.substr(0, 60));
        RunResult r = Run(k.def);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, k.err);
        EXPECT_EQ(Files(), std::set<std::string>{"QUIZ.DEF"});
    }
}

// Macros that fan out are stopped once the text would pass its budget,
// long before the format's 32-bit offsets would.
TEST_F(Compile, MacrosThatExpandTooFarAreStopped) {
    std::string def = "M=\nB\n" + Lines(200, std::string(76, 'x')) + "\nM=\nC\n" + Lines(150, "B") + "\n";
    for (int i = 0; i < 40; i++) def += "Q=\nq\nA=\nC\n";
    RunResult r = Run(def);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "File QUIZ.DEF : Line 476 : Macros expand beyond 64 MB of text\n");
    EXPECT_EQ(Files(), std::set<std::string>{"QUIZ.DEF"});
}

// One source line may expand as many macro names as the limit says, and
// not one more: here a macro and the empty ones its line names.
TEST_F(Compile, TheExpansionCountStopsJustPastItsLimit) {
    for (int names : {32766, 32767}) {
        std::string line;
        for (int i = 0; i < names; i++) line += "E ";
        RunResult r = Run("M=\nE\n\nM=\nX\n" + line + "\n\nQ=\nX\nA=\na\n");
        // The added 1 is X itself: 32766 names make 32767 expansions and pass, 32767 names make
        // 32768 and fail.
        if (names + 1 <= MACRO_EXPANSIONS) {
            EXPECT_EQ(r.code, 0) << r.err;
            // All the names expand to nothing, so the question is left with no lines, and that
            // still compiles.
            EXPECT_EQ(Load("QUIZ.LXD").questions[0].entry.QuestionLines, 0);
        } else {
            EXPECT_EQ(r.err, "File QUIZ.DEF : Line 9 : Macros expanded more than 32767 times\n");
        }
    }
}

// Each warning names its line, and the database is written all the same;
// the report counts them.
TEST_F(Compile, WarningsForWhatNoStudentCanSeeOrAnswer) {
    std::string p = "File QUIZ.DEF : Line ";
    std::string a50(50, 'a'), a51(51, 'a');
    struct {
        std::string def, err;
    } cases[] = {
        {"Q=\n" + Lines(14, "q") + "A=\na\n", p + "1 : Warning: Question of 14 lines: the quiz shows the first 13\n"},
        {"Q=\n" + Lines(13, "q") + "\n\nA=\na\n", ""},
        {"Q=\nq\nA=\n" + a51 + "\n", p + "4 : Warning: Answer of 51 characters: the answer field takes 50\n"},
        {"Q=\nq\nA=\n" + a50 + "\n", ""},
        {"M=\nLONG\n" + a51 + "\n\nQ=\nq\nA=\nshort\nLONG\n",
         p + "9 : Warning: Answer of 51 characters: the answer field takes 50\n"},
        {"Q=\nand/or?\nA=\nand/or\n",
         p + "4 : Warning: Answer holds '/', the menu key, which the answer field cannot take\n"},
        {"M=\nOR\nand/or\n\nM=\nLONG\n" + a51 + "\n\nQ=\nOR\nA=\nOR\nLONG\nQ=\nq\nA=\nx OR\nLONG\n",
         p + "12 : Warning: Answer holds '/', the menu key, which the answer field cannot take\n" + p +
             "13 : Warning: Answer of 51 characters: the answer field takes 50\n" + p +
             "17 : Warning: Answer holds '/', the menu key, which the answer field cannot take\n" + p +
             "18 : Warning: Answer of 51 characters: the answer field takes 50\n"},
        {"M=\nX\nbody\n\nQ=\nq\nA=\nX\nor/ X\n",
         p + "9 : Warning: Answer holds '/', the menu key, which the answer field cannot take\n"},
        {"", p + "0 : Warning: No questions: the quiz cannot load the database\n"},
        {"N=\nEmpty\n", p + "2 : Warning: No questions: the quiz cannot load the database\n"},
        {"Comment\nq=\nQ=\nq\nA=\na\n  a=\n",
         p + "2 : Warning: q= is no keyword: keywords are written in upper case\n" + p +
             "7 : Warning: a= is no keyword: keywords are written in upper case\n"},
        {"Q=\nx\nq=\nA=\na\nM=\nMAC\nw=\n", ""},
        {"Q=\nq\nA=\na\n\n=\n", ""},
        {"aq=\nQ=\nq\nA=\na\n", ""},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.def.substr(0, 60));
        RunResult r = Run(k.def);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.err, k.err);
        EXPECT_TRUE(Files().count("QUIZ.LXD"));
        size_t n = 0;
        for (size_t at = 0; (at = k.err.find('\n', at)) != std::string::npos; at++) n++;
        std::string tail = n ? std::to_string(n) + " Warnings\n" : "";
        EXPECT_EQ(r.out.substr(r.out.rfind(" Questions\n") + 11), tail);
    }
}

TEST_F(Compile, LimitsThemselvesAreAccepted) {
    // Each value is the largest accepted. A= follows the sixteenth line directly, since a blank
    // line between would count as a seventeenth. The tab after 70 characters moves to column 72,
    // and ABCD fills up to 76. The time is 9 * 3600 + 6 * 60 + 7 = 32767 seconds.
    RunResult r = Run("Q=\n" + Lines(16, "q") + "A=\na\nQ=\n" + std::string(70, 'x') + "\tABCD\nA=\na\n" +
                      "W=\n32767\nT=\n9:06:07\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "File QUIZ.DEF : Line 1 : Warning: Question of 16 lines: the quiz shows the first 13\n");
    Database db = Load("QUIZ.LXD");
    ASSERT_EQ(db.questions.size(), 2u);
    EXPECT_EQ(db.questions[0].entry.QuestionLines, 16);
    EXPECT_EQ(db.questions[1].text[0].size(), 76u);   // the tab stops at the last column
    EXPECT_EQ(db.header.TimeLimit, 32767);
}

TEST_F(Compile, AFailedRunLeavesTheEarlierDatabaseAlone) {
    // The old content need not be a valid database, as the test only compares its bytes before and
    // after.
    Write("QUIZ.LXD", "earlier");
    RunResult r = Run("Q=\nq\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "File QUIZ.DEF : Line 2 : Answer omitted\n");
    // An exact match, so a failed run prints its banner and no report of questions.
    EXPECT_EQ(r.out, "\nLexora Database Compiler V3.1\n\n");
    EXPECT_EQ(Bytes("QUIZ.LXD"), "earlier");
    EXPECT_EQ(Files(), (std::set<std::string>{"QUIZ.DEF", "QUIZ.LXD"}));
}
