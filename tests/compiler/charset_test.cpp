// The characters of a definition file: UTF-8 turned into code page 437, any
// other file taken byte for byte, the limits counted after the conversion,
// and the report's text shown as the quiz's screen shows it.
#include <string>
#include <vector>

#include "compile_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Small definition files are compiled through the Compile fixture, and the tests check the stored
// database, the report and the error text against exact bytes. Stored text is expected in code
// page 437, one byte a character, while messages are expected in UTF-8. Several tests use the same
// definition and database names, which the fixture resolves in its scratch directory.
const std::string kBom = "\xEF\xBB\xBF";

}  // namespace

TEST_F(Compile, UnicodeTextBecomesTheQuizsCharacterSet) {
    struct {
        const char* what;
        std::string head, text, answer;
        std::string stored_text, stored_answer;
    } cases[] = {
        {"ASCII", "", "Capital of France?", "Paris", "Capital of France?", "Paris"},
        {"code page 437 bytes", "", "\x84pfel?", "caf\x82", "\x84pfel?", "caf\x82"},
        {"UTF-8 accents", "", "\xC3\x84pfel at 25\xC2\xB0" "C?", "caf\xC3\xA9 \xC2\xBD",
         "\x8Epfel at 25\xF8" "C?", "caf\x82 \xAB"},
        {"a byte order mark is dropped", kBom, "\xC3\xBC" "ber", "Stra\xC3\x9F" "e", "\x81" "ber",
         "Stra\xE1" "e"},
        {"a byte order mark before ASCII", kBom, "plain", "x", "plain", "x"},
        // The text's seventeenth byte, where the file's second block of
        // sixteen begins.
        {"a NUL byte ends a line of plain text", "", std::string("abcdefghijklm\0tail", 18), "x", "abcdefghijklm",
         "x"},
        {"a NUL byte ends a line of UTF-8 text", "", std::string("caf\xC3\xA9\0tail", 9), "x", "caf\x82", "x"},
        {"a lone 0x80 makes the file code page 437", "", "caf\xC3\xA9", "\x80", "caf\xC3\xA9", "\x80"},
        {"invalid UTF-8 is code page 437", "", "caf\xC3\xA9 or caf\xE9", "\xE9t\xE9", "caf\xC3\xA9 or caf\xE9",
         "\xE9t\xE9"},
        {"typographic quotes, dash and space become plain", "",
         "\xE2\x80\x9CHi\xE2\x80\x9D \xE2\x80\x93 it\xE2\x80\x99s \xE2\x80\x9E" "da\xE2\x80\x9C",
         "a\xC2\xA0\xC2\xA0" "b", "\"Hi\" - it's \"da\"", "a b"},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        RunResult r = Run(k.head + "Q=\n" + k.text + "\nA=\n" + k.answer + "\n");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        Database db = Load("QUIZ.LXD");
        ASSERT_EQ(db.questions.size(), 1u);
        EXPECT_EQ(db.questions[0].text, Lines{k.stored_text});
        EXPECT_EQ(db.questions[0].answers, Lines{k.stored_answer});
    }
    // A file of a byte order mark alone is an empty definition.
    RunResult r = Run(kBom);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "File QUIZ.DEF : Line 0 : Warning: No questions: the quiz cannot load the database\n");
}

// Bytes beyond ASCII and NUL bytes are seen wherever they stand: at any
// place of the text's last bytes, and in a later piece of a long file; a
// sequence cut short at the end makes the file code page 437. No scan reads
// past the last byte: a keyword there, with no line feed, is a keyword.
TEST_F(Compile, EveryByteOfTheFileIsLookedAt) {
    std::string far;
    for (int i = 0; i < 1400; i++) far += std::string(50, 'c') + "\n";
    for (size_t n = 0; n < 40; n++) {
        SCOPED_TRACE(n);
        std::string a(n, 'a');
        struct {
            std::string def, answer;
        } cases[] = {
            {"Q=\nq\nA=\n" + a + "\xC3\xA9", a + "\x82"},
            {"Q=\nq\nA=\n" + a + std::string("b\0c", 3), a + "b"},
            {far + "Q=\nq\nA=\n" + a + "\xC3\xA9", a + "\x82"},
            {far + "Q=\nq\nA=\n\xC3\xA9" + a + "\nC=", "\x82" + a},
            {"Q=\nq\nA=\n\xC3\xA9 " + a + "\xC3", "\xC3\xA9 " + a + "\xC3"},
        };
        for (auto& k : cases) {
            RunResult r = Run(k.def);
            ASSERT_EQ(r.code, 0) << r.err;
            Database db = Load("QUIZ.LXD");
            ASSERT_EQ(db.questions.size(), 1u);
            EXPECT_EQ(db.questions[0].answers, Lines{k.answer});
        }
    }
}

TEST_F(Compile, ACharacterWithoutACodePage437FormIsRefused) {
    struct {
        std::string def, err;
    } cases[] = {
        {"Q=\ncaf\xC3\xA9\nA=\n5 \xE2\x82\xAC\n", "Line 4 : Character U+20AC has no form"},
        {"N=\nA \xE2\x80\x94 B\n", "Line 2 : Character U+2014 has no form"},
        {"\n\nQ=\nsmile \xF0\x9F\x98\x80\nA=\na\n", "Line 4 : Character U+1F600 has no form"},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.err);
        // An existing database has to survive a refused compile byte for byte, and the file list
        // below shows that no extra file is left behind.
        Write("QUIZ.LXD", "earlier");
        RunResult r = Run(k.def);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "File QUIZ.DEF : " + k.err + " in the quiz's character set\n");
        EXPECT_EQ(Bytes("QUIZ.LXD"), "earlier");
        EXPECT_EQ(Files(), (std::set<std::string>{"QUIZ.DEF", "QUIZ.LXD"}));
    }
}

// "é" is two bytes of UTF-8 and one character on the quiz's screen.
TEST_F(Compile, LimitsCountTheQuizsCharacters) {
    // 76 of these take 152 bytes in the file but fill a question line exactly to its limit of 76;
    // the title's 70 take 140 bytes.
    std::string e76, title;
    for (int i = 0; i < 76; i++) e76 += "\xC3\xA9";
    for (int i = 0; i < 70; i++) title += "\xC3\x89";
    RunResult r = Run("N=\n" + title + "\nF=\nR\xC3\xA9sultats.txt\nQ=\n" + e76 + "\nA=\nx\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    Database db = Load("QUIZ.LXD");
    EXPECT_EQ(db.questions[0].text, Lines{std::string(76, '\x82')});
    EXPECT_EQ(std::string(db.header.Title), std::string(70, '\x90'));
    EXPECT_EQ(std::string(db.header.ScoreFile), "R\x82sultats.txt");
    // The report turns the stored title back into UTF-8, so it matches the definition's own bytes.
    EXPECT_NE(r.out.find("   Name ............... \"" + title + "\"\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("   Score filename ..... \"R\xC3\xA9sultats.txt\"\n"), std::string::npos);

    // One character more, the 77th, is enough for the line to be refused.
    r = Run("Q=\n" + e76 + "\xC3\xA9\nA=\nx\n");
    EXPECT_EQ(r.err, "File QUIZ.DEF : Line 2 : Question line exceeds 76 characters\n");
}

// Control bytes of a definition file reach the author's terminal as the
// glyphs the quiz's screen shows for them, never raw.
TEST_F(Compile, TheReportHoldsNoControlBytesFromTheDefinition) {
    RunResult r = Run("N=\n\x1B]0;owned\x07\nF=\n\x1B[2J\x7F\nM=\n\x1B[31mRED\nred\n\nQ=\nq\nA=\na\n");
    ASSERT_EQ(r.code, 0) << r.err;
    // The cast matters where char is signed: the bytes of a UTF-8 glyph would be negative there
    // and fail the comparison with 0x20.
    for (char c : r.out) EXPECT_TRUE(c == '\n' || (uint8_t(c) >= 0x20 && c != 0x7F)) << int(c);
    // Escape (1B) is shown as a left arrow and bell (07) as a bullet.
    EXPECT_NE(r.out.find("\"\xE2\x86\x90]0;owned\xE2\x80\xA2\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("   \xE2\x86\x90[31mRED\n"), std::string::npos) << r.out;
    // Only the display is changed; the database keeps the title's control bytes as written.
    EXPECT_EQ(std::string(Load("QUIZ.LXD").header.Title), "\x1B]0;owned\x07");
}

// Control bytes of a file name reach the terminal as glyphs too, in the
// report, the warnings and every error that names the file.
TEST_F(Compile, AFileNameHoldsNoControlBytesInAnyMessage) {
    // The final w is expected as W because the messages show the file name in capitals.
    const std::string raw = "\x1B[2J\x07w", shown = "\xE2\x86\x90[2J\xE2\x80\xA2W";
    auto clean = [](const std::string& text) {
        for (char c : text)
            if (c != '\n' && (uint8_t(c) < 0x20 || c == 0x7F)) return false;
        return true;
    };
    // Run before the file is written, to get the message for a missing definition.
    RunResult r = Lexcomp((raw + ".def").c_str());
    EXPECT_EQ(r.err, "Cannot find database definition file " + shown + ".DEF\n");

    Write(raw + ".def", "Q=\nq\nA=\nyes/no\n");
    r = Lexcomp((raw + ".def").c_str());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("File " + shown + ".DEF compiled to file " + shown + ".LXD\n"), std::string::npos)
        << r.out;
    // rfind with position 0 matches only at the start of the text, so the wording after the prefix
    // is left open.
    EXPECT_EQ(r.err.rfind("File " + shown + ".DEF : Line 4 : Warning: ", 0), 0u) << r.err;
    EXPECT_TRUE(clean(r.out) && clean(r.err)) << r.out << r.err;

    r = Lexcomp((raw + ".lxd").c_str());
    EXPECT_EQ(r.err, "Illegal definition filename: " + shown + ".LXD\n");
    // A name of over 5000 characters tests the error path for length; only its first characters
    // are compared, but the whole message is searched for control bytes.
    r = Lexcomp((raw + std::string(5000, 'q')).c_str());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.rfind("Illegal definition filename: " + shown + "QQQ", 0), 0u);
    EXPECT_TRUE(clean(r.err));
}
