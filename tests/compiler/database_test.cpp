// The database lexcomp writes: byte images of small definitions, header
// fields, and the text of questions and answers after trimming, tabs and
// macro expansion.
#include <string>
#include <vector>

#include "compile_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// XOR with one fixed mask is its own inverse, so this same function turns plain text into the
// stored bytes and stored bytes back into plain text. The tests use it to spell out the expected
// text part of a database.
std::string Scrambled(const std::string& text) {
    std::string out = text;
    // The cast keeps the XOR on the byte's value 0 to 255, whether or not char is signed on the
    // host.
    for (char& c : out) c = char(uint8_t(c) ^ SCRAMBLE_MASK);
    return out;
}

}  // namespace

TEST_F(Compile, TheFourLineQuizGivesThe191ByteDatabase) {
    RunResult r = Run("Q=\r\nCapital of France?\r\nA=\r\nParis\r\n");
    ASSERT_EQ(r.code, 0) << r.err;
    // The expected image starts as 152 zero bytes, the size of everything before the question
    // index. Fields not set below are therefore expected to be zero, including the unused rest of
    // the title and score file name.
    std::string expect(152, '\0');
    // The leading word is 150 plus 14 bytes for each question, here 150 + 14 = 164. The empty quiz
    // in the next test gives the plain 150.
    expect[0] = char(164);
    expect[73] = 1;   // QuestionCount
    expect[83] = 1;   // TotalWeight
    // One 14-byte index entry: line count 1, text offset 0xA6, answer count 1, answer offset 0xB9,
    // weight 1, low byte first. The text starts behind header and entry, 152 + 14 = 166 = 0xA6.
    // The question takes 19 bytes with its newline, so the answers start at 185 = 0xB9, and their
    // 6 bytes bring the file to 191. The explicit length is needed because the literal contains
    // zero bytes.
    expect += std::string("\x01\x00" "\xA6\x00\x00\x00" "\x01\x00" "\xB9\x00\x00\x00" "\x01\x00", 14);
    expect += Scrambled("Capital of France?\nParis\n");
    EXPECT_EQ(Bytes("QUIZ.LXD"), expect);
    // The whole directory is compared, so a work file left behind would fail the test as well.
    EXPECT_EQ(Files(), (std::set<std::string>{"QUIZ.DEF", "QUIZ.LXD"}));
}

TEST_F(Compile, NoQuestionsGiveTheBare152Bytes) {
    RunResult r = Run("Only a comment.\n");
    ASSERT_EQ(r.code, 0) << r.err;
    std::string expect(152, '\0');
    // Without questions nothing is added to the 150, and neither index entries nor text follow the
    // header.
    expect[0] = char(150);
    EXPECT_EQ(Bytes("QUIZ.LXD"), expect);
}

TEST_F(Compile, SettingsLandInTheirHeaderFields) {
    RunResult r = Run("N=\n  General knowledge  \nT=\n1:30:00\nS=\nC=\nD=\nF=\n scores.txt\n"
                      "W=\n3\nQ=\nq1\nA=\na\nW=\n12 points\nQ=\nq2\nA=\nb\n");
    ASSERT_EQ(r.code, 0) << r.err;
    std::string raw = Bytes("QUIZ.LXD");
    // Two questions need at least 152 + 2 * 14 = 180 bytes. The check comes first so that the
    // slices below lie within the file.
    ASSERT_GE(raw.size(), 180u);
    // The blanks around the title are gone, and the terminating zero is compared too, hence 18
    // bytes for 17 characters.
    EXPECT_EQ(raw.substr(2, 18), std::string("General knowledge\0", 18));
    // From byte 73: question count 2, time limit 0x1518 = 5400 seconds for 1:30:00, mode lock 1
    // from S=, the two switches set by C= and D=, and a four-byte total weight of 3 + 12 = 15.
    EXPECT_EQ(raw.substr(73, 14), std::string("\x02\x00" "\x18\x15" "\x01\x00" "\x01\x00"
                                              "\x01\x00" "\x0F\x00\x00\x00", 14));
    EXPECT_EQ(raw.substr(87, 11), std::string("scores.txt\0", 11));
    Database db = Load("QUIZ.LXD");
    ASSERT_EQ(db.questions.size(), 2u);
    EXPECT_EQ(db.questions[0].entry.Weight, 3);
    // Only the leading number of "12 points" counts; the words after it do no harm.
    EXPECT_EQ(db.questions[1].entry.Weight, 12);
}

TEST_F(Compile, RandomLockAndTheLongestTitleAndScoreFile) {
    // 70 and 64 characters are the most the two fields can hold: each has one more byte for its
    // terminating zero, and together with the numbers between them they fill the header up to byte
    // 151.
    std::string title(70, 'T'), score(64, 's');
    RunResult r = Run("R=\nN=\n" + title + "\nF=\n" + score + "\nQ=\nq\nA=\na\n");
    ASSERT_EQ(r.code, 0) << r.err;
    // An exact fit must not draw the truncation warning that the next test gets with two
    // characters more.
    EXPECT_EQ(r.err, "");
    Database db = Load("QUIZ.LXD");
    EXPECT_EQ(db.header.ModeLock, 2);
    EXPECT_EQ(std::string(db.header.Title), title);
    EXPECT_EQ(std::string(db.header.ScoreFile), score);
    std::string raw = Bytes("QUIZ.LXD");
    // The title starts at byte 2 and the score file name at 87, so these are the last bytes of
    // their fields. A terminator missing here would let a reader run on into the next field or
    // into the index.
    EXPECT_EQ(raw[2 + 70], '\0');
    EXPECT_EQ(raw[87 + 64], '\0');
}

TEST_F(Compile, ATooLongTitleIsCutWithAWarning) {
    RunResult r = Run("\nN=\n" + std::string(70, 'x') + "YZ\nQ=\nq\nA=\na\n");
    // A warning alone leaves the exit code at 0, and the database is still written.
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "File QUIZ.DEF : Line 3 : Title too long - truncated\n");
    EXPECT_EQ(std::string(Load("QUIZ.LXD").header.Title), std::string(70, 'x'));
}

TEST_F(Compile, AWeightBetweenTextAndAnswersCountsFromTheNextQuestion) {
    RunResult r = Run("Q=\nq1\nW=\n5\nignored\nA=\na\nQ=\nq2\nA=\nb\n");
    ASSERT_EQ(r.code, 0) << r.err;
    Database db = Load("QUIZ.LXD");
    ASSERT_EQ(db.questions.size(), 2u);
    // The first question was already open when W= came, so it keeps the default weight of 1. The 5
    // waits for q2, and the total is 1 + 5 = 6. The line after the value ends up neither in the
    // text nor in the answers.
    EXPECT_EQ(db.questions[0].entry.Weight, 1);
    EXPECT_EQ(db.questions[0].text, Lines{"q1"});
    EXPECT_EQ(db.questions[1].entry.Weight, 5);
    EXPECT_EQ(db.header.TotalWeight, 6);
}

TEST_F(Compile, QuestionAndAnswerText) {
    std::string x76(76, 'x');
    struct {
        const char* what;
        std::string def;
        Lines text, answers;
    } cases[] = {
        {"empty lines at the end of the text go, those before and inside stay",
         "Q=\n\nline1\n\nline2\n\n\nA=\nx\n", {"", "line1", "", "line2"}, {"x"}},
        {"no text", "Q=\nA=\nx\n", {}, {"x"}},
        {"a line of one blank is empty", "Q=\nq\n \nr\n\t\nA=\na\n", {"q", "", "r"}, {"a"}},
        {"answers normalised", "Q=\nq\nA=\n   The   big\t\tapple  \n", {"q"}, {"The big apple"}},
        {"empty answers inside stay, at the end of the file go",
         "Q=\nq\nA=\n\na\n\nb\n\n\n", {"q"}, {"", "a", "", "b"}},
        {"empty answers go at the next question", "Q=\nq\nA=\na\n\n\nQ=\nr\nA=\nb\n", {"q"}, {"a"}},
        {"tabs to 8-column stops, indentation kept, trailing blanks cut",
         "Q=\n\tx\tyz\n   in  \t \nA=\na\n", {"        x       yz", "   in"}, {"a"}},
        {"lower-case and argument-bearing keywords are text", "Q=\nq=\nQ= text\n  A=  \na\n",
         {"q=", "Q= text"}, {"a"}},
        {"a second A= before any answer starts the answers again", "Q=\nq\nA=\nA=\na\n", {"q"}, {"a"}},
        {"a 76-character line", "Q=\n" + x76 + "\nA=\na\n", {x76}, {"a"}},
        {"a long line is read whole", "Q=\n" + x76 + std::string(300, ' ') + "\nmore\nA=\na\n",
         {x76, "more"}, {"a"}},
        {"a macro alone on its line gives its lines",
         "M=\nCAP\nCapital of\nFrance?\n\nQ=\ncap\nA=\nParis\n", {"Capital of", "France?"}, {"Paris"}},
        {"text before a macro runs into its first line; text after it is a line of its own",
         "M=\nX\nbody\n\nQ=\nbefore X   after\n  X\nA=\na\n", {"before body", "after", "  body"}, {"a"}},
        {"the first of two macros of one name", "M=\nx\nfirst\n\nM=\nX\nsecond\n\nQ=\nX\nA=\na\n",
         {"first"}, {"a"}},
        {"the first of a name among hundreds", "M=\ndup\nfirst\n\n" + [] {
             std::string d;
             for (int i = 0; i < 300; i++) {
                 std::string n = std::to_string(i);
                 d += "M=\nM" + n + "\nbody" + n + "\n\n";
             }
             return d;
         }() + "M=\nDUP\nsecond\n\nQ=\nDup M7 M299\nA=\na\n",
         {"first", "body7", "body299"}, {"a"}},
        {"a macro defined after its use", "Q=\nLATER\nA=\na\nM=\nLATER\nbody\n", {"LATER"}, {"a"}},
        {"a macro inside a macro, defined between the two",
         "M=\nOUTER\nINNER and more\n\nM=\nINNER\ndeep\n\nQ=\nOUTER\nA=\na\n", {"deep", "and more"},
         {"a"}},
        {"a macro without lines adds none", "M=\nNONE\n\nQ=\nline\nNONE\nA=\na NONE\n", {"line"},
         {"a"}},
        {"a blank before a macro without lines is no line", "M=\nNONE\n\nQ=\nq\n NONE\nA=\na\n", {"q"},
         {"a"}},
        {"macro lines in answers stand as written",
         "M=\nANS\nParis\nParis,   France\n\nQ=\nq\nA=\nANS\n", {"q"}, {"Paris", "Paris,   France"}},
        {"a name that begins with the last characters of code page 437",
         "M=\n\xFF\xFF" "box\nbody\n\nQ=\n\xFF\xFF" "box\nA=\na\n", {"body"}, {"a"}},
        {"a name with a blank never matches", "M=\ntwo words\nbody\n\nQ=\ntwo words\nA=\na\n",
         {"two words"}, {"a"}},
        {"macro words match whole words only", "M=\nX\nbody\n\nQ=\nX, Xy\nA=\na\n", {"X, Xy"}, {"a"}},
        {"a NUL byte ends a line for every reader: names, text, keywords and answers",
         std::string("M=\nMAC\0junk\nbo\0dy\n\nQ=  \0zz\nab\0cd\nMAC\nA=\nx\0y\n", 44), {"ab", "bo"},
         {"x"}},
        {"DOS text: CR LF and Ctrl-Z", "Q=\r\nq\r\nA=\r\na\r\n\x1A" "Q=\r\nlost\r\n", {"q"}, {"a"}},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        RunResult r = Run(k.def);
        ASSERT_EQ(r.code, 0);
        ASSERT_EQ(r.err, "");
        Database db = Load("QUIZ.LXD");
        ASSERT_GE(db.questions.size(), 1u);
        EXPECT_EQ(db.questions[0].text, k.text);
        EXPECT_EQ(db.questions[0].answers, k.answers);
    }
}

// A macro's line is written as it was the last time only while no macro
// has been added since.
TEST_F(Compile, AMacroLineNamesTheMacrosDefinedWhenItIsUsed) {
    RunResult r = Run("M=\nOUTER\nINNER here\n\nQ=\nOUTER\nOUTER\nA=\na\n"
                      "M=\nINNER\ndeep\n\nQ=\nOUTER\nA=\nb\n");
    ASSERT_EQ(r.code, 0) << r.err;
    Database db = Load("QUIZ.LXD");
    ASSERT_EQ(db.questions.size(), 2u);
    EXPECT_EQ(db.questions[0].text, (Lines{"INNER here", "INNER here"}));
    EXPECT_EQ(db.questions[1].text, (Lines{"deep", "here"}));
}

TEST_F(Compile, ALongCommentIsOneLine) {
    // Split into pieces, the comment's "Q=" would start a question without
    // answers; whole, it is a comment, and the lines are counted as an
    // editor counts them.
    RunResult r = Run("N=\nT\n" + std::string(250, 'c') + std::string(60, ' ') + "Q=\n" +
                      "Q=\nquestion\nA=\nanswer\n");
    ASSERT_EQ(r.code, 0) << r.err;
    Database db = Load("QUIZ.LXD");
    ASSERT_EQ(db.questions.size(), 1u);
    EXPECT_EQ(db.questions[0].text, Lines{"question"});
    // Seven lines: N=, T, the 312-character comment, Q=, question, A= and answer. The newline
    // before the 7 keeps a count such as 17 from matching.
    EXPECT_NE(r.out.find("\n7 Source lines\n"), std::string::npos) << r.out;
    r = Run("Q=\n" + std::string(300, 'x') + "\nA=\na\n");
    // The comparison is exact, so the overlong line must be reported once, under its own number 2.
    EXPECT_EQ(r.err, "File QUIZ.DEF : Line 2 : Question line exceeds 76 characters\n");
}

TEST_F(Compile, TheFormatsLimitOfQuestionsIsAcceptedAndOneMoreRefused) {
    std::string def;
    // Each question takes four lines, so the full definition has 4670 * 4 = 18680 lines.
    for (int i = 0; i < MAX_QUESTIONS; i++) def += "Q=\nq\nA=\na\n";
    RunResult r = Run(def);
    ASSERT_EQ(r.code, 0) << r.err;
    Database db = Load("QUIZ.LXD");
    // The leading word is at 150 + 4670 * 14 = 65530, close to the top of 16 bits. Another
    // question would need 65544, which no longer fits.
    EXPECT_EQ(db.word, 65530);
    EXPECT_EQ(db.questions.size(), size_t(MAX_QUESTIONS));
    // The accepted run's database has to go first, or the file list below could not show that the
    // refused run writes none.
    std::filesystem::remove("QUIZ.LXD");

    r = Run(def + "Q=\nq\nA=\na\n");
    EXPECT_EQ(r.code, 1);
    // The error falls on the Q= of the question too many, the first line after 18680 good ones.
    EXPECT_EQ(r.err, "File QUIZ.DEF : Line 18681 : More than 4670 questions\n");
    EXPECT_EQ(Files(), std::set<std::string>{"QUIZ.DEF"});
}

// Empty lines at a question's end are dropped however the text between
// them and the answers was written out: a few hundred kilobytes of text,
// its start shifted a byte at a time, puts the trailing empty lines of some
// question across every point where the writes are cut.
TEST_F(Compile, TrailingEmptyLinesAreDroppedWhereverTheTextIsWrittenOut) {
    const std::string full(OUTLINE_CHARS, 'q');
    std::string rest;
    // One line of text and 15 empty ones make 16, the most lines a question may have, so each
    // question carries the longest run of empty lines that has to be dropped again.
    for (int i = 0; i < 3600; i++) rest += "Q=\n" + full + "\n" + std::string(15, '\n') + "A=\na\n";
    // The first question's text grows by one byte a round and moves all the text behind it along
    // by as much.
    for (int shift = 1; shift <= OUTLINE_CHARS; shift++) {
        SCOPED_TRACE(shift);
        RunResult r = Run("Q=\n" + std::string(size_t(shift), 's') + "\nA=\na\n" + rest);
        ASSERT_EQ(r.code, 0) << r.err;
        Database db = Load("QUIZ.LXD");
        ASSERT_EQ(db.questions.size(), 3601u);
        // Starts at 1 because question 0 holds the line that does the shifting.
        for (size_t i = 1; i < db.questions.size(); i++) {
            ASSERT_EQ(db.questions[i].text, Lines{full}) << i;
            ASSERT_EQ(db.questions[i].answers, Lines{"a"}) << i;
        }
    }
}

// The shipped examples compile without a message, and no comment line has
// slipped into an answer block: that shows as an empty accepted answer.
TEST_F(Compile, TheExampleQuizzesCompileCleanly) {
    for (const char* name : {"QUIZ", "LOCKED", "FRANCAIS"}) {
        SCOPED_TRACE(name);
        std::string file = std::string(name) + ".DEF";
        // The example is copied into the test's own directory, so the database is written there
        // and not into the source tree.
        Write(file, Bytes(std::string(LEXORA_SOURCE_DIR) + "/examples/" + file));
        RunResult r = Lexcomp(name);
        ASSERT_EQ(r.code, 0);
        EXPECT_EQ(r.err, "");
        Database db = Load(std::string(name) + ".LXD");
        EXPECT_FALSE(db.questions.empty());
        for (const Question& q : db.questions) {
            EXPECT_FALSE(q.text.empty());
            for (const std::string& a : q.answers) EXPECT_FALSE(a.empty()) << q.text[0];
        }
    }
    // The UTF-8 example's accents stand in the quiz's character set.
    EXPECT_EQ(Load("FRANCAIS.LXD").questions[0].answers, Lines{"le caf\x82"});
}
