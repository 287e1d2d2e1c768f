// The definition file read whole: its bytes as they stand, a NUL byte noted
// wherever it stands, a file that grows while it is read read to its end,
// and the text given back once pass one is done with it.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "compile_fixture.h"
#include "winlib/wnmalloc.h"

namespace {

struct Loaded {
    bool ok;
    std::string text;
    bool nul;
};

// What the run's record holds after reading the named file.
Loaded ReadWhole(const char* name, const char* mode) {
    auto c = std::make_unique<COMPILE>();
    DOSFILE* fp = dos_fopen(name, mode);
    if (!fp) {
        ADD_FAILURE() << "cannot open " << name;
        return {false, "", false};
    }
    bool ok = SourceLoad(*c, fp);
    dos_fclose(fp);
    return {ok, std::string(c->Source.Text.get(), c->Source.Size), c->Source.HasNul};
}

// A run's record for QUIZ.DEF as the driver sets it up, and what the run
// took given back at the end.
struct Record {
    std::unique_ptr<COMPILE> c = std::make_unique<COMPILE>();
    Record() {
        std::strcpy(c->DefName, "QUIZ.DEF");
        std::strcpy(c->DbName, "QUIZ.LXD");
        std::strcpy(c->TempName, "QUIZ.$$$");
        std::strcpy(c->WorkName, "QUIZ.LX$");
        c->Questions = static_cast<INDEXENTRY*>(WnCalloc(MAX_QUESTIONS, sizeof(INDEXENTRY)));
        EXPECT_NE(c->Questions, nullptr);
    }
    ~Record() {
        PassOneClose(*c);
        WnFree(c->Questions);
        MacroFreeAll(*c);
    }
};

}  // namespace

// The text is read in pieces of 64 KB and looked at sixteen bytes a step:
// a NUL byte is noted at the first and last byte of a step, of a piece and
// of the file, and a file without one is never taken to hold one.
TEST_F(Compile, TheDefinitionIsReadWholeWithItsNulBytesNoted) {
    for (size_t n : {0, 1, 15, 16, 17, 33, 65535, 65536, 65537, 131077}) {
        SCOPED_TRACE(n);
        std::string text(n, 'x');
        Write("PLAIN.DEF", text);
        Loaded plain = ReadWhole("PLAIN.DEF", "rf");
        EXPECT_TRUE(plain.ok);
        EXPECT_EQ(plain.text, text);
        EXPECT_FALSE(plain.nul);
    }
    const size_t n = 131077;   // two whole pieces and five bytes
    for (size_t at : {size_t(0), size_t(15), size_t(16), size_t(65535), size_t(65536), n - 5, n - 1}) {
        SCOPED_TRACE(at);
        std::string text(n, 'x');
        text[at] = 0;
        Write("NUL.DEF", text);
        Loaded nul = ReadWhole("NUL.DEF", "rf");
        EXPECT_EQ(nul.text, text);
        EXPECT_TRUE(nul.nul);
    }
}

// A file's length is taken when it is opened; one that grows after that, as
// a pipe's text does from nothing, is still read to its end.
TEST_F(Compile, ADefinitionThatGrowsWhileItIsReadIsReadWhole) {
    ASSERT_EQ(mkfifo("GROWS.DEF", 0600), 0);
    std::string text;
    for (int i = 0; i < 6000; i++) text += "Q=\nquestion " + std::to_string(i) + "\nA=\nanswer\n";
    ASSERT_GT(text.size(), 2u * 65536);
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open("GROWS.DEF", O_WRONLY);
        for (size_t at = 0; fd >= 0 && at < text.size();) {
            ssize_t k = write(fd, text.data() + at, text.size() - at);
            if (k <= 0) _exit(1);
            at += size_t(k);
        }
        _exit(fd >= 0 ? 0 : 1);
    }
    Loaded grown = ReadWhole("GROWS.DEF", "r");
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(grown.ok);
    EXPECT_EQ(grown.text.size(), text.size());
    EXPECT_TRUE(grown.text == text);
    EXPECT_FALSE(grown.nul);
}

// Pass one gives the definition's text back before the database is
// written, so that a large definition is not held through pass two.
TEST_F(Compile, PassOneGivesTheTextBackWhenItEnds) {
    Write("QUIZ.DEF", "Q=\nwith\ttab\nA=\na\n");
    Record run;
    COMPILE& c = *run.c;
    EXPECT_TRUE(PassOne(c));
    EXPECT_EQ(c.QuestionCount, 1);
    EXPECT_EQ(c.Source.Text, nullptr);
    EXPECT_EQ(c.Source.Line.capacity(), std::string().capacity());
}

// A temporary file cut short after pass one reads back without an error,
// and still no database is written from it.
TEST_F(Compile, ATemporaryFileCutShortWritesNoDatabase) {
    Write("QUIZ.DEF", "Q=\nquestion\nA=\nanswer\n");
    Record run;
    COMPILE& c = *run.c;
    ASSERT_TRUE(PassOne(c));
    ASSERT_EQ(truncate("QUIZ.$$$", 5), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PassTwo(c));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot open temporary file QUIZ.$$$\n");
    PassOneClose(c);
    EXPECT_EQ(Files(), (std::set<std::string>{"QUIZ.DEF"}));
}
