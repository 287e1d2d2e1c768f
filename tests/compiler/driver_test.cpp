// The run as a whole: the command line and the derived names, the report,
// pass two's failures, and every allocation that can fail.
#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "compile_fixture.h"
#include "platform/scripted.h"
#include "winlib/wnmalloc.h"

namespace fs = std::filesystem;

namespace {

// Standard output starts with this text in a normal run. The tests of failing runs compare the
// whole output with it, which shows that no part of the report is printed before the database is
// in place.
const std::string kBanner = "\nLexora Database Compiler V3.1\n\n";

}  // namespace

// A null argument stands for an empty command line. The banner goes to standard output and the
// usage to standard error, so the two can be checked apart.
TEST_F(Compile, WithoutAnArgumentTheBannerAndTheUsage) {
    RunResult r = Lexcomp(nullptr);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.err, "Usage: LEXCOMP <definition filename>\n");
}

TEST_F(Compile, OptionsAndArgumentsThatAreNone) {
    const std::string usage = "Usage: LEXCOMP <definition filename>\n";
    struct {
        std::vector<std::string> args;
        int code;
        // Whether the help text is expected after the banner; --version succeeds too, but prints
        // the banner alone.
        bool help;
        std::string err;
    } cases[] = {
        {{"--help"}, 0, true, ""},
        {{"-h"}, 0, true, ""},
        {{"--version"}, 0, false, ""},
        {{"-x"}, 1, false, usage},
        {{"--HELP"}, 1, false, usage},
        {{"-"}, 1, false, usage},
        {{"quiz", "more"}, 1, false, usage},
        {{"--help", "quiz"}, 1, false, usage},
    };
    // A definition that compiles is in place, so a command line wrongly taken as "quiz" would
    // leave a database, and the file list at the end of each round would show it.
    Write("QUIZ.DEF", "Q=\nq\nA=\na\n");
    for (auto& k : cases) {
        SCOPED_TRACE(k.args[0]);
        // The argument vector is built by hand because these cases need more than one argument. It
        // points into the strings of the case, which must stay unchanged while it is in use.
        std::vector<char*> argv{const_cast<char*>("lexcomp")};
        for (auto& a : k.args) argv.push_back(a.data());
        // The vector ends with a null pointer as main's does. That pointer is not an argument,
        // hence the size less one in the call.
        argv.push_back(nullptr);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int code = LexcompMain(int(argv.size() - 1), argv.data());
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, k.code);
        EXPECT_EQ(err, k.err);
        if (k.help) {
            // Searching backwards from position 0 can only match at the very start, so this checks
            // how the output begins.
            EXPECT_EQ(out.rfind(kBanner + "Usage: lexcomp <definition filename>\n", 0), 0u) << out;
            EXPECT_NE(out.find("Exit status: 0 when the database was written, 1 otherwise."),
                      std::string::npos);
        } else {
            EXPECT_EQ(out, kBanner);
        }
        EXPECT_EQ(Files(), std::set<std::string>{"QUIZ.DEF"});
    }
}

TEST_F(Compile, TheArgumentBecomesTheUpperCaseDefinitionName) {
    struct {
        const char* arg;
        int code;
        std::string err;
    } cases[] = {
        {"quiz", 1, "Cannot find database definition file QUIZ.DEF\n"},
        {"quiz.txt", 1, "Cannot find database definition file QUIZ.TXT\n"},
        {"quiz.", 1, "Cannot find database definition file QUIZ.\n"},
        {"a.b.lxd", 1, "Cannot find database definition file A.B.LXD\n"},
        {"../v1.0/geo", 1, "Cannot find database definition file ../V1.0/GEO.DEF\n"},
        {"C:\\v1.0\\geo", 1, "Cannot find database definition file C:\\V1.0\\GEO.DEF\n"},
        {"\xC3\xA9t\xC3\xA9", 1, "Cannot find database definition file \xC3\xA9T\xC3\xA9.DEF\n"},
        {"quiz.lxd", 1, "Illegal definition filename: QUIZ.LXD\n"},
        {"Quiz.$$$", 1, "Illegal definition filename: QUIZ.$$$\n"},
        {"quiz.lx$", 1, "Illegal definition filename: QUIZ.LX$\n"},
        {"sub/quiz.Lxd", 1, "Illegal definition filename: SUB/QUIZ.LXD\n"},
        {"sub/.quiz", 1, "Cannot find database definition file SUB/.QUIZ\n"},
    };
    for (auto& k : cases) {
        RunResult r = Lexcomp(k.arg);
        EXPECT_EQ(r.code, k.code) << k.arg;
        EXPECT_EQ(r.err, k.err) << k.arg;
        EXPECT_EQ(r.out, kBanner) << k.arg;
        EXPECT_TRUE(Files().empty()) << k.arg;
    }
    std::string huge(5000, 'q');
    EXPECT_EQ(Lexcomp(huge.c_str()).code, 1);
    // The longest name taken, 4096 characters, is looked for; one character
    // more is refused.
    std::string longest(4096, 'q');
    EXPECT_EQ(Lexcomp(longest.c_str()).err,
              "Cannot find database definition file " + std::string(4096, 'Q') + ".DEF\n");
    longest += 'q';
    EXPECT_EQ(Lexcomp(longest.c_str()).err, "Illegal definition filename: " + std::string(4097, 'Q') + "\n");
}

// Files and directories are found whatever their case, and a backslash separates directories as a
// slash does. The database gets an upper-case name in the directory as it is spelled on disk, so
// "v1.0/sub/geo" gives v1.0/Sub/GEO.LXD, while the report shows the whole path in upper case. The
// base name ends at the first dot: A.B.LXD compiles to A.LXD.
TEST_F(Compile, TheDatabaseGoesBesideTheDefinitionFile) {
    fs::create_directories("v1.0/Sub");
    struct {
        const char* file;
        const char* arg;
        const char* database;
        const char* compiled;
    } cases[] = {
        {"quiz.def", "quiz", "QUIZ.LXD", "File QUIZ.DEF compiled to file QUIZ.LXD"},
        {"a.b.lxd", "a.b.lxd", "A.LXD", "File A.B.LXD compiled to file A.LXD"},
        {"Notes.txt", "notes.txt", "NOTES.LXD", "File NOTES.TXT compiled to file NOTES.LXD"},
        {"v1.0/Sub/geo.def", "v1.0/sub/geo", "v1.0/Sub/GEO.LXD",
         "File V1.0/SUB/GEO.DEF compiled to file V1.0/SUB/GEO.LXD"},
        {"v1.0/Sub/hist.def", "V1.0\\SUB\\HIST", "v1.0/Sub/HIST.LXD",
         "File V1.0\\SUB\\HIST.DEF compiled to file V1.0\\SUB\\HIST.LXD"},
    };
    for (auto& k : cases) {
        Write(k.file, "Q=\nq\nA=\na\n");
        RunResult r = Lexcomp(k.arg);
        EXPECT_EQ(r.code, 0) << k.arg << r.err;
        // Header and one index entry make 152 + 14 = 166 bytes; "q" and "a" with their newlines
        // add 4.
        EXPECT_EQ(Bytes(k.database).size(), 166u + 4) << k.arg;
        // Cuts out the first line after the banner, which names both files.
        EXPECT_EQ(r.out.substr(kBanner.size(), r.out.find('\n', kBanner.size()) - kBanner.size()),
                  k.compiled);
    }
    // The search goes through the subdirectories too, since the work files are made beside the
    // database.
    for (auto& e : fs::recursive_directory_iterator(scratch.path)) {
        std::string ext = e.path().extension();
        EXPECT_TRUE(ext != ".$$$" && ext != ".LX$") << e.path();
    }
}

// The total weight is 2 + 3 = 5. Both macros are listed in the spelling and order of their
// definitions, although the second has the same name and is never used. Empty lines and comments
// count among the 32 source lines. With no warnings, the report has no line for them.
TEST_F(Compile, TheReportOfAFullConfiguration) {
    RunResult r = Run("A comment.\nN=\nWorld capitals\nT=\n1:30:00\nS=\nC=\nD=\nF=\nSCORES.TXT\n"
                      "M=\nCap\nWhat is the capital of\n\nM=\nCAP\nunused\n\nW=\n2\n"
                      "Q=\nCap\nFrance?\nA=\nParis\nW=\n3\nQ=\nCap\nSpain?\nA=\nMadrid\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, kBanner +
                         "File QUIZ.DEF compiled to file QUIZ.LXD\n\n"
                         "Configuration\n\n"
                         "   Name ............... \"World capitals\"\n"
                         "   Total weight ....... 5\n"
                         "   Score filename ..... \"SCORES.TXT\"\n"
                         "   Time limit ......... 01:30:00\n"
                         "   Mode lock .......... Sequential\n"
                         "   Clear command ...... Disabled\n"
                         "   Answer display ..... Disabled\n"
                         "\nMacros\n\n"
                         "   Cap\n"
                         "   CAP\n"
                         "\n32 Source lines\n"
                         "2 Questions\n");
}

// An empty definition still compiles with code 0. Settings not given show as "(none)", the clear
// command and the answer display are enabled unless C= and D= turn them off, the Macros section is
// left out, and the one warning adds a last line.
TEST_F(Compile, TheReportOfAnEmptyConfiguration) {
    RunResult r = Run("");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, kBanner +
                         "File QUIZ.DEF compiled to file QUIZ.LXD\n\n"
                         "Configuration\n\n"
                         "   Name ............... (none)\n"
                         "   Total weight ....... 0\n"
                         "   Score filename ..... (none)\n"
                         "   Time limit ......... (none)\n"
                         "   Mode lock .......... (none)\n"
                         "   Clear command ...... Enabled\n"
                         "   Answer display ..... Enabled\n"
                         "\n0 Source lines\n"
                         "0 Questions\n"
                         "1 Warnings\n");
}

TEST_F(Compile, TimeLimitsInTheReport) {
    struct {
        const char* limit;
        const char* shown;
    } cases[] = {{"45", "00:00:45"}, {"1:30:00", "01:30:00"}, {"9:06:07", "09:06:07"},
                 {"1:00:00", "01:00:00"}, {"", "(none)"}};
    for (auto& k : cases) {
        RunResult r = Run(std::string("T=\n") + k.limit + "\n");
        EXPECT_NE(r.out.find(std::string("   Time limit ......... ") + k.shown + "\n"), std::string::npos)
            << r.out;
    }
}

TEST_F(Compile, ADatabaseThatCannotBeCreatedEndsWithCodeOne) {
    // A directory at the database's name cannot be opened for writing, not even by root, so this
    // failure does not depend on who runs the tests.
    fs::create_directory("QUIZ.LXD");
    RunResult r = Run("Q=\nq\nA=\na\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Cannot create database output file QUIZ.LXD\n");
    EXPECT_EQ(r.out, kBanner);
    // The directory is still there, and neither work file is left beside it.
    EXPECT_EQ(Files(), (std::set<std::string>{"QUIZ.DEF", "QUIZ.LXD"}));
}

// An existing database that may not be written is refused, as creating it
// would be, rather than replaced by the rename. A running program may not be
// written even by root; a read-only file by anyone else. A case the host
// lets us write after all proves nothing and is passed over.
TEST_F(Compile, ADatabaseThatMayNotBeWrittenIsKept) {
    // Each function puts a file that cannot be written under the name quiz.lxd. The lower-case
    // spelling also checks that an existing database is found whatever its case.
    const std::function<void()> make[] = {
        [] { fs::create_symlink(fs::read_symlink("/proc/self/exe"), "quiz.lxd"); },
        [this] {
            Write("quiz.lxd", "earlier");
            fs::permissions("quiz.lxd", fs::perms::owner_read);
        },
    };
    for (auto& k : make) {
        k();
        std::string before = Bytes("quiz.lxd");
        // Opening for both reading and writing does not truncate, so the probe leaves the bytes as
        // they are when it succeeds.
        bool refused = !std::ofstream("quiz.lxd", std::ios::in | std::ios::out | std::ios::binary);
        if (refused) {
            RunResult r = Run("Q=\nq\nA=\na\n");
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.err, "Cannot create database output file QUIZ.LXD\n");
            EXPECT_EQ(r.out, kBanner);
            EXPECT_EQ(Bytes("quiz.lxd"), before);
            // No second database in upper case may appear beside the protected one.
            EXPECT_EQ(Files(), (std::set<std::string>{"QUIZ.DEF", "quiz.lxd"}));
        }
        // Clears the name for the next case. For the link this removes the link itself, not the
        // program it points to.
        fs::remove("quiz.lxd");
    }
}

// Under a file size limit the failing write ends the run with its message
// and code 1; neither work file is left, and an earlier database stays.
TEST_F(Compile, AFileSizeLimitEndsTheRunWithNoFileLeft) {
    std::string q(70, 'q');
    Write("QUIZ.DEF", "Q=\n" + q + "\n" + q + "\nA=\na\n");   // 147 text bytes, 313 in the database
    struct {
        // The two text lines alone take 142 bytes with their newlines, so a limit of 100 stops the
        // temporary file. A limit of 200 leaves room for the text but not for the database, which
        // puts 166 bytes of header and index in front of it.
        rlim_t limit;
        const char* err;
    } cases[] = {
        {100, "Cannot write temporary file QUIZ.$$$\n"},
        {200, "Cannot write database output file QUIZ.LXD\n"},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.limit);
        // Written anew for each case and outside the limit, to show that a failed run keeps the
        // earlier database.
        Write("QUIZ.LXD", "earlier");
        std::string err = "/dev/null";
        int code = InChild("quiz", [&] {
            // Standard error goes to a file so that the message can be read after the child has
            // ended. The limit applies to this file as well, but the messages are shorter than 100
            // bytes.
            int fd = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 2);
            // The default action of SIGXFSZ would kill the process. With the signal ignored the
            // write fails with an error instead, which is what the compiler has to report.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit r{k.limit, k.limit};
            setrlimit(RLIMIT_FSIZE, &r);
        });
        EXPECT_EQ(code, 1);
        EXPECT_EQ(Bytes("err.txt"), k.err);
        EXPECT_EQ(Bytes("QUIZ.LXD"), "earlier");
        EXPECT_EQ(Files(), (std::set<std::string>{"QUIZ.DEF", "QUIZ.LXD", "err.txt"}));
    }
}

// A link at a work file's name is not followed: the file it names keeps its
// bytes, and the database is a file of its own.
TEST_F(Compile, ALinkAtAWorkFilesNameIsNotFollowed) {
    Write("victim", "precious");
    fs::create_symlink("victim", "QUIZ.$$$");
    fs::create_symlink("victim", "QUIZ.LX$");
    RunResult r = Run("Q=\nq\nA=\na\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Bytes("victim"), "precious");
    // Had the link been kept and renamed into place, the database would now be a link to the
    // victim.
    EXPECT_FALSE(fs::is_symlink("QUIZ.LXD"));
    EXPECT_EQ(Load("QUIZ.LXD").questions.size(), 1u);
    // Both links are gone, so they were replaced or removed and not merely avoided.
    EXPECT_EQ(Files(), (std::set<std::string>{"QUIZ.DEF", "QUIZ.LXD", "victim"}));
}

// Two compiles of one file at the same moment: the second waits for the
// first, so both end well and the database is whole.
TEST_F(Compile, TwoCompilesOfOneFileAtOnceLeaveAWholeDatabase) {
    std::string def;
    for (int i = 0; i < 400; i++) def += "Q=\nQuestion " + std::to_string(i) + "\nA=\nanswer\n";
    // One undisturbed run gives the bytes that each later round must reproduce.
    ASSERT_EQ(Run(def).code, 0);
    const std::string good = Bytes("QUIZ.LXD");
    // Whether the two runs overlap is up to the scheduler, so the race is repeated to make a
    // collision likely.
    for (int round = 0; round < 50; round++) {
        SCOPED_TRACE(round);
        pid_t a = fork();
        // The forked process leaves through _exit, so it neither goes on with the tests nor
        // flushes output buffers copied from its parent.
        if (a == 0) _exit(InChild("quiz"));
        int b = InChild("quiz");
        int status = 0;
        // Both runs must be over before the files are examined, or a work file still in use would
        // be taken for one left behind.
        waitpid(a, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(b, 0);
        ASSERT_EQ(Bytes("QUIZ.LXD"), good);
        ASSERT_EQ(Files(), (std::set<std::string>{"QUIZ.DEF", "QUIZ.LXD"}));
    }
}

// A report that cannot reach its reader fails the run, though the database
// was written.
TEST_F(Compile, AReportThatCannotBeWrittenEndsWithCodeOne) {
    Write("QUIZ.DEF", "Q=\nq\nA=\na\n");
    // /dev/full can be opened like any file but fails each write as if the disk were full.
    EXPECT_EQ(InChild("quiz", [] { freopen("/dev/full", "w", stdout); }), 1);
    EXPECT_EQ(InChild("quiz", [] {
                  int p[2];
                  // An exit code of 99 keeps a failed setup apart from the 1 that the test
                  // expects.
                  if (pipe(p) != 0) _exit(99);
                  // With the read end closed, a write to the pipe raises SIGPIPE. That signal is
                  // ignored below, so the write returns an error and the run can end with its own
                  // code.
                  close(p[0]);
                  dup2(p[1], 1);
                  std::signal(SIGPIPE, SIG_IGN);
              }),
              1);
    EXPECT_EQ(Load("QUIZ.LXD").questions.size(), 1u);
}

TEST_F(Compile, ATemporaryFileThatCannotBeCreated) {
    // The directory makes creating the file fail, which has a message different from that of a
    // failed write to it.
    fs::create_directory("QUIZ.$$$");
    RunResult r = Run("Q=\nq\nA=\na\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Unable to create temporary file QUIZ.$$$\n");
    EXPECT_FALSE(fs::exists("QUIZ.LXD"));
}

// Each allocation of a run, failed in turn from the first until a run
// needs no more: the memory box, then the compiler's own message with the
// line, code 1, and nothing written.
TEST_F(Compile, EveryAllocationFailureEndsThePassWithItsMessage) {
    // BIG's body line is longer than a block of kept macros.
    const std::string def = "M=\nMAC\nline one\nline two\n\nM=\nBIG\n" + std::string(40000, 'x') +
                            "\n\nQ=\nMAC\nA=\na\nQ=\nq\nA=\nb\n";
    std::vector<std::string> lines;
    // The loop has no upper bound of its own; it ends at the first k that is larger than the
    // number of allocations a run makes.
    for (long k = 1;; k++) {
        SCOPED_TRACE("allocation " + std::to_string(k));
        std::string box;
        // The script first copies the 29 cells that hold the message, then presses Enter to close
        // the box. The order matters, as the text has to be read while the box is up.
        pc_start_script(Script{}.Check([&] { box = pc_snapshot().At(12, 26, 29); }).Key(13));
        long before = WnMallocCount();
        WnMallocFailAt(k);
        RunResult r = Run(def);
        // Switches the failure off again, so that loading the database below is not affected.
        WnMallocFailAt(0);
        // The counter is never reset, so the run's own share is the difference. A count below k
        // means that the chosen allocation never came and the run went undisturbed.
        if (WnMallocCount() - before < k) {   // the run is through before the k-th
            EXPECT_EQ(r.code, 0) << r.err;
            EXPECT_EQ(Load("QUIZ.LXD").questions.size(), 2u);
            break;
        }
        EXPECT_EQ(box, "     Insufficient memory     ");
        EXPECT_EQ(r.code, 1);
        ASSERT_EQ(r.err.rfind("File QUIZ.DEF : Line ", 0), 0u) << r.err;
        // 23 is the length of the expected ending, newline included.
        EXPECT_EQ(r.err.substr(r.err.size() - 23), " : Insufficient memory\n");
        EXPECT_EQ(r.out, kBanner);
        EXPECT_EQ(Files(), std::set<std::string>{"QUIZ.DEF"});
        // The prefix "File QUIZ.DEF : Line " is 21 characters long; the number runs from there to
        // the next blank.
        lines.push_back(r.err.substr(21, r.err.find(' ', 21) - 21));
    }
    // The questions' index, then the block the macros are kept in, the block
    // of BIG's long line.
    EXPECT_EQ(lines, (std::vector<std::string>{"0", "2", "8"}));
}
