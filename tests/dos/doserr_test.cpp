// The DOS extended error of failing calls: code, class, suggested action and
// locus for each host error, the critical-error handler for failing devices,
// and the errors that real calls leave.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/doshost.h"
#include "tests/dos/dos_fixture.h"

namespace {

// What the critical-error handler heard.
struct Heard {
    int calls = 0;
    unsigned deverror = 0, errcode = 0;
} heard;

void Listen(unsigned deverror, unsigned errcode, void*) {
    heard.calls++;
    heard.deverror = deverror;
    heard.errcode = errcode;
}

// Whether a seek in the file of that name fails.
bool SeekFailsOn(const char* name, int32_t offset, int whence) {
    DOSFILE* fp = dos_fopen(name, "r+b");
    if (!fp) return false;
    bool failed = dos_fseek(fp, offset, whence) == -1;
    dos_fclose(fp);
    return failed;
}

// Whether a seek in the file "f" of the current directory fails.
bool SeekFails(int32_t offset, int whence) {
    return SeekFailsOn("f", offset, whence);
}

// The host descriptor the process holds open on path, or -1.
int DescriptorOf(const std::string& path) {
    std::string want = std::filesystem::canonical(path);
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (std::filesystem::read_symlink(e.path(), ec) == want)
            return std::stoi(e.path().filename().string());
    }
    return -1;
}

TEST_F(Dos, EveryHostErrorHasItsCodeClassActionAndLocus) {
    // Classes: 1 out of resource, 3 permission, 5 hardware, 7 application,
    // 8 not found, 10 locked, 11 media, 12 already exists. Actions: 2 retry
    // after a pause, 3 ask the user again, 4 abort, 7 retry after the user
    // acts. Loci: 1 unknown, 2 a disk, 5 memory.
    struct {
        const char* what;
        int host;
        DosError error;
        int critical;   // the device error the handler hears, or -1
    } cases[] = {
        {"no such file", ENOENT, {2, 8, 3, 2}, -1},
        {"no such directory", DOS_PATH_NOT_FOUND, {3, 8, 3, 2}, -1},
        {"a file used as a directory", ENOTDIR, {3, 8, 3, 2}, -1},
        {"a name too long", ENAMETOOLONG, {3, 8, 3, 2}, -1},
        {"links in a loop", ELOOP, {3, 8, 3, 2}, -1},
        {"too many open files", EMFILE, {4, 1, 4, 1}, -1},
        {"too many open files in the system", ENFILE, {4, 1, 4, 1}, -1},
        {"permission", EACCES, {5, 3, 3, 2}, -1},
        {"not allowed", EPERM, {5, 3, 3, 2}, -1},
        {"a directory opened as a file", EISDIR, {5, 3, 3, 2}, -1},
        {"a program running", ETXTBSY, {5, 3, 3, 2}, -1},
        {"bad handle", EBADF, {6, 7, 4, 1}, -1},
        {"no memory", ENOMEM, {8, 1, 4, 5}, -1},
        {"a mode fopen does not know", DOS_BAD_ACCESS, {12, 7, 4, 1}, -1},
        {"no such drive", DOS_BAD_DRIVE, {15, 8, 3, 2}, -1},
        {"no such device", ENODEV, {15, 8, 3, 2}, -1},
        {"no such device or address", ENXIO, {15, 8, 3, 2}, -1},
        {"another device", EXDEV, {17, 7, 3, 2}, -1},
        {"no more files", DOS_NO_MORE_FILES, {18, 8, 3, 2}, -1},
        {"read-only file system", EROFS, {19, 11, 7, 2}, 0},
        {"no medium", ENOMEDIUM, {21, 5, 7, 2}, 2},
        {"seek on a pipe", ESPIPE, {25, 5, 4, 2}, -1},
        {"disk full", ENOSPC, {29, 1, 4, 2}, -1},
        {"quota", EDQUOT, {29, 1, 4, 2}, -1},
        {"device failure", EIO, {31, 5, 4, 2}, 12},
        {"locked", EAGAIN, {33, 10, 2, 2}, -1},
        {"exists", EEXIST, {80, 12, 3, 2}, -1},
        {"a directory not empty", ENOTEMPTY, {80, 12, 3, 2}, -1},
        {"anything else", EPROTO, {31, 5, 4, 1}, -1},
    };
    dos_harderr(Listen);
    for (auto& k : cases) {
        heard = {};
        dos_fail(k.host);
        EXPECT_EQ(Got(Error()), k.error) << k.what;
        EXPECT_EQ(dos_exterr(nullptr), k.error.code) << k.what;
        EXPECT_EQ(heard.calls, k.critical < 0 ? 0 : 1) << k.what;
        if (k.critical >= 0) {
            EXPECT_EQ(heard.errcode, unsigned(k.critical)) << k.what;
            EXPECT_EQ(heard.deverror, 2u) << k.what;   // a disk (bit 15 clear), drive C
        }
    }
}

TEST_F(Dos, NoErrorBeforeTheFirstFailure) {
    DOSERROR e{9, 9, 9, 9};
    EXPECT_EQ(dos_exterr(&e), 0);
    EXPECT_EQ(Got(e), (DosError{0, 0, 0, 0}));
}

TEST_F(Dos, WithoutAHandlerADeviceFailureJustFails) {
    dos_harderr(nullptr);
    dos_fail(EIO);
    EXPECT_EQ(dos_exterr(nullptr), 31);
}

// A stream opened for reading and writing on a FIFO: what it wrote is
// read back, and then a write of n bytes, which must seek to the read
// position, fails.
bool WriteAfterReadingAPipeFails(size_t n) {
    DOSFILE* fp = dos_fopen("pipe", "r+b");
    if (!fp || dos_fputs("ab", fp) != 0 || dos_fflush(fp) != 0 || dos_getc(fp) != 'a') return false;
    const std::string more(n, 'x');
    bool failed = dos_fwrite(more.data(), 1, n, fp) == 0 && dos_ferror(fp) != 0;
    dos_fclose(fp);
    return failed;
}

// Whether a call fails while the process has no descriptor left to open.
bool FailsWithNoDescriptorLeft(const std::function<bool()>& call) {
    int lowest = open("/dev/null", O_RDONLY);
    close(lowest);
    rlimit old{};
    getrlimit(RLIMIT_NOFILE, &old);
    rlimit none{rlim_t(lowest), old.rlim_max};
    if (setrlimit(RLIMIT_NOFILE, &none) != 0) return false;
    bool failed = call();
    setrlimit(RLIMIT_NOFILE, &old);
    return failed;
}

TEST_F(Dos, FailingCallsLeaveTheirExtendedError) {
    ASSERT_EQ(mkdir("d", 0755), 0);
    Write("f", "");
    ASSERT_EQ(symlink("nowhere", "link"), 0);
    ASSERT_EQ(mkfifo("pipe", 0644), 0);
    DOSFIND find;
    struct {
        const char* what;
        std::function<bool()> fails;
        DosError error;
    } cases[] = {
        {"open a missing file", [] { return !dos_fopen("missing.txt", "r"); }, {2, 8, 3, 2}},
        {"open in a missing directory", [] { return !dos_fopen("nodir\\x.txt", "r"); }, {3, 8, 3, 2}},
        {"create in a missing directory", [] { return !dos_fopen("nodir/x.txt", "w"); }, {3, 8, 3, 2}},
        {"a file as a directory", [] { return !dos_fopen("f\\x.txt", "r"); }, {3, 8, 3, 2}},
        {"a directory as a file", [] { return !dos_fopen("d", "r"); }, {5, 3, 3, 2}},
        {"a mode fopen does not know", [] { return !dos_fopen("f", "q"); }, {12, 7, 4, 1}},
        {"create new over a file", [] { return !dos_fopen("f", "wx"); }, {80, 12, 3, 2}},
        {"create new over a link", [] { return !dos_fopen("link", "wbx"); }, {80, 12, 3, 2}},
        {"remove a missing file", [] { return dos_remove("missing.txt") == -1; }, {2, 8, 3, 2}},
        {"remove in a missing directory", [] { return dos_remove("nodir\\x") == -1; }, {3, 8, 3, 2}},
        {"remove a directory", [] { return dos_remove("d") == -1; }, {5, 3, 3, 2}},
        {"rename a missing file", [] { return dos_rename("missing.txt", "x") == -1; }, {2, 8, 3, 2}},
        {"rename into a missing directory", [] { return dos_rename("f", "nodir\\f") == -1; }, {3, 8, 3, 2}},
        {"change to a missing directory", [] { return dos_chdir("nodir") == -1; }, {3, 8, 3, 2}},
        {"change below a missing directory", [] { return dos_chdir("nodir\\d") == -1; }, {3, 8, 3, 2}},
        {"search a missing directory", [&] { return dos_findfirst("nodir\\*.*", &find) == -1; }, {3, 8, 3, 2}},
        {"search below a missing directory", [&] { return dos_findfirst("nodir\\d\\*.*", &find) == -1; }, {3, 8, 3, 2}},
        {"search past the last file", [&] { return dos_findfirst("*.LXD", &find) == -1; }, {18, 8, 3, 2}},
        {"another drive", [] { return !dos_fopen("D:f", "r"); }, {15, 8, 3, 2}},
        {"make another drive current", [] { return dos_setdrive(1) == -1; }, {15, 8, 3, 2}},
        {"seek on a pipe", [] { return SeekFailsOn("pipe", 0, SEEK_SET); }, {25, 5, 4, 2}},
        {"seek from the end of a pipe", [] { return SeekFailsOn("pipe", 0, SEEK_END); }, {25, 5, 4, 2}},
        {"open with no descriptor left", [] { return FailsWithNoDescriptorLeft([] { return !dos_fopen("f", "r"); }); },
         {4, 1, 4, 1}},
        // The file found at the name stays where no descriptor could lock it.
        {"lock file with no descriptor left",
         [] { return FailsWithNoDescriptorLeft([] { return !dos_lockfile("f"); }) && std::filesystem::exists("f"); },
         {4, 1, 4, 1}},
        {"folder to the disk with no descriptor left",
         [] { return FailsWithNoDescriptorLeft([] { return dos_fsyncdir("f") == -1; }); }, {4, 1, 4, 1}},
        {"lock file on a directory", [] { return !dos_lockfile("d") && std::filesystem::is_directory("d"); },
         {5, 3, 3, 2}},
        {"write after reading a pipe", [] { return WriteAfterReadingAPipeFails(1); }, {25, 5, 4, 2}},
        {"large write after reading a pipe", [] { return WriteAfterReadingAPipeFails(20000); }, {25, 5, 4, 2}},
        // An argument no host call would take is an error of its own kind.
        {"seek before the start", [] { return SeekFails(-1, SEEK_SET); }, {31, 5, 4, 1}},
        {"seek back past the start", [] { return SeekFails(-5, SEEK_CUR); }, {31, 5, 4, 1}},
        {"seek from nowhere", [] { return SeekFails(0, 7); }, {31, 5, 4, 1}},
        {"a file with no name", [] { return !dos_fopen(nullptr, "r"); }, {31, 5, 4, 1}},
    };
    for (auto& k : cases) {
        dos_fail(ENOMEM);   // something no case expects, so each call must set its own
        EXPECT_TRUE(k.fails()) << k.what;
        EXPECT_EQ(Got(Error()), k.error) << k.what;
    }
    EXPECT_EQ(Read("link"), "");
    EXPECT_FALSE(std::filesystem::exists("nowhere"));
}

// The extended error is that of the last call that failed: calls that do
// their work leave it as it was.
TEST_F(Dos, SucceedingCallsLeaveTheLastError) {
    ASSERT_EQ(mkdir("d", 0755), 0);
    Write("f.txt", "0123456789");
    DOSFIND find;
    char buf[256];
    DOSFILE* fp = nullptr;
    struct {
        const char* what;
        std::function<bool()> works;
    } cases[] = {
        {"open", [&] { return (fp = dos_fopen("f.txt", "r+b")) != nullptr; }},
        {"lock", [&] { return dos_flock(fp) == 0; }},
        {"seek", [&] { return dos_fseek(fp, -2, SEEK_END) == 0 && dos_fseek(fp, 1, SEEK_SET) == 0; }},
        {"write", [&] { return dos_fputs("ab", fp) >= 0 && dos_fflush(fp) == 0; }},
        {"length", [&] { return dos_filelength(fp) == 10; }},
        {"on the way to the disk", [&] {
             dos_fstartsync(fp);
             return dos_ferror(fp) == 0;
         }},
        {"to the disk", [&] { return dos_fsync(fp) == 0; }},
        {"truncate", [&] { return dos_ftruncate(fp, 4) == 0; }},
        {"close", [&] { return dos_fclose(fp) == 0; }},
        {"folder to the disk", [] { return dos_fsyncdir("f.txt") == 0; }},
        {"rename", [] { return dos_rename("f.txt", "g.txt") == 0; }},
        {"search", [&] { return dos_findfirst("*.TXT", &find) == 0; }},
        {"change folder", [] { return dos_chdir("d") == 0 && dos_chdir("..") == 0; }},
        {"current folder", [&] { return dos_getcwd(buf, sizeof buf) != nullptr; }},
        {"remove", [] { return dos_remove("g.txt") == 0; }},
    };
    for (auto& k : cases) {
        dos_fail(ENOMEM);
        errno = EIO;   // what an earlier host call might have left
        EXPECT_TRUE(k.works()) << k.what;
        EXPECT_EQ(Got(Error()), (DosError{8, 1, 4, 5})) << k.what;
    }
    dos_findclose(&find);
}

TEST_F(Dos, AFullDiskMakesTheFlushFail) {
    DOSFILE* fp = dos_fopen("/dev/full", "wb");
    ASSERT_NE(fp, nullptr);
    dos_fputs("data", fp);
    EXPECT_EQ(dos_ferror(fp), 0);   // nothing written out yet
    EXPECT_EQ(dos_fflush(fp), DOS_EOF);
    EXPECT_NE(dos_ferror(fp), 0);
    EXPECT_EQ(Got(Error()), (DosError{29, 1, 4, 2}));
    dos_fclose(fp);

    // A formatted write fails when the bytes it needs written out cannot be,
    // short or long.
    fp = dos_fopen("/dev/full", "wb");
    int rc = 0;
    for (int i = 0; i < 100000 && rc >= 0; i++) rc = dos_fprintf(fp, "%d", 1234567);
    EXPECT_EQ(rc, -1);
    const std::string big(100000, 'x');
    EXPECT_EQ(dos_fprintf(fp, "%s", big.c_str()), -1);
    dos_fclose(fp);

    // Nor does a read, small or large, that must write them out first.
    for (size_t n : {1, 20000}) {
        fp = dos_fopen("/dev/full", "r+b");
        std::string got(n, '#');
        dos_fputs("data", fp);
        EXPECT_EQ(dos_fread(got.data(), 1, n, fp), 0u) << n;
        EXPECT_NE(dos_ferror(fp), 0) << n;
        dos_fclose(fp);
    }

    // Closing writes out what waits, and says when it could not.
    fp = dos_fopen("/dev/full", "w");
    dos_fputs("data\n", fp);
    dos_fail(EPROTO);
    EXPECT_EQ(dos_fclose(fp), DOS_EOF);
    EXPECT_EQ(dos_exterr(nullptr), 29);
}

// With its handle gone beneath it, every call of a stream that asks the
// host fails with the host's error, and so does the close, even with nothing
// left to write out.
TEST_F(Dos, CallsOnAHandleThatIsGoneFail) {
    Write("f", "x");
    DOSFILE* fp = dos_fopen("f", "r+b");
    ASSERT_NE(fp, nullptr);
    int fd = DescriptorOf("f");
    ASSERT_GE(fd, 0);
    ASSERT_EQ(close(fd), 0);
    struct {
        const char* what;
        std::function<bool()> fails;
    } cases[] = {
        {"read", [&] { return dos_getc(fp) == DOS_EOF && dos_ferror(fp) != 0; }},
        {"large read", [&] {
             std::string got(20000, '#');
             return dos_fread(got.data(), 1, got.size(), fp) == 0 && dos_ferror(fp) != 0;
         }},
        {"length", [&] { return dos_filelength(fp) == -1; }},
        {"stamp", [&] { return dos_fstamp(fp) == -1; }},
        {"lock", [&] { return dos_flock(fp) == -1; }},
        {"seek from the end", [&] { return dos_fseek(fp, 0, SEEK_END) == -1; }},
        {"truncate", [&] { return dos_ftruncate(fp, 0) == DOS_EOF; }},
        {"to the disk", [&] { return dos_fsync(fp) == DOS_EOF; }},
        {"close", [&] { return dos_fclose(fp) == DOS_EOF; }},
    };
    for (auto& k : cases) {
        dos_fail(ENOMEM);
        EXPECT_TRUE(k.fails()) << k.what;
        EXPECT_EQ(Got(Error()), (DosError{6, 7, 4, 1})) << k.what;
    }
}

}  // namespace
