// The compiler's limits met exactly: what stands at a limit is taken, and
// one more is refused with its message.
#include <filesystem>
#include <string>

#include "compile_fixture.h"
#include "compiler/lxcmacro.h"

// An answer may come to 32767 lines, however many of them a macro gives,
// and the text after a macro still counts as a line of its own.
TEST_F(Compile, AnAnswerOfThe16BitCountOfLines) {
    const std::string p = "File QUIZ.DEF : Line ";
    struct {
        int body;
        const char* line;
        std::string err;
    } cases[] = {
        {32767, "BIG", ""},
        {32768, "BIG", p + "32775 : Answer exceeds 32767 lines\n"},
        {32767, "BIG tail", p + "32774 : Answer exceeds 32767 lines\n"},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.body);
        std::string body;
        for (int i = 0; i < k.body; i++) body += "x\n";
        RunResult r = Run("M=\nBIG\n" + body + "\nQ=\nq\nA=\n" + k.line + "\n");
        EXPECT_EQ(r.err, k.err);
        EXPECT_EQ(r.code, k.err.empty() ? 0 : 1);
        if (k.err.empty()) {
            EXPECT_EQ(Load("QUIZ.LXD").questions[0].entry.AnswerLines, 32767);
        }
    }
}

// Macros nested as deep as the limit expand; the text one level deeper is
// the one refused (the messages' test).
TEST_F(Compile, MacrosNestedToTheLimit) {
    std::string def;
    for (int level = 0; level < 16; level++)
        def += "M=\nN" + std::to_string(level) + "\nN" + std::to_string(level + 1) + "\n\n";
    RunResult r = Run(def + "Q=\nN0\nA=\na\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Load("QUIZ.LXD").questions[0].text, std::vector<std::string>{"N16"});
}

// Each of hundreds of macros is found by its name, whichever of the
// index's sizes it was filed under: 256 of them fill an index of 256
// names exactly.
TEST_F(Compile, EveryOneOfHundredsOfMacrosIsFound) {
    std::string def, answers;
    std::vector<std::string> bodies;
    for (int i = 0; i < 256; i++) {
        std::string n = std::to_string(i);
        def += "M=\nM" + n + "\nbody" + n + "\n\n";
        answers += "m" + n + "\n";
        bodies.push_back("body" + n);
    }
    RunResult r = Run(def + "Q=\nq\nA=\n" + answers);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Load("QUIZ.LXD").questions[0].answers, bodies);
}

// Two names of one hash, the later one first in its bucket and the first
// of their bytes that differ one apart, are told apart by their letters.
TEST_F(Compile, NamesOfOneHashAreToldApart) {
    const std::string earlier = "AAABABABBBBABBABAAAA", later = "ABBAABABBABBBABAAAAA";
    RunResult r = Run("M=\n" + earlier + "\nearlier body\n\nM=\n" + later + "\nlater body\n\nQ=\n" + earlier + " " +
                      later + "\nA=\na\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Load("QUIZ.LXD").questions[0].text, (std::vector<std::string>{"earlier body", "later body"}));
}

// The text may fill its budget to the byte: 64 answers of 2^20 bytes each.
TEST_F(Compile, TheTextFillsItsBudgetExactly) {
    std::string def = "M=\nB\n";
    for (int i = 0; i < 256; i++) def += std::string(63, 'x') + "\n";
    def += "\nM=\nC\n";
    for (int i = 0; i < 64; i++) def += "B\n";
    def += "\n";
    std::string questions;
    for (int i = 0; i < 64; i++) questions += "Q=\nA=\nC\n";
    RunResult r = Run(def + questions);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(std::filesystem::file_size("QUIZ.LXD"), 2u + DBHEADER_BYTES + 64u * INDEXENTRY_BYTES + (64u << 20));
    r = Run(def + questions + "Q=\nA=\nx\n");
    EXPECT_EQ(r.err, "File QUIZ.DEF : Line 521 : Macros expand beyond 64 MB of text\n");
}

// A macro's line is kept whole up to the most one copy may take, 64 KB with
// its NUL; a line longer still is refused as memory the run cannot have.
// One of 0xFFF7 bytes fills a block of its own to the last byte.
TEST_F(Compile, AMacroLineOfTheLongestCopy) {
    for (size_t length : {size_t(0xFFF7), size_t(0xFFFE), size_t(0xFFFF)}) {
        SCOPED_TRACE(length);
        RunResult r = Run("M=\nLONG\n" + std::string(length, 'x') + "\n\nQ=\nq\nA=\na\n");
        EXPECT_EQ(r.err, length < 0xFFFF ? "" : "File QUIZ.DEF : Line 3 : Insufficient memory\n");
    }
}

// The text is written and copied in pieces. Empty answer lines that run
// past the end of the first piece are dropped, though written already,
// and the text after them, one byte longer than the piece, ends up in the
// database whole.
TEST_F(Compile, TextAcrossAWholePieceIsWrittenAndCopied) {
    constexpr size_t kAnswers = TEMP_PIECE - 3 - 2;   // the first piece less "q\n" and 3 empty lines
    constexpr size_t kLines = kAnswers / 41, kLast = kAnswers % 41;
    static_assert(kLast >= 2, "the last answer line has a character");
    std::string def = "Q=\nq\nA=\n";
    for (size_t i = 0; i < kLines; i++) def += std::string(39, 'a') + char('0' + i % 10) + "\n";
    def += std::string(kLast - 1, 'z') + "\n\n\n\n\n\nQ=\nr\nA=\nb\n";
    RunResult r = Run(def);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(std::filesystem::file_size("QUIZ.LXD"), 2u + DBHEADER_BYTES + 2 * INDEXENTRY_BYTES + TEMP_PIECE + 1);
    Database db = Load("QUIZ.LXD");
    ASSERT_EQ(db.questions.size(), 2u);
    const std::vector<std::string>& answers = db.questions[0].answers;
    ASSERT_EQ(answers.size(), kLines + 1);
    EXPECT_EQ(answers[kLines - 1], std::string(39, 'a') + char('0' + (kLines - 1) % 10));
    EXPECT_EQ(answers.back(), std::string(kLast - 1, 'z'));
    EXPECT_EQ(db.questions[1].text, std::vector<std::string>{"r"});
    EXPECT_EQ(db.questions[1].answers, std::vector<std::string>{"b"});
}
