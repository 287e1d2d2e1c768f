// DOS file services on the host: text and binary streams, DOS names found
// without regard to case, find-first patterns, the current directory in DOS
// form, PATH, and the extended errors of failing calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace fs = std::filesystem;

namespace {

// Each test runs in its own scratch folder, made the current directory, so the short relative
// names below reach the same files through the host calls and through the DOS calls.
class Dos : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/lexdosXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // Taken before the change of directory, since TearDown needs the way back.
        saved = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override {
        // Leaving comes before deleting, so the process never stands in a folder that is gone. A
        // test may also have moved elsewhere itself.
        fs::current_path(saved);
        fs::remove_all(dir);
    }
    static void Write(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before a test opens it.
        std::ofstream(name, std::ios::binary) << bytes;
    }
    // A missing file gives an empty string, just as an empty one does, so tests that care which it
    // is also ask fs::exists.
    static std::string Read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static std::string ReadAll(DOSFILE* fp) {
        std::string out;
        // c stays an int until it has been compared with DOS_EOF; only then is it narrowed to a
        // char.
        for (int c; (c = dos_getc(fp)) != DOS_EOF;) out += char(c);
        return out;
    }
    static int ExtErr(uint8_t* errclass = nullptr) {
        DOSERROR e{};
        int code = dos_exterr(&e);
        if (errclass) *errclass = e.errclass;
        return code;
    }
    fs::path dir, saved;
};

}  // namespace

TEST_F(Dos, TextReadDropsCrBeforeLfAndStopsAtCtrlZ) {
    // The literal is split after \x1A because a hex escape takes every hex digit that follows, and
    // "after" begins with two.
    Write("t.txt", "a\r\nb\rc\r\r\nd\x1A" "after");
    DOSFILE* fp = dos_fopen("t.txt", "r");
    ASSERT_NE(fp, nullptr);
    // Only a CR directly before LF goes: "b\rc" keeps its CR, and "\r\r\n" loses one of two. The
    // next read must still report the end, although bytes follow the Ctrl-Z.
    EXPECT_EQ(ReadAll(fp), "a\nb\rc\r\nd");
    EXPECT_EQ(dos_getc(fp), DOS_EOF);
    EXPECT_EQ(dos_ferror(fp), 0);
    dos_fclose(fp);
    fp = dos_fopen("t.txt", "rb");
    EXPECT_EQ(ReadAll(fp), "a\r\nb\rc\r\r\nd\x1A" "after");
    dos_fclose(fp);
}

TEST_F(Dos, TextReadJoinsCrLfAcrossTheBufferEdge) {
    // Long enough that CR and LF fall into two reads of any buffer size up to 64 KB.
    std::string expect;
    std::string bytes;
    // This makes 100000 bytes in lines of five, with CR at offset 3 and LF at offset 4 of each. An
    // edge at 16384 splits a pair, since 16384 is 4 more than a multiple of 5; reads of 4096 bytes
    // reach it at their fourth edge.
    for (int i = 0; i < 20000; i++) {
        bytes += "abc\r\n";
        expect += "abc\n";
    }
    Write("long.txt", bytes);
    DOSFILE* fp = dos_fopen("long.txt", "r");
    EXPECT_EQ(ReadAll(fp), expect);
    dos_fclose(fp);
}

TEST_F(Dos, TextWriteTurnsLfIntoCrLfAndAppendWritesAtTheEnd) {
    DOSFILE* fp = dos_fopen("w.txt", "w");
    dos_fputs("one\ntwo", fp);
    dos_fprintf(fp, " %d\n", 3);
    EXPECT_EQ(dos_fclose(fp), 0);
    EXPECT_EQ(Read("w.txt"), "one\r\ntwo 3\r\n");

    fp = dos_fopen("w.txt", "a+");
    ASSERT_NE(fp, nullptr);
    dos_fseek(fp, 0, SEEK_SET);
    EXPECT_EQ(dos_getc(fp), 'o');
    // The cursor is at 1 after the read, yet append mode puts this at the end. LF becomes two
    // bytes, so the length goes from 12 to 14.
    dos_putc('\n', fp);
    EXPECT_EQ(dos_fflush(fp), 0);
    EXPECT_EQ(dos_filelength(fp), 14);
    dos_fclose(fp);
    EXPECT_EQ(Read("w.txt"), "one\r\ntwo 3\r\n\r\n");
}

TEST_F(Dos, TellAndSeekUseFileOffsetsInTextMode) {
    Write("s.txt", "first\r\nsecond\r\nthird\r\n");
    DOSFILE* fp = dos_fopen("s.txt", "r");
    char line[40];
    dos_fgets(line, sizeof line, fp);
    EXPECT_STREQ(line, "first\n");
    int32_t at = dos_ftell(fp);
    // The line came back as 6 characters but takes 7 bytes in the file, and the offset counts the
    // CR.
    EXPECT_EQ(at, 7);
    dos_fgets(line, sizeof line, fp);
    EXPECT_STREQ(line, "second\n");
    ASSERT_EQ(dos_fseek(fp, at, SEEK_SET), 0);
    dos_fgets(line, sizeof line, fp);
    EXPECT_STREQ(line, "second\n");
    // The file has 22 bytes, so this lands on 16, one past the 't' of "third" at 15.
    EXPECT_EQ(dos_fseek(fp, -6, SEEK_END), 0);
    EXPECT_EQ(ReadAll(fp), "hird\n");
    EXPECT_NE(dos_fseek(fp, -100, SEEK_CUR), 0);
    dos_fclose(fp);
}

TEST_F(Dos, ReadAfterWriteOnAnUpdateStream) {
    DOSFILE* fp = dos_fopen("u.bin", "w+b");
    dos_fwrite("abcdef", 1, 6, fp);
    dos_fseek(fp, 2, SEEK_SET);
    char buf[8] = {};
    // Eight bytes are asked for and four remain after offset 2. The zeroed buffer ends them as a
    // string.
    EXPECT_EQ(dos_fread(buf, 1, 8, fp), 4u);
    EXPECT_STREQ(buf, "cdef");
    dos_fseek(fp, 1, SEEK_SET);
    dos_putc('X', fp);
    // No seek stands between the write and this read: the write at 1 leaves the cursor at 2, where
    // 'c' is.
    EXPECT_EQ(dos_getc(fp), 'c');
    dos_fclose(fp);
    EXPECT_EQ(Read("u.bin"), "aXcdef");
}

TEST_F(Dos, SeekingBackOverUnwrittenBytesKeepsTheBytesAfter) {
    DOSFILE* fp = dos_fopen("o.bin", "wb");
    dos_fwrite("abcdef", 1, 6, fp);
    // Moving back must not cut off what was already written: "def" has to survive the X put at
    // offset 2.
    ASSERT_EQ(dos_fseek(fp, 2, SEEK_SET), 0);
    EXPECT_EQ(dos_ftell(fp), 2);
    dos_putc('X', fp);
    EXPECT_EQ(dos_ftell(fp), 3);
    EXPECT_EQ(dos_fclose(fp), 0);
    EXPECT_EQ(Read("o.bin"), "abXdef");

    // The same across a flush: the offset follows the cursor, not the end.
    fp = dos_fopen("o.bin", "r+b");
    dos_fseek(fp, 0, SEEK_END);
    dos_fputs("gh", fp);
    dos_fseek(fp, 1, SEEK_SET);
    dos_fputs("Y", fp);
    dos_fflush(fp);
    // Y went to offset 1, so Z belongs at 2, over the X. Were the position taken from the end
    // after the flush, Z would land at 8.
    dos_fputs("Z", fp);
    dos_fclose(fp);
    EXPECT_EQ(Read("o.bin"), "aYZdefgh");
}

TEST_F(Dos, NamesAreFoundWithoutRegardToCaseComponentByComponent) {
    fs::create_directory("Sub");
    Write("Sub/Quiz.Def", "lower");
    DOSFILE* fp = dos_fopen("SUB\\QUIZ.DEF", "r");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(ReadAll(fp), "lower");
    dos_fclose(fp);

    // Creating replaces the file whose name differs only in case.
    fp = dos_fopen("sub/QUIZ.def", "w");
    dos_fputs("new", fp);
    dos_fclose(fp);
    EXPECT_EQ(Read("Sub/Quiz.Def"), "new");
    EXPECT_FALSE(fs::exists("Sub/QUIZ.def"));

    // A new file gets its name as given, in the directory found.
    fp = dos_fopen("SUB\\NEW.TXT", "wb");
    dos_fclose(fp);
    EXPECT_TRUE(fs::exists("Sub/NEW.TXT"));

    // Both names are looked up without regard to case, so the target is the existing Quiz.Def,
    // which keeps its spelling. It held "new" and NEW.TXT is empty, so empty content shows that it
    // was replaced.
    EXPECT_EQ(dos_rename("sub\\new.txt", "SUB\\quiz.DEF"), 0);
    EXPECT_EQ(Read("Sub/Quiz.Def"), "");
    EXPECT_FALSE(fs::exists("Sub/NEW.TXT"));
    EXPECT_EQ(dos_remove("SUB/QUIZ.DEF"), 0);
    EXPECT_FALSE(fs::exists("Sub/Quiz.Def"));
}

TEST_F(Dos, AnExactMatchComesFirst) {
    Write("a.txt", "lower");
    Write("A.TXT", "upper");
    // A lookup that took the first name equal but for case would give the same file for both, so
    // one of the two would fail.
    for (auto [name, content] : {std::pair{"A.TXT", "upper"}, {"a.txt", "lower"}}) {
        DOSFILE* fp = dos_fopen(name, "r");
        EXPECT_EQ(ReadAll(fp), content) << name;
        dos_fclose(fp);
    }
}

TEST_F(Dos, DriveCIsTheHostAndOtherDrivesDoNotExist) {
    Write("x.txt", "x");
    std::string upper = "C:" + (dir / "X.TXT").string();
    // The whole path is raised, folders included, so each component from the root down must be
    // matched. The cast keeps negative chars away from toupper, which is undefined for them.
    for (char& ch : upper) ch = char(std::toupper(uint8_t(ch)));
    DOSFILE* fp = dos_fopen(upper.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    dos_fclose(fp);
    // A drive with no separator after it means a name relative to the current directory.
    fp = dos_fopen("c:x.txt", "r");
    ASSERT_NE(fp, nullptr);
    dos_fclose(fp);
    EXPECT_EQ(dos_fopen("D:x.txt", "r"), nullptr);
    EXPECT_EQ(ExtErr(), 15);
    // Drives count from 1 for A, so C is 3 and the refused 1 below is A.
    EXPECT_EQ(dos_getdrive(), 3u);
    EXPECT_EQ(dos_setdrive(3), 0);
    EXPECT_NE(dos_setdrive(1), 0);
    EXPECT_EQ(ExtErr(), 15);
}

TEST_F(Dos, FailingCallsGiveTheirExtendedError) {
    fs::create_directory("d");
    Write("f", "");
    struct {
        const char* name;
        const char* mode;
        int code;
        uint8_t errclass;
    } cases[] = {
        {"missing.txt", "r", 2, 8},      // file not found
        {"nodir\\x.txt", "r", 3, 8},     // path not found
        {"nodir\\x.txt", "w", 3, 8},
        {"f\\x.txt", "r", 3, 8},         // a file used as a directory
        {"d", "r", 5, 3},                // a directory is not a file
        {"f", "q", 12, 7},               // a mode fopen does not know
    };
    for (auto& k : cases) {
        uint8_t errclass = 0;
        // A missing last component gives 2, while a missing or unusable folder before it gives 3,
        // for writing as well as reading.
        EXPECT_EQ(dos_fopen(k.name, k.mode), nullptr) << k.name;
        EXPECT_EQ(ExtErr(&errclass), k.code) << k.name;
        EXPECT_EQ(errclass, k.errclass) << k.name;
    }
    EXPECT_NE(dos_remove("missing.txt"), 0);
    EXPECT_EQ(ExtErr(), 2);
    EXPECT_NE(dos_chdir("nodir"), 0);
    // For chdir the last component is itself a folder, so its absence is 3 where remove gave 2.
    EXPECT_EQ(ExtErr(), 3);
}

TEST_F(Dos, AFullDiskMakesTheFlushFail) {
    // On Linux this device opens normally and refuses every write with "no space left", so the
    // error shows up once the buffered data is flushed.
    DOSFILE* fp = dos_fopen("/dev/full", "wb");
    ASSERT_NE(fp, nullptr);
    dos_fputs("data", fp);
    EXPECT_EQ(dos_fflush(fp), DOS_EOF);
    EXPECT_NE(dos_ferror(fp), 0);
    uint8_t errclass = 0;
    EXPECT_EQ(ExtErr(&errclass), 29);
    EXPECT_EQ(errclass, 1);
    dos_fclose(fp);
}

TEST_F(Dos, FindFirstMatchesNormalFilesWithoutRegardToCase) {
    // b.lxd is made before A.LXD but expected after it, as the lists are compared in order. The
    // dot file and the folder d.lxd fit "*.LXD" and must stay out, while "*.*" also takes noext,
    // which has no dot.
    for (const char* f : {"b.lxd", "A.LXD", "c.def", ".hidden.lxd", "noext"}) Write(f, "12345");
    fs::create_directory("d.lxd");
    fs::create_directory("Sub");
    Write("Sub/one.txt", "1");
    struct {
        const char* pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"*.LXD", {"A.LXD", "b.lxd"}},
        {"*.*", {"A.LXD", "b.lxd", "c.def", "noext"}},
        {"?.DEF", {"c.def"}},
        {"NO*", {"noext"}},
        {"sub\\*.TXT", {"one.txt"}},
        {"x*", {}},
    };
    for (auto& k : cases) {
        std::vector<std::string> got;
        DOSFIND f;
        for (int rc = dos_findfirst(k.pattern, &f); rc == 0; rc = dos_findnext(&f)) {
            got.push_back(f.name);
            if (f.name == "A.LXD") {
                EXPECT_EQ(f.size, 5u);
            }
        }
        EXPECT_EQ(got, k.names) << k.pattern;
        // The search ends with 18 both when findnext runs out and when findfirst finds nothing, as
        // for "x*".
        EXPECT_EQ(ExtErr(), 18) << k.pattern;
        dos_findclose(&f);
    }
    DOSFIND f;
    EXPECT_NE(dos_findfirst("nodir\\*.*", &f), 0);
    EXPECT_EQ(ExtErr(), 3);
    ASSERT_EQ(dos_findfirst("*.*", &f), 0);
    dos_findclose(&f);   // ending early frees the search
    dos_findclose(&f);
}

// A host name holding '\\' or ':' cannot be given back as a DOS name: the
// lookup would read a directory or a drive into it and open another file.
TEST_F(Dos, FindFirstLeavesOutNamesThatWouldOpenAnotherFile) {
    fs::create_directory("sub");
    Write("sub/x.lxd", "other");
    Write("x.lxd", "other");
    // Each file holds its own name. Read as DOS names, the first would open x.lxd in sub, the
    // second x.lxd here, and the third asks for drive A.
    for (const char* f : {"sub\\x.lxd", "c:x.lxd", "a:b.lxd", "plain.lxd"}) Write(f, f);
    std::vector<std::string> got;
    DOSFIND f;
    for (int rc = dos_findfirst("*.LXD", &f); rc == 0; rc = dos_findnext(&f)) got.push_back(f.name);
    EXPECT_EQ(got, (std::vector<std::string>{"plain.lxd", "x.lxd"}));
    // Every name listed opens the file of that name.
    for (const std::string& name : got) {
        DOSFILE* fp = dos_fopen(name.c_str(), "rb");
        ASSERT_NE(fp, nullptr) << name;
        EXPECT_EQ(ReadAll(fp), Read(name)) << name;
        dos_fclose(fp);
    }
}

TEST_F(Dos, CurrentDirectoryInDosForm) {
    std::string expect = "C:" + fs::current_path().string();
    std::replace(expect.begin(), expect.end(), '/', '\\');
    char buf[4096];
    ASSERT_NE(dos_getcwd(buf, sizeof buf), nullptr);
    EXPECT_EQ(std::string(buf), expect);
    // size() leaves out the closing NUL, so this buffer is exactly one byte short.
    EXPECT_EQ(dos_getcwd(buf, int(expect.size())), nullptr);   // no room for the NUL

    fs::create_directory("Lower");
    ASSERT_EQ(dos_chdir("LOWER"), 0);
    EXPECT_EQ(fs::current_path(), dir / "Lower");
    // The root of C is the host root. TearDown still works from there because both of its paths
    // are absolute.
    ASSERT_EQ(dos_chdir("C:\\"), 0);
    EXPECT_EQ(fs::current_path(), fs::path("/"));
}

TEST_F(Dos, PathComesWithDosSeparators) {
    setenv("PATH", "/usr/bin:/bin:/opt/x y", 1);
    // Only the separators between entries change; the slashes and the blank inside an entry stay.
    // Other variables keep their colons, as the next check shows.
    EXPECT_STREQ(dos_getenv("PATH"), "/usr/bin;/bin;/opt/x y");
    setenv("LEXORA_TEST", "a:b", 1);
    EXPECT_STREQ(dos_getenv("LEXORA_TEST"), "a:b");
    EXPECT_EQ(dos_getenv("LEXORA_UNSET_VARIABLE"), nullptr);
}

TEST_F(Dos, LockingAFileSucceeds) {
    // The file does not exist yet, and "a+" creates it. The stream is then closed with the lock
    // still held.
    DOSFILE* fp = dos_fopen("lock.txt", "a+");
    EXPECT_EQ(dos_flock(fp), 0);
    EXPECT_EQ(dos_fclose(fp), 0);
}
