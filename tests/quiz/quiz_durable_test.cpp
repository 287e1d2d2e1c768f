// What a report puts on the disk before the score file's lock is released:
// the file as it ends, and the folder's entry of a file the report made.
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "quiz/lexor.h"
#include "tests/quiz/quiz_fixture.h"

namespace {

// Every fsync of this test process, as "FILE size" or "folder".
std::vector<std::string> synced;

void Note(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        synced.push_back("folder");
        return;
    }
    char target[4096];
    ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    std::string path(target, n > 0 ? size_t(n) : 0);
    synced.push_back(path.substr(path.rfind('/') + 1) + " " + std::to_string(st.st_size));
}

}  // namespace

// Passes every call on to the C library's fsync, noting what it syncs.
extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static const Fsync real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    Note(fd);
    return real(fd);
}

namespace {

struct SyncCase {
    const char* what;
    bool existing;       // the score file holds a report before
    bool fails;          // a file size limit cuts the write short
    std::vector<std::string> synced;   // sizes: "before" or "after" the report
};
void PrintTo(const SyncCase& c, std::ostream* os) {
    *os << c.what;
}

class ReportSync : public QuizTest, public ::testing::WithParamInterface<SyncCase> {};

TEST_P(ReportSync, PutsTheFileAsItEndsAndANewFilesEntryOnTheDisk) {
    const SyncCase& c = GetParam();
    QuizDef quiz = Numbered(1, "yes");
    quiz.score_file = "SCORES.TXT";
    WriteQuiz("QUIZ.LXD", quiz);
    const std::string earlier = "Student Name:         Zoe\r\nDatabase Name:        Earlier\r\n";
    if (c.existing) {
        FILE* f = std::fopen("SCORES.TXT", "wb");
        std::fwrite(earlier.data(), 1, earlier.size(), f);
        std::fclose(f);
    }
    const size_t before = c.existing ? earlier.size() : 0;
    if (c.fails) {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {rlim_t(before + 100), rlim_t(before + 100)};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    Script s;
    Answer(s, "Ann");
    s.Check([] { synced.clear(); });
    Answer(s, "yes");
    if (c.fails) s.Key(K_ENTER);   // the score file's box
    s.Key(K_ENTER);
    Exit(s);
    EXPECT_EQ(Run({"quiz"}, s), 0);
    const std::string after = std::to_string(ReadFile("SCORES.TXT").size());
    std::vector<std::string> expected;
    for (const std::string& e : c.synced)
        expected.push_back(e == "before" ? "SCORES.TXT " + std::to_string(before)
                           : e == "after" ? "SCORES.TXT " + after
                                          : e);
    EXPECT_EQ(synced, expected);
    if (c.fails) {
        EXPECT_EQ(after, std::to_string(before));   // cut back to what it held
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reports, ReportSync,
    ::testing::Values(SyncCase{"NewFile", false, false, {"after", "folder"}},
                      SyncCase{"AppendedToReports", true, false, {"after"}},
                      SyncCase{"NewFileCutBack", false, true, {"before"}},
                      SyncCase{"ReportsCutBack", true, true, {"before"}}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
