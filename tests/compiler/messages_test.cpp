// Every message about a definition file: its text, its line number, exit code
// 0, and no database or temporary file left behind.
#include <string>

#include "compile_fixture.h"

namespace {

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
        {"\nQ=\n" + Lines(17, "q"), p + "2 : Question exceeds 16 lines\n"},
        {"Q=\n" + Lines(16, "q") + "\nA=\na\n", p + "1 : Question exceeds 16 lines\n"},
        {"M=\nM8\n" + Lines(8, "m") + "\nQ=\nq\nM8\nM8\n", p + "12 : Question exceeds 16 lines\n"},
        {"M=\nLONG\nm\nm\n" + std::string(77, 'm') + "\n\nQ=\n" + Lines(15, "q") + "LONG\n",
         p + "23 : Question line exceeds 76 characters\n"},
        {"Q=\nq\nA=\n" + std::string(77, 'a') + "\n", p + "4 : Answer line exceeds 76 characters\n"},
        {"M=\nSELF\nSELF\n\nQ=\nSELF\n", p + "6 : Macros nested more than 16 deep\n"},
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
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.err, k.err);
        EXPECT_EQ(Files(), std::set<std::string>{"QUIZ.DEF"});
    }
}

TEST_F(Compile, LimitsThemselvesAreAccepted) {
    RunResult r = Run("Q=\n" + Lines(16, "q") + "A=\na\nQ=\n" + std::string(70, 'x') + "\tABCD\nA=\na\n" +
                      "W=\n32767\nT=\n9:06:07\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    Database db = Load("QUIZ.LXD");
    ASSERT_EQ(db.questions.size(), 2u);
    EXPECT_EQ(db.questions[0].entry.QuestionLines, 16);
    EXPECT_EQ(db.questions[1].text[0].size(), 76u);   // the tab stops at the last column
    EXPECT_EQ(db.header.TimeLimit, 32767);
}

TEST_F(Compile, AFailedRunLeavesTheEarlierDatabaseAlone) {
    Write("QUIZ.LXD", "earlier");
    RunResult r = Run("Q=\nq\n");
    EXPECT_EQ(r.err, "File QUIZ.DEF : Line 2 : Answer omitted\n");
    EXPECT_EQ(r.out, "\nLexora Database Compiler V3.1\n\n");
    EXPECT_EQ(Bytes("QUIZ.LXD"), "earlier");
    EXPECT_EQ(Files(), (std::set<std::string>{"QUIZ.DEF", "QUIZ.LXD"}));
}
