// lexcomp --dump: the definition it writes compiles to the same database,
// byte for byte, for every definition that compiles; a database that no
// definition gives exactly is refused with the question and the reason.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "compile_fixture.h"
#include "tests/support/quizdb.h"

namespace {

namespace fs = std::filesystem;

// A definition to be dumped and compiled back: the name appears in failure traces, and the bytes
// are the file's exact contents.
struct Definition {
    std::string name, bytes;
    bool ours = true;   // written for this test, so it must compile
};

// The example quizzes, the compiler fuzzer's seeds, and definitions that
// meet each way pass one treats a line: repeated settings, tabs, macros,
// empty lines kept and dropped, weights, text beyond ASCII in either
// encoding, lines that look like keywords but are none.
std::vector<Definition> Definitions() {
    std::vector<Definition> all;
    for (const char* dir : {"/examples", "/tests/fuzz/corpus/compile"})
        for (const auto& e : fs::directory_iterator(std::string(LEXORA_SOURCE_DIR) + dir)) {
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            all.push_back({e.path().filename().string(), ss.str(), false});
        }
    std::string cp437_bytes;
    for (int b = 0x80; b <= 0xFE; b++) cp437_bytes += char(b);
    const std::vector<Definition> own = {
        {"empty", ""},
        {"comment only", "Nothing but a comment.\n"},
        {"titles and score files given twice",
         "N=\nGeography of Europe\nN=\nGeography\nF=\nscores/europe.txt\nF=\nS.TXT\nQ=\nq\nA=\na\n"},
        {"a title cut to 70", "N=\n" + std::string(80, 't') + "\nQ=\nq\nA=\na\n"},
        {"a title cut after a blank", "N=\n" + std::string(69, 't') + " \r tail\nQ=\nq\nA=\na\n"},
        {"every setting", "N=\n  Settings  \nT=\n9:06:07\nR=\nC=\nD=\nC=\nF=\n x.txt\nQ=\nq\nA=\na\n"},
        {"short time limits", "T=\n45\nT=\n1::30\nQ=\nq\nA=\na\n"},
        {"a second", "T=\n1\n"},
        {"a minute", "T=\n1:00\n"},
        {"minutes and seconds", "T=\n2:05\n"},
        {"an hour", "T=\n1:00:00\n"},
        {"a title of 70 then a shorter one", "N=\n" + std::string(70, 't') + "\nN=\nshort\n"},
        {"titles each shorter by one after the first", "N=\nabcdef\nN=\nabc\nN=\nab\n"},
        {"lines of 76 characters", "Q=\n" + std::string(76, 'q') + "\nA=\n" + std::string(76, 'a') + "\n"},
        {"weights", "W=\n3\nQ=\nq1\nW=\n5\nignored\nA=\na\nQ=\nq2\nA=\nb\nW=\n1\nQ=\nq3\nA=\nc\n"},
        {"empty lines kept and dropped",
         "Q=\n\n   indented\n\n\tafter a tab\n\n\nA=\n\n first   answer \n\nsecond\n\n\nQ=\n\nA=\nx\n\n"},
        {"no question text", "Q=\nA=\nanswer\n"},
        {"sixteen lines", "Q=\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\nA=\na\n"},
        {"macros", "M=\nCAP\nWhat is the capital of\n\nM=\nTWO\nfirst line\n  second line\n\n"
                   "Q=\nCAP France?\nTWO\nA=\nParis\nTWO\n"},
        {"keyword look-alikes", "Q=\nq=\nQ= text\n  x=\nA=\na=\nQ =\n"},
        {"code page 437", "N=\nCaf\x82\nQ=\n" + cp437_bytes.substr(0, 70) + "\n" + cp437_bytes.substr(70) +
                              "\nA=\nle caf\x82\n"},
        {"no-break space and control bytes", "Q=\na\xFF" "b \x01\x0B" "c\nA=\nx\xFFy\n"},
        {"UTF-8", "N=\nUn peu de fran\xC3\xA7" "ais\nQ=\n\xC3\x89t\xC3\xA9 \xE2\x94\x80\n"
                  "A=\n\xC3\xA0 bient\xC3\xB4t\n"},
        {"box corners that read as UTF-8 in code page 437", "Q=\n\xE2\x94\x9C\xE2\x8C\x90\nA=\nx\n"},
        {"CR LF lines", "Q=\r\nCapital of France?\r\nA=\r\nParis\r\n"},
    };
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

class Dump : public Compile {
protected:
    // Compiles the definition text under name; the database's bytes, or
    // none when it does not compile.
    bool Compiled(const std::string& name, const std::string& text, std::string* db) {
        // The name has to be in upper case, since the compiler raises its argument and the
        // database is read back under the name given here.
        Write(name + ".DEF", text);
        // On failure db keeps its old value, so callers must look at the result first.
        if (Lexcomp(name.c_str()).code != 0) return false;
        *db = Bytes(name + ".LXD");
        return true;
    }
};

// Each definition is compiled, dumped in both encodings and compiled again, and the two databases
// are compared byte for byte. Comparing databases and not definitions is what makes this possible:
// macros, comments and dropped lines are gone from the dump, but they must not change what is
// compiled.
TEST_F(Dump, CompilesBackToTheSameDatabaseForEveryDefinition) {
    int compiled = 0;
    for (const Definition& d : Definitions()) {
        SCOPED_TRACE(d.name);
        std::string original;
        bool ok = Compiled("ORIG", d.bytes, &original);
        // A definition from the directories may fail to compile and is then passed over; one
        // written for this test may not.
        EXPECT_TRUE(ok || !d.ours) << "does not compile";
        if (!ok) continue;
        compiled++;
        int written = 0;
        for (bool cp437 : {false, true}) {
            SCOPED_TRACE(cp437 ? "code page 437" : "UTF-8");
            DUMPED dumped;
            if (!DumpDatabase("ORIG.LXD", cp437, dumped)) {
                // Only the no-break space keeps a database from UTF-8, and
                // only text that reads as UTF-8 from code page 437.
                EXPECT_NE(dumped.why.find(cp437 ? "reads as UTF-8" : "0xFF"), std::string::npos) << dumped.why;
                // A refusal in one encoding is accepted if it has the expected reason, and the
                // other encoding is still tried.
                continue;
            }
            written++;
            std::string back;
            // Compiled under another name, so that ORIG.LXD is still there for the second
            // encoding.
            ASSERT_TRUE(Compiled("BACK", dumped.text, &back)) << dumped.text;
            EXPECT_EQ(back, original) << dumped.text;
        }
        // At least one of the two encodings must be able to express each database.
        EXPECT_GT(written, 0);
    }
    // The list above has 18 definitions of its own, so at least three from the directories must
    // compile too. An empty or wrong directory would fail here instead of passing unnoticed.
    EXPECT_GT(compiled, 20);
}

// Text beyond ASCII comes out as UTF-8 unless code page 437 is asked for.
TEST_F(Dump, WritesUtf8UnlessAskedForCodePage437) {
    std::string db;
    // 0x82 is e acute in code page 437; the same letter is the pair C3 A9 in UTF-8.
    ASSERT_TRUE(Compiled("CAFE", "N=\nCaf\x82\nQ=\nq\nA=\nle caf\x82\n", &db));
    DUMPED utf8, cp437;
    ASSERT_TRUE(DumpDatabase("CAFE.LXD", false, utf8));
    ASSERT_TRUE(DumpDatabase("CAFE.LXD", true, cp437));
    EXPECT_NE(utf8.text.find("N=\nCaf\xC3\xA9\n"), std::string::npos) << utf8.text;
    EXPECT_NE(utf8.text.find("A=\nle caf\xC3\xA9\n"), std::string::npos) << utf8.text;
    EXPECT_NE(cp437.text.find("A=\nle caf\x82\n"), std::string::npos) << cp437.text;
    // The dump also carries a note that the macros were expanded, since a database does not keep
    // them.
    EXPECT_NE(utf8.text.find("Macros of the\noriginal definition are expanded"), std::string::npos);
}

TestQuiz Good() {
    TestQuiz quiz;
    quiz.questions = {{{"First?"}, {"one"}, 1}, {{"Second?"}, {"two"}, 2}};
    return quiz;
}

struct Refusal {
    const char* name;
    // Called twice: first with empty bytes, when it may change the quiz, then with the finished
    // database, when it may change single bytes.
    std::function<void(TestQuiz&, std::string&)> damage;
    const char* why;
    // True when the file cannot be read as a database at all, such as one cut short; false when it
    // can be read but no definition would give exactly these bytes.
    bool damaged;
};

// Writes two bytes at the given offset, low byte first. The caller makes sure that both lie within
// b.
void Put16(std::string& b, size_t at, uint16_t v) {
    le_put16(reinterpret_cast<uint8_t*>(&b[at]), v);
}

// Two bytes more before the answers of the first question, every offset
// past them moved along.
void Gap(std::string& b) {
    const size_t first = 152, second = 152 + 14;
    uint32_t at = le_get32(reinterpret_cast<const uint8_t*>(&b[first + 8]));
    b.insert(at, Scrambled("xx"));
    for (size_t field : {first + 8, second + 2, second + 8}) {
        auto* p = reinterpret_cast<uint8_t*>(&b[field]);
        le_put32(p, le_get32(p) + 2);
    }
}

class Refused : public Compile, public ::testing::WithParamInterface<Refusal> {};
// Google Test finds this overload through the type's namespace and prints the case by its name
// instead of dumping its bytes.
void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

// Databases that lexcomp never writes, built byte by byte.
TEST_P(Refused, NamesTheQuestionAndWhy) {
    TestQuiz quiz = Good();
    std::string bytes;
    // The bytes are still empty here, so only changes to the quiz take effect and are then built
    // into the database.
    GetParam().damage(quiz, bytes);
    if (bytes.empty()) bytes = DatabaseBytes(quiz);
    // Now the bytes exist, so only the changes made directly to them take effect. Each helper
    // below checks for empty bytes to act in just one of the two calls.
    GetParam().damage(quiz, bytes);
    Write("BAD.LXD", bytes);
    DUMPED d;
    EXPECT_FALSE(DumpDatabase("BAD.LXD", false, d));
    EXPECT_EQ(d.why, GetParam().why);
    EXPECT_EQ(d.damaged, GetParam().damaged);
    // A refusal must not hand out the part of the definition written so far.
    EXPECT_EQ(d.text, "");
}

// Adds a line to the text of a question. q counts from 0 while the messages count from 1, so
// Line(1, ...) is reported as question 2. The values are captured by copy because the function
// runs long after this call has returned.
auto Line(size_t q, std::string text) {
    return [q, text](TestQuiz& quiz, std::string& bytes) {
        if (bytes.empty()) quiz.questions[q].lines.push_back(text);
    };
}
// The same for an answer, which is also added before the database is built.
auto Answer(size_t q, std::string text) {
    return [q, text](TestQuiz& quiz, std::string& bytes) {
        if (bytes.empty()) quiz.questions[q].answers.push_back(text);
    };
}
// Changes the finished bytes, for states that the builder would not produce from a quiz, such as a
// wrong total or a shortened file.
auto Raw(std::function<void(std::string&)> f) {
    return [f](TestQuiz&, std::string& bytes) {
        if (!bytes.empty()) f(bytes);
    };
}
// Changes other parts of the quiz, such as a weight or the title, before it is built.
auto Quiz(std::function<void(TestQuiz&)> f) {
    return [f](TestQuiz& quiz, std::string& bytes) {
        if (bytes.empty()) f(quiz);
    };
}

INSTANTIATE_TEST_SUITE_P(
    NotWrittenBack, Refused,
    ::testing::Values(
        Refusal{"KeywordLine", Line(1, "  Q="), "question 2: its line 2 reads as the keyword Q=", false},
        Refusal{"KeywordAnswer", Answer(0, "A="), "question 1: its answer 2 reads as the keyword A=", false},
        Refusal{"TrailingBlank", Line(0, "x "),
                "question 1: its line 2 ends with white space, which the compiler drops", false},
        Refusal{"Tab", Line(0, "a\tb"),
                "question 1: its line 2 holds a tab, which the compiler widens to blanks", false},
        Refusal{"CtrlZ", Answer(1, "a\x1A"),
                "question 2: its answer 2 holds a Ctrl-Z, which ends a definition file", false},
        Refusal{"TooLong", Line(0, std::string(77, 'x')),
                "question 1: its line 2 is longer than 76 characters", false},
        Refusal{"EmptyLastLine", Line(0, ""),
                "question 1: its text ends with an empty line, which the compiler drops", false},
        Refusal{"EmptyLastAnswer", Answer(0, ""),
                "question 1: its answers end with an empty line, which the compiler drops", false},
        Refusal{"NoBreakSpace", Answer(0, "a\xFF" "b"),
                "question 1: its answer 2 holds the no-break space 0xFF, which reads back as a blank from "
                "UTF-8: dump it with --cp437",
                false},
        Refusal{"WeightZero", Quiz([](TestQuiz& q) { q.questions[1].weight = 0; }),
                "question 2: its weight is 0, below 1", false},
        Refusal{"ShortTitleEndingInABlank", Quiz([](TestQuiz& q) { q.title = std::string(TITLE_MAX - 2, 't') + " "; }),
                "the title ends with white space, which the compiler drops", false},
        Refusal{"TitleWithLeadingBlank", Quiz([](TestQuiz& q) { q.title = " Title"; }),
                "the title begins with white space, which the compiler drops", false},
        Refusal{"SwitchOfTwo", Raw([](std::string& b) { Put16(b, 2 + 77, 2); }),
                "a switch of the header is neither 0 nor 1", false},
        Refusal{"AnswerDisplaySwitchOfTwo", Raw([](std::string& b) { Put16(b, 2 + 79, 2); }),
                "a switch of the header is neither 0 nor 1", false},
        Refusal{"TimeLimitBelowZero", Quiz([](TestQuiz& q) { q.time_limit = -1; }),
                "the time limit is below 0", false},
        Refusal{"ModeLockOfThree", Raw([](std::string& b) { Put16(b, 2 + 75, 3); }),
                "the mode lock is neither 0, 1 nor 2", false},
        Refusal{"TotalWeightWrong", Raw([](std::string& b) { Put16(b, 2 + 81, 9); }),
                "the total weight is not the sum of the weights", false},
        Refusal{"BytesAfterTheLastAnswer", Raw([](std::string& b) { b += Scrambled("more\n"); }),
                "the file holds bytes after the last answer", false},
        Refusal{"TitleBytesNoValuesGive", Raw([](std::string& b) { b[2 + 10] = 'x'; }),
                "the title holds bytes that no value gives", false},
        Refusal{"TitleWithoutItsNul", Raw([](std::string& b) { b.replace(2, TITLE_MAX + 1, TITLE_MAX + 1, 'x'); }),
                "the title holds bytes that no value gives", false},
        Refusal{"BytesAfterAnEmptyTitle", Raw([](std::string& b) { b[2 + 5] = 'x'; }),
                "the title holds bytes that no value gives", false},
        Refusal{"TitlesLastByteSet",
                [](TestQuiz& q, std::string& b) {
                    if (b.empty()) q.title = "ab";
                    else b[2 + TITLE_MAX] = 'x';
                },
                "the title holds bytes that no value gives", false},
        Refusal{"BytesBetweenTextAndAnswers", Raw(Gap),
                "question 1: its text does not follow the text before it", false},
        Refusal{"TextOutOfOrder", Raw([](std::string& b) { Put16(b, 152 + 14 + 2, uint16_t(b.size() - 4)); }),
                "question 2: its text does not follow the text before it", false},
        Refusal{"TooManyQuestionLines", Raw([](std::string& b) { Put16(b, 152 + 14, 17); }),
                "question 2: question line count out of range", true},
        Refusal{"TextCutShort", Raw([](std::string& b) { Put16(b, 152 + 14, 9); }),
                "question 2: text cut short by the end of the file", true},
        Refusal{"HeaderCutShort", Raw([](std::string& b) { b.resize(40); }), "header cut short", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct DumpRun {
    int code;
    std::string out, err;
};

// Runs the compiler with a free choice of arguments. They are taken by value, so the pointers
// handed over lead to writable strings that last until the call is done.
DumpRun LexcompWith(std::vector<std::string> args) {
    std::vector<char*> argv;
    std::string prog = "lexcomp";
    argv.push_back(prog.data());
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The count includes the program name but not the null pointer at the end.
    int code = LexcompMain(int(args.size()) + 1, argv.data());
    std::string out = testing::internal::GetCapturedStdout();
    return {code, out, testing::internal::GetCapturedStderr()};
}

// The definition alone on standard output, without the banner; refusals
// and a wrong command line on standard error with exit status 1.
TEST_F(Dump, CommandLineWritesTheDefinitionOrTheRefusal) {
    Write("QUIZ.LXD", DatabaseBytes(Good()));
    DUMPED d;
    ASSERT_TRUE(DumpDatabase("QUIZ.LXD", false, d));
    for (auto args : {std::vector<std::string>{"--dump", "quiz"}, {"quiz.lxd", "--dump"}}) {
        DumpRun r = LexcompWith(args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, d.text);
        EXPECT_EQ(r.err, "");
    }
    TestQuiz bad = Good();
    bad.questions[1].lines = {"W="};
    Write("BAD.LXD", DatabaseBytes(bad));
    DumpRun r = LexcompWith({"--dump", "BAD.LXD"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Cannot write back database BAD.LXD: question 2: its line 1 reads as the keyword W=\n");
    r = LexcompWith({"--dump", "--cp437", "NOSUCH.LXD"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Cannot read database NOSUCH.LXD: the file cannot be opened\n");
    r = LexcompWith({"--dump", "\xC3\xA9t\xC3\xA9"});
    EXPECT_EQ(r.err, "Cannot read database \xC3\xA9t\xC3\xA9.LXD: the file cannot be opened\n");
    for (auto args : {std::vector<std::string>{"--dump"}, {"--cp437", "QUIZ.LXD"}, {"--dump", "a", "b"},
                      {"--dump", "-x", "QUIZ.LXD"}, {"--dump", "-x"}}) {
        r = LexcompWith(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "Usage: lexcomp --dump [--cp437] <database filename>\n");
    }
}

}  // namespace
