// The run as a whole: the command line and the derived names, the report,
// pass two's failures, and every allocation that can fail.
#include <functional>
#include <string>
#include <vector>

#include "compile_fixture.h"
#include "platform/scripted.h"
#include "winlib/wnmalloc.h"

namespace fs = std::filesystem;

namespace {

const std::string kBanner = "\nLexora Database Compiler V3.1\n\n";

}  // namespace

TEST_F(Compile, WithoutAnArgumentTheBannerAndTheUsage) {
    RunResult r = Lexcomp(nullptr);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.err, "Usage: LEXCOMP <definition filename>\n");
}

TEST_F(Compile, TheArgumentBecomesTheUpperCaseDefinitionName) {
    struct {
        const char* arg;
        int code;
        std::string err;
    } cases[] = {
        {"quiz", 0, "Cannot find database definition file QUIZ.DEF\n"},
        {"quiz.txt", 0, "Cannot find database definition file QUIZ.TXT\n"},
        {"quiz.", 0, "Cannot find database definition file QUIZ.\n"},
        {"a.b.lxd", 0, "Cannot find database definition file A.B.LXD\n"},
        {"../v1.0/geo", 0, "Cannot find database definition file ../V1.0/GEO.DEF\n"},
        {"C:\\v1.0\\geo", 0, "Cannot find database definition file C:\\V1.0\\GEO.DEF\n"},
        {"quiz.lxd", 1, "Illegal definition filename: QUIZ.LXD\n"},
        {"Quiz.$$$", 1, "Illegal definition filename: QUIZ.$$$\n"},
        {"quiz.lx$", 1, "Illegal definition filename: QUIZ.LX$\n"},
        {"sub/quiz.Lxd", 1, "Illegal definition filename: SUB/QUIZ.LXD\n"},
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
}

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
        EXPECT_EQ(Bytes(k.database).size(), 166u + 4) << k.arg;
        EXPECT_EQ(r.out.substr(kBanner.size(), r.out.find('\n', kBanner.size()) - kBanner.size()),
                  k.compiled);
    }
    for (auto& e : fs::recursive_directory_iterator(dir)) {
        std::string ext = e.path().extension();
        EXPECT_TRUE(ext != ".$$$" && ext != ".LX$") << e.path();
    }
}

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
                         "0 Questions\n");
}

TEST_F(Compile, TimeLimitsInTheReport) {
    struct {
        const char* limit;
        const char* shown;
    } cases[] = {{"45", "00:00:45"}, {"1:30:00", "01:30:00"}, {"9:06:07", "09:06:07"}, {"", "(none)"}};
    for (auto& k : cases) {
        RunResult r = Run(std::string("T=\n") + k.limit + "\n");
        EXPECT_NE(r.out.find(std::string("   Time limit ......... ") + k.shown + "\n"), std::string::npos)
            << r.out;
    }
}

TEST_F(Compile, ADatabaseThatCannotBeCreatedEndsWithCodeOne) {
    fs::create_directory("QUIZ.LXD");
    RunResult r = Run("Q=\nq\nA=\na\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Cannot create database output file QUIZ.LXD\n");
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(Files(), (std::set<std::string>{"QUIZ.DEF", "QUIZ.LXD"}));
}

// An existing database that may not be written is refused, as creating it
// would be, rather than replaced by the rename. A running program may not be
// written even by root; a read-only file by anyone else. A case the host
// lets us write after all proves nothing and is passed over.
TEST_F(Compile, ADatabaseThatMayNotBeWrittenIsKept) {
    const std::function<void()> make[] = {
        [] { fs::create_symlink(fs::read_symlink("/proc/self/exe"), "quiz.lxd"); },
        [] {
            Write("quiz.lxd", "earlier");
            fs::permissions("quiz.lxd", fs::perms::owner_read);
        },
    };
    for (auto& k : make) {
        k();
        std::string before = Bytes("quiz.lxd");
        bool refused = !std::ofstream("quiz.lxd", std::ios::in | std::ios::out | std::ios::binary);
        if (refused) {
            RunResult r = Run("Q=\nq\nA=\na\n");
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.err, "Cannot create database output file QUIZ.LXD\n");
            EXPECT_EQ(r.out, kBanner);
            EXPECT_EQ(Bytes("quiz.lxd"), before);
            EXPECT_EQ(Files(), (std::set<std::string>{"QUIZ.DEF", "quiz.lxd"}));
        }
        fs::remove("quiz.lxd");
    }
}

TEST_F(Compile, AFullDiskKeepsTheEarlierDatabase) {
    Write("QUIZ.LXD", "earlier");
    fs::create_symlink("/dev/full", "QUIZ.LX$");
    RunResult r = Run("Q=\nq\nA=\na\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Cannot write database output file QUIZ.LXD\n");
    EXPECT_EQ(Bytes("QUIZ.LXD"), "earlier");
    EXPECT_EQ(Files(), (std::set<std::string>{"QUIZ.DEF", "QUIZ.LXD"}));
}

TEST_F(Compile, ATemporaryFileThatCannotBeWrittenEndsWithCodeOne) {
    fs::create_symlink("/dev/full", "QUIZ.$$$");
    RunResult r = Run("Q=\nq\nA=\na\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Cannot write temporary file QUIZ.$$$\n");
    EXPECT_EQ(Files(), std::set<std::string>{"QUIZ.DEF"});
}

TEST_F(Compile, ATemporaryFileThatCannotBeCreated) {
    fs::create_directory("QUIZ.$$$");
    RunResult r = Run("Q=\nq\nA=\na\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "Unable to create temporary file QUIZ.$$$\n");
    EXPECT_FALSE(fs::exists("QUIZ.LXD"));
}

// Each allocation of a run, failed in turn: the memory box, then the
// compiler's own message with the line, and nothing written.
TEST_F(Compile, EveryAllocationFailureEndsThePassWithItsMessage) {
    const std::string def = "M=\nMAC\nline one\nline two\n\nQ=\nMAC\nA=\na\nQ=\nq\nA=\nb\n";
    long before = WnMallocCount();
    ASSERT_EQ(Run(def).code, 0);
    long total = WnMallocCount() - before;
    ASSERT_GT(total, 10);
    fs::remove("QUIZ.LXD");

    std::vector<std::string> lines;
    for (long k = 1; k <= total; k++) {
        SCOPED_TRACE("allocation " + std::to_string(k));
        std::string box;
        pc_start_script(Script{}.Check([&] { box = pc_snapshot().At(12, 26, 29); }).Key(13));
        WnMallocFailAt(k);
        RunResult r = Run(def);
        WnMallocFailAt(0);
        EXPECT_EQ(box, "     Insufficient memory     ");
        EXPECT_EQ(r.code, 0);
        ASSERT_EQ(r.err.rfind("File QUIZ.DEF : Line ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.substr(r.err.size() - 23), " : Insufficient memory\n");
        EXPECT_EQ(r.out, kBanner);
        EXPECT_EQ(Files(), std::set<std::string>{"QUIZ.DEF"});
        lines.push_back(r.err.substr(21, r.err.find(' ', 21) - 21));
    }
    // The two lists, then the macro (record, name, body list, list node),
    // its body lines, the questions.
    EXPECT_EQ(lines.front(), "0");
    EXPECT_EQ(lines[1], "0");
    EXPECT_EQ(lines.back(), "10");
}
