// What lexcomp leaves on the author's console: the exact definition a dump
// writes, the report and the messages in the order they were made, the built
// program under a closed pipe and a file size limit, and standard output's
// error state before and after a run.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "compile_fixture.h"
#include "tests/support/quizdb.h"

namespace {

const std::string kBanner = "\nLexora Database Compiler V3.1\n\n";
const std::string kHeading =
    "Written back from a compiled database by lexcomp --dump. Macros of the\n"
    "original definition are expanded: their text stands in their place.\n";
const std::string kMacroHeading =
    "An answer with blanks that the compiler would join stands in a macro of\n"
    "its own, ANSWER and a number, as only a macro's lines are kept as they are.\n";

// The exit code of a child, or 128 + the signal it died of.
int Status(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Standard output and standard error of a child both into out.txt, the one
// file a console would show them in.
void IntoOutTxt() {
    int fd = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    close(fd);
}

// The built lexcomp with the argument in a process of its own, its output
// in out.txt unless setup sends it elsewhere. It starts with the signals'
// own actions, whatever the test runner ignores.
int Program(const std::string& arg, const std::function<void()>& setup = [] {}) {
    const std::string program = std::string(LEXORA_BINARY_DIR) + "/lexcomp";
    std::string a = arg;
    char* argv[] = {const_cast<char*>(program.c_str()), a.data(), nullptr};
    pid_t pid = fork();
    if (pid == 0) {
        IntoOutTxt();
        std::signal(SIGPIPE, SIG_DFL);
        std::signal(SIGXFSZ, SIG_DFL);
        setup();
        execv(program.c_str(), argv);
        _exit(127);
    }
    return Status(pid);
}

// The driver with these arguments in a forked child, its output in out.txt:
// before the run, standard output's stream is left with a failed write on
// record; after it, the child ends with 2 if the stream still has an error
// on record, else with the run's code. With full set the run writes into
// /dev/full.
int StaleStream(std::vector<std::string> args, bool full) {
    std::vector<char*> argv{const_cast<char*>("lexcomp")};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        IntoOutTxt();
        int out = dup(1);
        int dev_full = open("/dev/full", O_WRONLY);
        dup2(dev_full, 1);
        std::fputs("lost", stdout);
        std::fflush(stdout);
        if (!full) dup2(out, 1);
        int code = LexcompMain(int(args.size()) + 1, argv.data());
        dup2(out, 1);
        _exit(std::ferror(stdout) ? 2 : code);
    }
    return Status(pid);
}

}  // namespace

// The definition a dump writes, line for line: the settings in the order
// pass one reads them, a weight only where it changes, and a macro for an
// answer the compiler would join, named clear of every word of the text.
TEST_F(Compile, ADumpWritesTheDefinitionLineForLine) {
    TestQuiz plain;
    plain.questions = {{{"First?"}, {"one"}, 1}, {{"Second?"}, {"two"}, 2}, {{"Third?"}, {"three"}, 2}};
    TestQuiz full;
    full.title = "Capitals";
    full.time_limit = 90;
    full.score_file = "S.TXT";
    full.mode_lock = MODE_RANDOM;
    full.no_clear = full.no_answer_display = 1;
    full.questions = {{{"answer1 is a word?"}, {"x  y"}, 1}, {{"Next"}, {"b", " c"}, 1}};
    TestQuiz minute;
    minute.time_limit = 60;
    minute.questions = {{{"q"}, {"a"}, 1}};
    struct {
        const char* what;
        TestQuiz quiz;
        std::string text;
    } cases[] = {
        {"no settings, no macros", plain,
         kHeading + "\n\nQ=\nFirst?\nA=\none\n\nW=\n2\nQ=\nSecond?\nA=\ntwo\n\nQ=\nThird?\nA=\nthree\n"},
        {"every setting and two macros", full,
         kHeading + kMacroHeading + "\nN=\nCapitals\nT=\n1:30\nF=\nS.TXT\nR=\nC=\nD=\n" +
             "\nM=\nANSWER2\nx  y\n\nM=\nANSWER3\n c\n" +
             "\nQ=\nanswer1 is a word?\nA=\nANSWER2\n\nQ=\nNext\nA=\nb\nANSWER3\n"},
        {"a time limit of a minute", minute, kHeading + "\nT=\n1:00\n\nQ=\nq\nA=\na\n"},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        Write("QUIZ.LXD", DatabaseBytes(k.quiz));
        DUMPED d;
        ASSERT_TRUE(DumpDatabase("QUIZ.LXD", false, d)) << d.why;
        EXPECT_EQ(d.text, k.text);
    }
    // A title given twice stands as both values, the longer first; one
    // macro is the first of the numbers.
    ASSERT_EQ(Run("N=\nGeography of Europe\nN=\nGeography\nM=\nTWO\nx  y\n\nQ=\nq\nA=\nTWO\n").code, 0);
    DUMPED d;
    ASSERT_TRUE(DumpDatabase("QUIZ.LXD", false, d)) << d.why;
    EXPECT_EQ(d.text, kHeading + kMacroHeading + "\nN=\nGeography of Europe\nN=\nGeography\n" +
                          "\nM=\nANSWER1\nx  y\n\nQ=\nq\nA=\nANSWER1\n");
}

// A time limit takes the shortest of its forms: seconds below a minute,
// minutes below an hour.
TEST_F(Compile, ADumpWritesATimeLimitInItsShortestForm) {
    struct {
        int16_t seconds;
        const char* text;
    } cases[] = {
        {1, "1"}, {59, "59"}, {120, "2:00"}, {3599, "59:59"}, {3600, "1:00:00"}, {3661, "1:01:01"},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.seconds);
        TestQuiz quiz;
        quiz.time_limit = k.seconds;
        Write("QUIZ.LXD", DatabaseBytes(quiz));
        DUMPED d;
        ASSERT_TRUE(DumpDatabase("QUIZ.LXD", false, d)) << d.why;
        EXPECT_EQ(d.text, kHeading + "\nT=\n" + k.text + "\n");
    }
}

// Standard output is fully buffered into a file, standard error is not: each
// message still comes after the report written before it.
TEST_F(Compile, MessagesFollowTheReportOnOneConsole) {
    struct {
        const char* arg;
        std::string def, starts;
    } cases[] = {
        {"nosuch", "", kBanner + "Cannot find database definition file NOSUCH.DEF\n"},
        {"quiz", "Q=\nq\n", kBanner + "File QUIZ.DEF : Line 2 : Answer omitted\n"},
        {"quiz", "Q=\nq\nA=\nand/or\n",
         kBanner +
             "File QUIZ.DEF : Line 4 : Warning: Answer holds '/', the menu key, which the answer field "
             "cannot take\nFile QUIZ.DEF compiled to file QUIZ.LXD\n"},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.def);
        Write("QUIZ.DEF", k.def);
        Program(k.arg);
        std::string out = Bytes("out.txt");
        EXPECT_EQ(out.substr(0, k.starts.size()), k.starts) << out;
    }
}

// The built program turns a closed pipe and a file size limit into its
// message and exit code 1 rather than dying of the signal.
TEST_F(Compile, TheProgramEndsWithCodeOneWhereAWriteIsRefused) {
    Write("QUIZ.DEF", "Q=\n" + std::string(70, 'q') + "\n" + std::string(70, 'q') + "\nA=\na\n");
    EXPECT_EQ(Program("quiz",
                      [] {
                          int p[2];
                          if (pipe(p) != 0) _exit(99);
                          close(p[0]);
                          dup2(p[1], 1);
                      }),
              1);
    EXPECT_EQ(Bytes("out.txt"), "Cannot write the report to standard output\n");
    EXPECT_EQ(Program("quiz",
                      [] {
                          rlimit r{100, 100};
                          setrlimit(RLIMIT_FSIZE, &r);
                      }),
              1);
    EXPECT_EQ(Bytes("out.txt"), kBanner + "Cannot write temporary file QUIZ.$$$\n");
    // 292 000 bytes of text after 56 152 of header and index: the limit
    // falls in the last piece of the text, written past the stream's buffer,
    // so the flush before the rename has nothing left to fail on.
    std::string def;
    for (int i = 0; i < 4000; i++) def += "Q=\n" + std::string(70, 'q') + "\nA=\na\n";
    Write("QUIZ.DEF", def);
    const std::string earlier = Bytes("QUIZ.LXD");
    EXPECT_EQ(Program("quiz",
                      [] {
                          rlimit r{330000, 330000};
                          setrlimit(RLIMIT_FSIZE, &r);
                      }),
              1);
    EXPECT_EQ(Bytes("out.txt"), kBanner + "Cannot write database output file QUIZ.LXD\n");
    EXPECT_EQ(Bytes("QUIZ.LXD"), earlier);
    EXPECT_EQ(Files(), (std::set<std::string>{"QUIZ.DEF", "QUIZ.LXD", "out.txt"}));
}

// A failed write of an earlier writer on standard output does not fail a
// run, and a run that could not write leaves no error behind for the
// program that called it.
TEST_F(Compile, StandardOutputsErrorStateIsTheRunsOwn) {
    Write("QUIZ.DEF", "Q=\nq\nA=\na\n");
    EXPECT_EQ(StaleStream({"quiz"}, false), 0);
    EXPECT_NE(Bytes("out.txt").find("\n1 Questions\n"), std::string::npos) << Bytes("out.txt");
    EXPECT_EQ(StaleStream({"--dump", "QUIZ.LXD"}, false), 0);
    EXPECT_NE(Bytes("out.txt").find("\nQ=\nq\nA=\na\n"), std::string::npos) << Bytes("out.txt");

    EXPECT_EQ(StaleStream({"quiz"}, true), 1);
    EXPECT_EQ(Bytes("out.txt"), "Cannot write the report to standard output\n");
    EXPECT_EQ(StaleStream({"--dump", "QUIZ.LXD"}, true), 1);
    EXPECT_EQ(Bytes("out.txt"), "Cannot write the definition to standard output\n");
}

// A name of one character is a name: shown quoted, not as none.
TEST_F(Compile, TheReportQuotesANameOfOneCharacter) {
    RunResult r = Run("N=\nX\nF=\nY\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("   Name ............... \"X\"\n   Total weight ....... 0\n"
                         "   Score filename ..... \"Y\"\n"),
              std::string::npos)
        << r.out;
}
