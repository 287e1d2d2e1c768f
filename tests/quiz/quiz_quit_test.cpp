// Ending the program on request (Ctrl-C, a hang-up, SIGTERM) and the options
// that print instead of starting the quiz.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include "quiz/lexor.h"
#include "tests/quiz/quiz_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// A request that ends the program inside a dialog leaves that dialog's
// blocks to the process's end, as the real program does: not a leak.
void EndsInsideADialog() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

struct QuitCase {
    const char* name;
    int sig;
    bool by_key;   // Ctrl-C typed, rather than a signal from outside
};
void PrintTo(const QuitCase& c, std::ostream* os) {
    *os << c.name;
}

class QuitRequest : public QuizTest, public ::testing::WithParamInterface<QuitCase> {
protected:
    // The request arrives while the program waits for the next key.
    void Request(Script& s) {
        const QuitCase& c = GetParam();
        if (c.by_key) {
            s.Key(3);   // Ctrl-C
        } else {
            int sig = c.sig;
            // A key follows, for a wait that reads before it looks for the
            // request; the program must end before it takes that key.
            s.Check([sig] { pc_request_quit(sig); }).Key(K_ESC);
        }
    }
    void SetUp() override {
        QuizTest::SetUp();
        QuizDef quiz = Numbered(3, "yes");
        quiz.title = "Three";
        quiz.score_file = "SCORES.TXT";
        WriteQuiz("QUIZ.LXD", quiz);
    }
};

// One answer given, then the request at the second question: the report is
// whole, says ABORTED and holds the answer given.
TEST_P(QuitRequest, DuringAQuizAppendsAnAbortedReport) {
    EndsInsideADialog();
    Script s;
    Answer(s, "Ann");
    Answer(s, "yes");
    Request(s);
    EXPECT_EQ(Run({"quiz"}, s), 128 + GetParam().sig);
    std::string scores = ReadFile("SCORES.TXT");
    EXPECT_EQ(scores.find("Student Name:         Ann\r\n"), 0u) << scores;
    EXPECT_EQ(Count(scores, "Student Name:"), 1u) << scores;
    EXPECT_NE(scores.find("Termination:          ABORTED\r\n"), std::string::npos) << scores;
    EXPECT_NE(scores.find("Points Awarded:       1\r\n"), std::string::npos) << scores;
    EXPECT_NE(scores.find("0001-0010  33.33   ???   ???\r\n"), std::string::npos) << scores;
    const std::string end = "\r\n" + std::string(70, '*') + "\r\n\r\n";
    ASSERT_GE(scores.size(), end.size());
    EXPECT_EQ(scores.substr(scores.size() - end.size()), end) << scores;
}

// At the correct-answer box the wrong answer is already counted.
TEST_P(QuitRequest, AtTheCorrectAnswerBoxCountsTheAnswer) {
    EndsInsideADialog();
    Script s;
    Answer(s, "Ann");
    Answer(s, "no");
    Request(s);
    EXPECT_EQ(Run({"quiz"}, s), 128 + GetParam().sig);
    std::string scores = ReadFile("SCORES.TXT");
    EXPECT_NE(scores.find("Termination:          ABORTED\r\n"), std::string::npos) << scores;
    EXPECT_NE(scores.find("0001-0010    ---   ???   ???\r\n"), std::string::npos) << scores;
}

// After the completion report nothing more is written, and the signals held
// while it was written reach the program again.
TEST_P(QuitRequest, AfterTheReportWritesNothingMore) {
    Script s;
    Answer(s, "Ann");
    for (int q = 0; q < 3; q++) Answer(s, "yes");
    s.Key(K_ENTER);   // the final screen
    s.Check([] {
        sigset_t held;
        ASSERT_EQ(sigprocmask(SIG_BLOCK, nullptr, &held), 0);
        EXPECT_FALSE(sigismember(&held, GetParam().sig));
    });
    Request(s);
    EXPECT_EQ(Run({"quiz"}, s), 128 + GetParam().sig);
    std::string scores = ReadFile("SCORES.TXT");
    EXPECT_EQ(Count(scores, "Student Name:"), 1u) << scores;
    EXPECT_NE(scores.find("Termination:          Completed"), std::string::npos) << scores;
}

// A database changed under the quiz is given up with its report; told to
// end while that report's final screen waits, the quiz writes nothing more.
TEST_P(QuitRequest, AtTheFinalScreenOfAChangedDatabaseWritesNothingMore) {
    EndsInsideADialog();
    Script s;
    Answer(s, "Ann");
    s.Text("yes").Check([] { ASSERT_EQ(truncate("QUIZ.LXD", 0), 0); }).Key(K_ENTER);
    s.Key(K_ENTER);   // the load error box
    s.Check([] {
        std::string all = pc_snapshot().Dump();
        EXPECT_NE(all.find("Your final score is 33.33%"), std::string::npos) << all;
    });
    Request(s);
    EXPECT_EQ(Run({"quiz"}, s), 128 + GetParam().sig);
    std::string scores = ReadFile("SCORES.TXT");
    EXPECT_EQ(Count(scores, "Student Name:"), 1u) << scores;
    EXPECT_NE(scores.find("Termination:          RELOADED\r\n"), std::string::npos) << scores;
}

TEST_P(QuitRequest, WithoutADatabaseWritesNothing) {
    Script s;
    Request(s);
    EXPECT_EQ(Run({}, s), 128 + GetParam().sig);
    EXPECT_FALSE(FileExists("SCORES.TXT"));
}

// While the name is asked the quiz has not started: there is nothing to
// report.
TEST_P(QuitRequest, AtTheNamePromptWritesNothing) {
    EndsInsideADialog();
    Script s;
    s.Text("An");
    Request(s);
    EXPECT_EQ(Run({"quiz"}, s), 128 + GetParam().sig);
    EXPECT_FALSE(FileExists("SCORES.TXT"));
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitRequest,
                         ::testing::Values(QuitCase{"CtrlC", SIGINT, true}, QuitCase{"Interrupt", SIGINT, false},
                                           QuitCase{"HangUp", SIGHUP, false},
                                           QuitCase{"Terminate", SIGTERM, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A score file of one letter is a score file: the request reports into it.
TEST_F(QuizTest, QuitRequestReportsIntoAOneLetterScoreFile) {
    EndsInsideADialog();
    QuizDef quiz = Numbered(2, "yes");
    quiz.score_file = "S";
    WriteQuiz("QUIZ.LXD", quiz);
    Script s;
    Answer(s, "Ann");
    s.Check([] { pc_request_quit(SIGTERM); }).Key(K_ESC);
    EXPECT_EQ(Run({"quiz"}, s), 128 + SIGTERM);
    EXPECT_NE(ReadFile("S").find("Termination:          ABORTED\r\n"), std::string::npos);
}

// The options, as main sees them: what goes to standard output and error.
struct Printed {
    int status;
    std::string out, err;
};

Printed Options(std::vector<std::string> words) {
    words.insert(words.begin(), "lexor");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    char *out_text = nullptr, *err_text = nullptr;
    size_t out_size = 0, err_size = 0;
    FILE* out = open_memstream(&out_text, &out_size);
    FILE* err = open_memstream(&err_text, &err_size);
    Printed p;
    p.status = LexorOptions(int(words.size()), argv.data(), out, err);
    std::fclose(out);
    std::fclose(err);
    p.out = out_text;
    p.err = err_text;
    std::free(out_text);
    std::free(err_text);
    return p;
}

TEST(LexorOptions, HelpAndVersionPrintAndEndTheProgram) {
    for (const char* help : {"--help", "-h"}) {
        Printed p = Options({help});
        EXPECT_EQ(p.status, 0) << help;
        EXPECT_EQ(p.err, "") << help;
        EXPECT_EQ(p.out.find("Usage: lexor [OPTION]... [DATABASE]\n"), 0u) << p.out;
        for (const char* part : {"F1", " / ", "80 x 24", "Exit status", "130", "--folder DIR", "--student NAME",
                                 "SIGWINCH"})
            EXPECT_NE(p.out.find(part), std::string::npos) << part << " in\n" << p.out;
    }
    Printed v = Options({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, "lexor (Lexora) 3.1\n");
    EXPECT_EQ(v.err, "");
}

TEST(LexorOptions, UnknownOptionOrSecondArgumentIsAUsageError) {
    for (std::vector<std::string> words : std::vector<std::vector<std::string>>{
             {"-x"}, {"--verbose"}, {"-"}, {"quiz", "more"}, {"--help", "quiz"}, {"--version", "x"},
             {"--folderx", "."}, {"--folder", ".", "a", "b"}}) {
        Printed p = Options(words);
        EXPECT_EQ(p.status, 1) << words[0];
        EXPECT_EQ(p.out, "") << words[0];
        EXPECT_EQ(p.err, "Usage: lexor [OPTION]... [DATABASE]\nTry 'lexor --help' for more information.\n");
    }
    for (const char* option : {"--folder", "--student"}) {
        Printed p = Options({"quiz", option});
        EXPECT_EQ(p.status, 1);
        EXPECT_EQ(p.err.find(std::string("lexor: option '") + option + "' needs a value\nUsage: lexor"), 0u)
            << p.err;
    }
    for (std::vector<std::string> words : std::vector<std::vector<std::string>>{
             {}, {"quiz"}, {"../quiz.lxd"}, {"--folder", ".", "quiz"}, {"--folder=/"}, {"--student", "Ann Lee"},
             {"--student", "~Ann\u00a0Lee"}, {"--student=Zoë", "--folder", "/tmp", "--", "-quiz"}}) {
        Printed p = Options(words);
        EXPECT_EQ(p.status, -1) << (words.empty() ? "" : words[0]) << ": " << p.err;
        EXPECT_EQ(p.err, "");
    }
}

// The quiz checks the options again itself, and ends with status 1 before
// it shows anything.
TEST_F(QuizTest, RefusedOptionsEndTheQuizWithStatusOne) {
    pass_opening = false;
    for (std::vector<std::string> words :
         std::vector<std::vector<std::string>>{{"--bogus"}, {"--student", ""}, {"--folder", "/no/such/folder"}})
        EXPECT_EQ(Run(words, Script{}), 1) << words[0];
}

// A folder that is none, and a name that would break the report's lines,
// are refused before the quiz starts.
TEST(LexorOptions, FolderAndStudentAreChecked) {
    struct Case {
        std::vector<std::string> words;
        const char* message;
    };
    const Case cases[] = {
        {{"--folder", "/no/such/folder"}, "lexor: --folder: '/no/such/folder' is not a folder\n"},
        {{"--folder", "/dev/null"}, "lexor: --folder: '/dev/null' is not a folder\n"},
        {{"--folder="}, "lexor: --folder: '' is not a folder\n"},
        {{"--folder", "no\x1b[2Jsuch"}, "lexor: --folder: 'no?[2Jsuch' is not a folder\n"},
        {{"--folder", "no such\x7f~"}, "lexor: --folder: 'no such?~' is not a folder\n"},
        {{"--student", ""}, "lexor: --student: the name must be UTF-8 text without control characters\n"},
        {{"--student", "Ann\nStudent Name: Bob"}, "the name must be UTF-8 text without control characters"},
        {{"--student", "Ann\x1b[2J"}, "the name must be UTF-8 text without control characters"},
        {{"--student", "Ann\xff"}, "the name must be UTF-8 text without control characters"},
        {{"--student", "Ann\x1f"}, "the name must be UTF-8 text without control characters"},
        {{"--student", "Ann\x7f"}, "the name must be UTF-8 text without control characters"},
        {{"--student", "Ann\u0080"}, "the name must be UTF-8 text without control characters"},
        {{"--student", "Ann\u009f"}, "the name must be UTF-8 text without control characters"},
    };
    for (const Case& c : cases) {
        Printed p = Options(c.words);
        EXPECT_EQ(p.status, 1) << c.words[0] << " " << c.words.back();
        EXPECT_NE(p.err.find(c.message), std::string::npos) << p.err;
    }
}

// The options work where no terminal is: the program itself, with its
// standard streams on files.
TEST(LexorOptions, WorkWithoutATerminal) {
    const std::string lexor = std::string(LEXORA_BINARY_DIR) + "/lexor";
    // A name of this process's own: other runs of the suite may share the folder.
    const std::string out = testing::TempDir() + "lexor-options-" + std::to_string(getpid()) + ".txt";
    std::string cmd = lexor + " --version </dev/null >" + out + " 2>&1";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << cmd;
    EXPECT_EQ(WEXITSTATUS(status), 0) << cmd;
    EXPECT_EQ(ReadFile(out), "lexor (Lexora) 3.1\n");
    cmd = lexor + " --bad </dev/null >/dev/null 2>" + out;
    status = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1) << cmd;
    EXPECT_EQ(ReadFile(out).find("Usage: lexor"), 0u);
    std::remove(out.c_str());
}

}  // namespace
