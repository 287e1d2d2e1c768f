// The file layer's streams: DOS text mode (CR LF, Ctrl-Z) against binary,
// and the stream's position and contents as reads, writes and seeks follow
// one another on one buffer.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/doshost.h"
#include "platform/pc.h"

#include "tests/dos/dos_fixture.h"

namespace {

TEST_F(Dos, TextReadDropsCrBeforeLfAndStopsAtCtrlZ) {
    Write("t.txt", "a\r\nb\rc\r\r\nd\x1A" "after");
    DOSFILE* fp = dos_fopen("t.txt", "r");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(ReadAll(fp), "a\nb\rc\r\nd");
    EXPECT_EQ(dos_getc(fp), DOS_EOF);
    EXPECT_EQ(dos_ftell(fp), 10);   // in front of the Ctrl-Z
    EXPECT_EQ(dos_ferror(fp), 0);
    dos_fclose(fp);
    fp = dos_fopen("t.txt", "rb");
    EXPECT_EQ(ReadAll(fp), "a\r\nb\rc\r\r\nd\x1A" "after");
    EXPECT_EQ(dos_ferror(fp), 0);   // the end of the file is no error
    dos_fclose(fp);
}

// Reads lines of at most n - 1 characters, each followed by a '|'.
std::function<std::string(DOSFILE*)> Lines(int n) {
    return [n](DOSFILE* fp) {
        std::string all;
        std::vector<char> line(static_cast<size_t>(n));
        while (dos_fgets(line.data(), n, fp)) all += std::string(line.data()) + "|";
        return all;
    };
}

TEST_F(Dos, TextLinesAndBlocksReadAsCharactersDo) {
    Write("t.txt", "one\r\nabc\ntwo\rthree\r\n\x1A" "after\r\n");
    struct {
        const char* what;
        std::function<std::string(DOSFILE*)> read;
        std::string text;
    } cases[] = {
        {"lines", Lines(64), "one\n|abc\n|two\rthree\n|"},
        {"short lines", Lines(4), "one|\n|abc|\n|two|\rth|ree|\n|"},
        {"blocks", [](DOSFILE* fp) {
             char block[64];
             return std::string(block, dos_fread(block, 1, sizeof block, fp));
         }, "one\nabc\ntwo\rthree\n"},
        {"items of 4", [](DOSFILE* fp) {
             char block[64];
             return std::to_string(dos_fread(block, 4, 16, fp));   // 18 characters: 4 whole items
         }, "4"},
    };
    for (auto& k : cases) {
        DOSFILE* fp = dos_fopen("t.txt", "r");
        EXPECT_EQ(k.read(fp), k.text) << k.what;
        dos_fclose(fp);
    }
}

TEST_F(Dos, TextReadJoinsCrLfAcrossTheBufferEdge) {
    // Long enough that CR and LF fall into two reads of any buffer size up to 64 KB.
    std::string expect, bytes;
    for (int i = 0; i < 20000; i++) {
        bytes += "abc\r\n";
        expect += "abc\n";
    }
    Write("long.txt", bytes);
    DOSFILE* fp = dos_fopen("long.txt", "r");
    EXPECT_EQ(ReadAll(fp), expect);
    dos_fclose(fp);
    std::string block(bytes.size(), '\0');
    fp = dos_fopen("long.txt", "r");
    block.resize(dos_fread(block.data(), 1, block.size(), fp));
    dos_fclose(fp);
    EXPECT_EQ(block, expect);
    std::string lines;
    char line[8];
    fp = dos_fopen("long.txt", "r");
    while (dos_fgets(line, sizeof line, fp)) lines += line;
    dos_fclose(fp);
    EXPECT_EQ(lines, expect);
}

TEST_F(Dos, TextWriteTurnsLfIntoCrLfAndAppendWritesAtTheEnd) {
    DOSFILE* fp = dos_fopen("w.txt", "w");
    EXPECT_EQ(dos_fputs("one\ntwo", fp), 0);
    EXPECT_EQ(dos_fprintf(fp, " %d\n", 3), 3);
    EXPECT_EQ(dos_ftell(fp), 12);   // the file's bytes, CRs counted
    EXPECT_EQ(dos_fclose(fp), 0);
    EXPECT_EQ(Read("w.txt"), "one\r\ntwo 3\r\n");

    fp = dos_fopen("w.txt", "a+");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(dos_ftell(fp), 12);
    dos_fseek(fp, 0, SEEK_SET);
    EXPECT_EQ(dos_getc(fp), 'o');
    EXPECT_EQ(dos_putc('\n', fp), '\n');
    EXPECT_EQ(dos_fflush(fp), 0);
    EXPECT_EQ(dos_filelength(fp), 14);
    dos_fclose(fp);
    EXPECT_EQ(Read("w.txt"), "one\r\ntwo 3\r\n\r\n");
}

// Formatted text of every length up to a few thousand characters, short
// ones and long ones alike, arrives whole and counted; text that cannot be
// formatted writes nothing.
TEST_F(Dos, FormattedTextOfAnyLengthIsWrittenWhole) {
    DOSFILE* fp = dos_fopen("f.txt", "w");
    std::string want;
    for (size_t n = 0; n <= 1100; n++) {
        std::string word(n, char('a' + n % 26));
        ASSERT_EQ(dos_fprintf(fp, "<%s>\n", word.c_str()), int(n) + 3) << n;
        want += "<" + word + ">\r\n";
    }
    std::string word(2000, 'x');
    EXPECT_EQ(dos_fprintf(fp, "<%s>", word.c_str()), 2002);
    EXPECT_EQ(dos_fprintf(fp, "%s", ""), 0);
    // A character the C locale has no byte for cannot be formatted at all.
    EXPECT_EQ(dos_fprintf(fp, "%ls", L"\u20ac"), -1);
    EXPECT_EQ(dos_fclose(fp), 0);
    EXPECT_EQ(Read("f.txt"), want + "<" + word + ">");
}

// A position past 31 bits has no answer in a tell; a seek there still works.
TEST_F(Dos, TellSaysMinusOnePastThirtyOneBits) {
    Write("big.bin", "");
    DOSFILE* fp = dos_fopen("big.bin", "rb");
    ASSERT_EQ(dos_fseek(fp, INT32_MAX, SEEK_SET), 0);
    EXPECT_EQ(dos_ftell(fp), INT32_MAX);
    ASSERT_EQ(dos_fseek(fp, 1, SEEK_CUR), 0);
    EXPECT_EQ(dos_ftell(fp), -1);
    dos_fclose(fp);
}

TEST_F(Dos, TellAndSeekUseFileOffsetsInTextMode) {
    Write("s.txt", "first\r\nsecond\r\nthird\r\n");
    DOSFILE* fp = dos_fopen("s.txt", "r");
    char line[40];
    dos_fgets(line, sizeof line, fp);
    EXPECT_STREQ(line, "first\n");
    int32_t at = dos_ftell(fp);
    EXPECT_EQ(at, 7);
    dos_fgets(line, sizeof line, fp);
    EXPECT_STREQ(line, "second\n");
    ASSERT_EQ(dos_fseek(fp, at, SEEK_SET), 0);
    dos_fgets(line, sizeof line, fp);
    EXPECT_STREQ(line, "second\n");
    EXPECT_EQ(dos_fseek(fp, -6, SEEK_END), 0);
    EXPECT_EQ(ReadAll(fp), "hird\n");
    EXPECT_NE(dos_fseek(fp, -100, SEEK_CUR), 0);
    EXPECT_EQ(dos_ftell(fp), 22);   // a failed seek moves nothing
    EXPECT_NE(dos_fseek(fp, 0, 7), 0);
    dos_fclose(fp);
}

// One update stream, one step after another: the position after each step
// and the file at the end, as C's streams give them.
TEST_F(Dos, PositionFollowsReadsWritesAndSeeks) {
    Write("u.bin", "0123456789");
    DOSFILE* fp = dos_fopen("u.bin", "r+b");
    ASSERT_NE(fp, nullptr);
    char buf[16] = {};
    struct {
        const char* what;
        std::function<void()> step;
        int32_t at;
    } steps[] = {
        {"read 3", [&] { EXPECT_EQ(dos_fread(buf, 1, 3, fp), 3u); }, 3},
        {"write after reading", [&] { dos_fwrite("ab", 1, 2, fp); }, 5},
        {"seek back into the written", [&] { dos_fseek(fp, -1, SEEK_CUR); }, 4},
        {"read what was written", [&] { EXPECT_EQ(dos_getc(fp), 'b'); }, 5},
        {"read on", [&] { EXPECT_EQ(dos_getc(fp), '5'); }, 6},
        {"write at the end", [&] { dos_fseek(fp, 0, SEEK_END); dos_fputs("XY", fp); }, 12},
        {"seek back over unwritten bytes", [&] { dos_fseek(fp, 10, SEEK_SET); }, 10},
        {"write over them", [&] { dos_putc('x', fp); }, 11},
        {"forward within them", [&] { dos_fseek(fp, 1, SEEK_CUR); }, 12},
        {"flush", [&] { dos_fflush(fp); }, 12},
        {"write after the flush", [&] { dos_putc('Z', fp); }, 13},
        {"seek from the end", [&] { dos_fseek(fp, -4, SEEK_END); }, 9},
        {"read to the end", [&] { EXPECT_EQ(dos_fread(buf, 1, 16, fp), 4u); }, 13},
        {"at the end", [&] { EXPECT_EQ(dos_getc(fp), DOS_EOF); }, 13},
        {"write after the end was read", [&] { dos_putc('!', fp); }, 14},
    };
    for (auto& s : steps) {
        s.step();
        EXPECT_EQ(dos_ftell(fp), s.at) << s.what;
    }
    EXPECT_EQ(dos_filelength(fp), 14);
    EXPECT_EQ(dos_fclose(fp), 0);
    EXPECT_EQ(Read("u.bin"), "012ab56789xYZ!");

    // A write after a read that found an empty file's end lands at its start.
    fp = dos_fopen("e.bin", "w+b");
    EXPECT_EQ(dos_getc(fp), DOS_EOF);
    EXPECT_EQ(dos_putc('e', fp), 'e');
    EXPECT_EQ(dos_ftell(fp), 1);
    EXPECT_EQ(dos_fclose(fp), 0);
    EXPECT_EQ(Read("e.bin"), "e");
}

TEST_F(Dos, SeekingBackOverUnwrittenBytesKeepsTheBytesAfter) {
    DOSFILE* fp = dos_fopen("o.bin", "wb");
    dos_fwrite("abcdef", 1, 6, fp);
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
    dos_fputs("Z", fp);
    dos_fclose(fp);
    EXPECT_EQ(Read("o.bin"), "aYZdefgh");

    // Seeks from the start and from the cursor, both within unwritten bytes.
    fp = dos_fopen("o.bin", "wb");
    dos_fputs("0123456789", fp);
    dos_fseek(fp, 0, SEEK_SET);
    dos_putc('A', fp);
    dos_fseek(fp, 2, SEEK_CUR);
    dos_putc('B', fp);
    dos_fclose(fp);
    EXPECT_EQ(Read("o.bin"), "A12B456789");
}

// A flush the file size limit cuts short leaves the stream after the bytes
// that went out, wherever the cursor was among them, and what is written
// next follows them.
TEST_F(Dos, AFlushCutShortGoesOnAfterWhatWentOut) {
    DOSFILE* fp = dos_fopen("cut.bin", "wb");
    dos_fputs("0123456789ABCDEF", fp);
    ASSERT_EQ(dos_fseek(fp, 4, SEEK_SET), 0);
    signal(SIGXFSZ, SIG_IGN);
    rlimit old{}, small{10, 10};
    getrlimit(RLIMIT_FSIZE, &old);
    small.rlim_max = old.rlim_max;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_EQ(dos_fflush(fp), DOS_EOF);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(dos_ftell(fp), 10);
    dos_fputs("x", fp);
    EXPECT_EQ(dos_fclose(fp), 0);
    EXPECT_EQ(Read("cut.bin"), "0123456789x");
}

// The buffer holds 16 KiB: that much waits unwritten, even on a full disk,
// and one byte more has it written out, in binary and in text mode.
TEST_F(Dos, SixteenKilobytesWaitInTheBuffer) {
    const std::string block(16384, 'b');
    for (const char* mode : {"wb", "w"}) {
        DOSFILE* fp = dos_fopen("/dev/full", mode);
        ASSERT_NE(fp, nullptr) << mode;
        EXPECT_EQ(dos_fwrite(block.data(), 1, block.size(), fp), block.size()) << mode;
        EXPECT_EQ(dos_putc('x', fp), DOS_EOF) << mode;
        dos_fclose(fp);
    }
}

// Sending a file on its way to the disk writes its buffer out first: the
// bytes are in the file at once, and a full disk's error is on the stream.
TEST_F(Dos, StartingTheWayToTheDiskWritesTheBufferOut) {
    DOSFILE* fp = dos_fopen("early.bin", "wb");
    ASSERT_NE(fp, nullptr);
    dos_fputs("abc", fp);
    dos_fstartsync(fp);
    EXPECT_EQ(Read("early.bin"), "abc");
    EXPECT_EQ(dos_ferror(fp), 0);
    dos_fclose(fp);
    fp = dos_fopen("/dev/full", "wb");
    ASSERT_NE(fp, nullptr);
    dos_fputs("abc", fp);
    dos_fstartsync(fp);
    EXPECT_NE(dos_ferror(fp), 0);
    dos_fclose(fp);
}

// A seek within the unwritten bytes, to either end of them too, writes
// nothing out: on a full disk it works, and what needs them written out
// fails: a flush, a seek from the end, the file's length.
TEST_F(Dos, SeekingWithinUnwrittenBytesWritesNothingOut) {
    DOSFILE* fp = dos_fopen("/dev/full", "wb");
    ASSERT_NE(fp, nullptr);
    dos_fputs("abcdef", fp);
    EXPECT_EQ(dos_fseek(fp, 0, SEEK_SET), 0);
    EXPECT_EQ(dos_fseek(fp, 6, SEEK_SET), 0);
    EXPECT_EQ(dos_fseek(fp, -2, SEEK_CUR), 0);
    EXPECT_EQ(dos_ftell(fp), 4);
    EXPECT_EQ(dos_fflush(fp), DOS_EOF);
    dos_fputs("g", fp);
    EXPECT_EQ(dos_fseek(fp, 0, SEEK_END), -1);
    dos_fputs("h", fp);
    EXPECT_EQ(dos_filelength(fp), -1);
    dos_fclose(fp);
}

// A line read into no room, or room for the NUL alone, and reads and writes
// of no items or of items of no size, take nothing and move nothing.
TEST_F(Dos, ReadsAndWritesOfNothingDoNothing) {
    Write("l.txt", "abc\n");
    DOSFILE* fp = dos_fopen("l.txt", "r+");
    char guard[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(dos_fgets(guard + 1, 0, fp), nullptr);
    EXPECT_EQ(dos_fgets(guard, 1, fp), nullptr);
    for (auto [size, n] : {std::pair<size_t, size_t>{0, 4}, {4, 0}}) {
        EXPECT_EQ(dos_fread(guard + 1, size, n, fp), 0u);
        EXPECT_EQ(dos_fwrite("xyz", size, n, fp), 0u);
    }
    EXPECT_EQ(std::string(guard, 4), std::string("\0###", 4));
    EXPECT_EQ(dos_getc(fp), 'a');
    EXPECT_EQ(dos_fclose(fp), 0);
    EXPECT_EQ(Read("l.txt"), "abc\n");
}

TEST_F(Dos, ASeekClearsTheEndOfTheFile) {
    Write("z.txt", "ab\x1A" "cd");
    DOSFILE* fp = dos_fopen("z.txt", "r");
    EXPECT_EQ(ReadAll(fp), "ab");
    ASSERT_EQ(dos_fseek(fp, 0, SEEK_SET), 0);
    EXPECT_EQ(ReadAll(fp), "ab");   // the Ctrl-Z still ends the text
    ASSERT_EQ(dos_fseek(fp, 3, SEEK_SET), 0);
    EXPECT_EQ(ReadAll(fp), "cd");
    dos_fclose(fp);
}

TEST_F(Dos, WritesLargerThanTheBufferArriveWhole) {
    std::string big;
    for (int i = 0; i < 50000; i++) big += char('a' + i % 26);
    DOSFILE* fp = dos_fopen("big.bin", "wb");
    dos_putc('<', fp);
    EXPECT_EQ(dos_fwrite(big.data(), 10, 5000, fp), 5000u);
    dos_putc('>', fp);
    EXPECT_EQ(dos_ftell(fp), 50002);
    EXPECT_EQ(dos_fclose(fp), 0);
    EXPECT_EQ(Read("big.bin"), "<" + big + ">");
}

// A block larger than the buffer goes out in one write, in text mode too,
// after what the buffer holds; cut short by a file size limit, the count
// says how much of it went out whole.
TEST_F(Dos, LargeTextWritesTurnEveryLfIntoCrLf) {
    std::string lines;
    for (int i = 0; i < 4000; i++) lines += "line " + std::to_string(i) + "\n";
    Write("big.txt", "old\r\n");
    DOSFILE* fp = dos_fopen("big.txt", "a");
    ASSERT_NE(fp, nullptr);
    dos_fputs("x\n", fp);
    const std::vector<char> exact(lines.begin(), lines.end());   // no byte past the count to read
    EXPECT_EQ(dos_fwrite(exact.data(), 1, exact.size(), fp), exact.size());
    EXPECT_EQ(dos_fclose(fp), 0);
    std::string want;
    for (char c : "x\n" + lines) want += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(Read("big.txt"), "old\r\n" + want);

    std::string units;
    for (int i = 0; i < 10000; i++) units += "ab\n";
    signal(SIGXFSZ, SIG_IGN);
    rlimit old{}, small{1000, 1000};
    getrlimit(RLIMIT_FSIZE, &old);
    small.rlim_max = old.rlim_max;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    fp = dos_fopen("cut.txt", "w");
    size_t put = dos_fwrite(units.data(), 1, units.size(), fp);
    dos_fclose(fp);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(put, 750u);   // 250 units of 4 bytes in the file's 1000
    EXPECT_EQ(Read("cut.txt").size(), 1000u);
}

// A FIFO, a device or a directory is no file: refused at once, never
// waited on (a FIFO without a writer would hold a plain open).
TEST_F(Dos, FileOpensTakeRegularFilesOnly) {
    ASSERT_EQ(mkfifo("pipe", 0644), 0);
    ASSERT_EQ(mkdir("dir", 0755), 0);
    Write("plain.txt", "x");
    for (const char* name : {"pipe", "/dev/null", "dir"})
        for (const char* mode : {"rbf", "rf", "a+f"}) {
            EXPECT_EQ(dos_fopen(name, mode), nullptr) << name << " " << mode;
            EXPECT_EQ(Error().exterror, 5) << name << " " << mode;
        }
    for (const char* name : {"plain.txt", "new.txt"}) {
        DOSFILE* fp = dos_fopen(name, "a+f");
        ASSERT_NE(fp, nullptr) << name;
        EXPECT_EQ(dos_fputs("y", fp), 0);
        EXPECT_EQ(dos_fclose(fp), 0);
    }
    EXPECT_EQ(Read("plain.txt"), "xy");
    EXPECT_EQ(dos_fopen("missing.txt", "rbf"), nullptr);
    EXPECT_EQ(Error().exterror, 2);
}

// A stream on a FIFO writes, flushes and writes again without seeking, and
// reads back what it wrote.
TEST_F(Dos, AStreamOnAPipeWritesAndReads) {
    ASSERT_EQ(mkfifo("pipe", 0644), 0);
    DOSFILE* fp = dos_fopen("pipe", "r+b");
    ASSERT_NE(fp, nullptr);
    for (const char* part : {"ab", "cd"}) {
        EXPECT_EQ(dos_fputs(part, fp), 0) << part;
        EXPECT_EQ(dos_fflush(fp), 0) << part;
    }
    char got[4];
    EXPECT_EQ(dos_fread(got, 1, 4, fp), 4u);
    EXPECT_EQ(std::string(got, 4), "abcd");
    EXPECT_EQ(dos_fclose(fp), 0);
}

// A lock held elsewhere is waited for as long as asked, then "Lock
// violation"; a request to end the program ends the wait at once.
TEST_F(Dos, LockWaitHasAnEnd) {
    Write("lock.txt", "");
    int holder = open("lock.txt", O_RDWR);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    DOSFILE* fp = dos_fopen("lock.txt", "a+");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(dos_flock_for(fp, 300), -1);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(290));
    EXPECT_LT(waited, std::chrono::milliseconds(900));
    EXPECT_EQ(Error().exterror, 33);
    pc_request_quit(SIGTERM);
    dos_fail(ENOMEM);
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(dos_flock_for(fp, 5000), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(Error().exterror, 33);
    pc_reset();
    close(holder);
    EXPECT_EQ(dos_flock_for(fp, 300), 0);
    EXPECT_EQ(dos_fclose(fp), 0);
}

// A front that only counts the naps it is asked for.
struct NapCounter : PcFront {
    std::vector<int> naps;
    void Show() override {}
    int ReadKey(int) override { return KEY_NONE; }
    uint32_t DayMillis() override { return 0; }
    int32_t CalendarTime() override { return 0; }
    void Sleep(int ms) override { naps.push_back(ms); }
    [[noreturn]] void Exit(int) override { std::abort(); }
};

// Between tries the wait naps briefly at first, twice as long each time up
// to a tenth of a second, and the last nap only for the time left.
TEST_F(Dos, ALockWaitNapsLongerUpToATenthOfASecond) {
    Write("lock.txt", "");
    int holder = open("lock.txt", O_RDWR);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    DOSFILE* fp = dos_fopen("lock.txt", "r");
    NapCounter front;
    pc_set_front(&front);
    EXPECT_EQ(dos_flock_for(fp, 500), -1);
    pc_set_front(nullptr);
    EXPECT_EQ(front.naps, (std::vector<int>{5, 10, 20, 40, 80, 100, 100, 100, 45}));
    close(holder);
    dos_fclose(fp);
}

// Large binary reads bypass the buffer; the position, the bytes after them,
// a seek back and the end of the file come out as with small reads.
TEST_F(Dos, ReadsLargerThanTheBufferKeepThePosition) {
    std::string big;
    for (int i = 0; i < 70000; i++) big += char('a' + i % 26);
    Write("big.bin", big);
    DOSFILE* fp = dos_fopen("big.bin", "r+b");
    std::string part(40000, 0);
    EXPECT_EQ(dos_getc(fp), 'a');
    EXPECT_EQ(dos_fread(part.data(), 1, part.size(), fp), part.size());
    EXPECT_EQ(part, big.substr(1, 40000));
    EXPECT_EQ(dos_ftell(fp), 40001);
    EXPECT_EQ(dos_getc(fp), big[40001]);
    EXPECT_EQ(dos_fread(part.data(), 1, part.size(), fp), 70000u - 40002u);
    EXPECT_EQ(part.substr(0, 70000 - 40002), big.substr(40002));
    EXPECT_EQ(dos_getc(fp), DOS_EOF);
    EXPECT_EQ(dos_fseek(fp, 20000, SEEK_SET), 0);
    EXPECT_EQ(dos_fread(part.data(), 1, 30000, fp), 30000u);
    EXPECT_EQ(part.substr(0, 30000), big.substr(20000, 30000));
    EXPECT_GE(dos_fputs("XY", fp), 0);
    EXPECT_EQ(dos_ftell(fp), 50002);
    // Bytes written just before a large read reach the file first.
    EXPECT_EQ(dos_fread(part.data(), 1, 20000, fp), 70000u - 50002u);
    EXPECT_TRUE(part.compare(0, 70000 - 50002, big, 50002) == 0);
    // One byte left, then none; an EINTR left over from an earlier call
    // does not make the end of the file a reason to read again.
    ASSERT_EQ(dos_fseek(fp, -1, SEEK_END), 0);
    errno = EINTR;
    EXPECT_EQ(dos_fread(part.data(), 1, part.size(), fp), 1u);
    EXPECT_EQ(part[0], big.back());
    ASSERT_EQ(dos_fseek(fp, -1, SEEK_END), 0);
    errno = EINTR;
    EXPECT_EQ(dos_getc(fp), big.back());
    EXPECT_EQ(dos_getc(fp), DOS_EOF);
    EXPECT_EQ(dos_fclose(fp), 0);
    EXPECT_EQ(Read("big.bin").substr(50000, 2), "XY");
}

TEST_F(Dos, TruncateCutsTheFileAndReadingGoesOn) {
    DOSFILE* fp = dos_fopen("t.bin", "w+b");
    dos_fputs("abcdef", fp);
    ASSERT_EQ(dos_ftruncate(fp, 3), 0);
    EXPECT_EQ(dos_ftell(fp), 6);   // the position stays where it was
    EXPECT_EQ(dos_filelength(fp), 3);
    dos_fseek(fp, 0, SEEK_SET);
    char buf[8] = {};
    EXPECT_EQ(dos_fread(buf, 1, 8, fp), 3u);
    EXPECT_STREQ(buf, "abc");
    // An EINTR left over from an earlier interrupted call must not make a
    // call that succeeded try again.
    errno = EINTR;
    EXPECT_EQ(dos_fsync(fp), 0);
    EXPECT_EQ(dos_fclose(fp), 0);
    EXPECT_EQ(Read("t.bin"), "abc");
    // An empty file's end is at 0.
    fp = dos_fopen("t.bin", "w+b");
    EXPECT_EQ(dos_fseek(fp, 0, SEEK_END), 0);
    EXPECT_EQ(dos_ftell(fp), 0);
    EXPECT_EQ(dos_fclose(fp), 0);
    errno = EINTR;
    EXPECT_EQ(dos_fsyncdir("t.bin"), 0);
}

// A file made by a stream or as a lock file is readable and writable by all
// that the umask lets, as any program's new file, and nothing more.
TEST_F(Dos, NewFilesTakeTheirModeFromTheUmask) {
    mode_t old = umask(027);
    DOSFILE* made[] = {dos_fopen("new.txt", "w"), dos_fopen("new.bin", "w+bx"), dos_lockfile("new.lck")};
    umask(old);
    for (const char* name : {"new.txt", "new.bin", "new.lck"}) {
        struct stat st{};
        ASSERT_EQ(stat(name, &st), 0) << name;
        EXPECT_EQ(st.st_mode & 07777, 0640u) << name;
    }
    for (DOSFILE* fp : made) EXPECT_EQ(dos_fclose(fp), 0);
}

// The stamp is the time of the last change in nanoseconds.
TEST_F(Dos, TheStampIsTheLastChangeInNanoseconds) {
    Write("s.txt", "x");
    const timespec when[2] = {{1, 0}, {1234567890, 5}};
    ASSERT_EQ(utimensat(AT_FDCWD, "s.txt", when, 0), 0);
    DOSFILE* fp = dos_fopen("s.txt", "rb");
    EXPECT_EQ(dos_fstamp(fp), 1234567890'000'000'005);
    dos_fclose(fp);
}

// In append mode the position is the file's end from the open on, and
// after each flush and each large write its new end.
TEST_F(Dos, AppendingKeepsThePositionAtTheEnd) {
    Write("a.bin", "12345");
    DOSFILE* fp = dos_fopen("a.bin", "ab");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(dos_ftell(fp), 5);
    const std::string big(20000, 'b');
    int32_t end = 5;
    for (const std::string& more : {std::string("67"), std::string("8"), big}) {
        dos_fwrite(more.data(), 1, more.size(), fp);
        end += int32_t(more.size());
        EXPECT_EQ(dos_ftell(fp), end) << more.size();
        ASSERT_EQ(dos_fflush(fp), 0);
        EXPECT_EQ(dos_ftell(fp), dos_filelength(fp)) << more.size();
    }
    EXPECT_EQ(dos_ftell(fp), 8 + 20000);
    EXPECT_EQ(dos_fclose(fp), 0);
    EXPECT_EQ(Read("a.bin"), "12345678" + big);
}

// After the first letter of a mode: '+' to read and write, 'b' binary, 't'
// text as without it, 'x' after 'w' only; any other letter is refused.
TEST_F(Dos, ModeLettersAfterTheFirst) {
    struct {
        const char* mode;
        bool opens;
    } cases[] = {
        {"rt", true}, {"wt", true}, {"r+t", true}, {"rx", false}, {"ax", false}, {"rq", false}, {"w+bq", false},
    };
    for (auto& k : cases) {
        Write("m.txt", "old");
        dos_fail(ENOMEM);
        DOSFILE* fp = dos_fopen("m.txt", k.mode);
        EXPECT_EQ(fp != nullptr, k.opens) << k.mode;
        EXPECT_EQ(dos_exterr(nullptr), k.opens ? 8 : 12) << k.mode;
        if (fp) {
            EXPECT_EQ(dos_fclose(fp), 0);
        }
    }
}

// The descriptors the process holds open.
size_t Descriptors() {
    auto at = std::filesystem::directory_iterator("/proc/self/fd");
    return size_t(std::distance(at, std::filesystem::directory_iterator()));
}

// Refused opens, lock files, new or taking their name over, and a folder
// made durable leave no descriptor behind.
TEST_F(Dos, FailedOpensAndLockFilesLeaveNoDescriptorOpen) {
    ASSERT_EQ(mkdir("dir", 0755), 0);
    ASSERT_EQ(mkfifo("pipe", 0644), 0);
    Write("victim", "precious");
    ASSERT_EQ(link("victim", "taken.lck"), 0);
    size_t before = Descriptors();
    EXPECT_EQ(dos_fopen("dir", "r"), nullptr);
    EXPECT_EQ(dos_fopen("pipe", "rf"), nullptr);
    EXPECT_EQ(dos_fsyncdir("victim"), 0);
    for (const char* name : {"taken.lck", "new.lck"}) {
        DOSFILE* fp = dos_lockfile(name);
        ASSERT_NE(fp, nullptr) << name;
        EXPECT_EQ(Descriptors(), before + 1) << name;
        EXPECT_EQ(dos_fclose(fp), 0);
        EXPECT_EQ(Descriptors(), before) << name;
    }
}

TEST_F(Dos, LockingAFileSucceeds) {
    DOSFILE* fp = dos_fopen("lock.txt", "a+");
    errno = EINTR;
    EXPECT_EQ(dos_flock(fp), 0);
    EXPECT_EQ(dos_fclose(fp), 0);
}

void NoteAlarm(int) {}

// A signal that cuts a host call short does not end it: the lock is still
// waited for until its holder lets it go.
TEST_F(Dos, ASignalDoesNotEndALockWait) {
    Write("lock.txt", "");
    int holder = open("lock.txt", O_RDWR);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    DOSFILE* fp = dos_fopen("lock.txt", "r");
    struct sigaction note{}, old{};
    note.sa_handler = NoteAlarm;   // without SA_RESTART: the wait fails with EINTR
    sigaction(SIGALRM, &note, &old);
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, nullptr);   // the holder's thread never takes it
    std::thread release([holder] {
        usleep(200000);
        close(holder);
    });
    pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr);
    itimerval every{{0, 20000}, {0, 20000}}, off{};
    setitimer(ITIMER_REAL, &every, nullptr);
    EXPECT_EQ(dos_flock(fp), 0);
    setitimer(ITIMER_REAL, &off, nullptr);
    release.join();
    sigaction(SIGALRM, &old, nullptr);
    EXPECT_EQ(dos_fclose(fp), 0);
}

// A large binary write goes straight to the file: it lands where the
// cursor is after a seek back over unwritten bytes or after a read, and a
// device that takes nothing fails it.
TEST_F(Dos, LargeWritesLandAtTheCursor) {
    const std::string big(20000, 'b');
    DOSFILE* fp = dos_fopen("w.bin", "w+b");
    dos_fputs("0123456789", fp);
    dos_fseek(fp, 4, SEEK_SET);
    EXPECT_EQ(dos_fwrite(big.data(), 1, big.size(), fp), big.size());
    EXPECT_EQ(dos_ftell(fp), 20004);
    dos_fseek(fp, 1, SEEK_SET);
    EXPECT_EQ(dos_getc(fp), '1');
    EXPECT_EQ(dos_fwrite(big.data(), 1, big.size(), fp), big.size());
    dos_putc('!', fp);
    EXPECT_EQ(dos_fclose(fp), 0);
    EXPECT_EQ(Read("w.bin"), "01" + big + "!" + std::string(20004 - 20003, 'b'));

    fp = dos_fopen("/dev/full", "wb");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(dos_fwrite(big.data(), 1, big.size(), fp), 0u);
    EXPECT_NE(dos_ferror(fp), 0);
    // Nor does it go out when what waits before it cannot.
    EXPECT_EQ(dos_fputs("x", fp), 0);
    EXPECT_EQ(dos_fwrite(big.data(), 1, big.size(), fp), 0u);
    dos_fclose(fp);
}

// Mode 'f' takes regular files only, and a FIFO without a writer does not
// keep it waiting.
TEST_F(Dos, TheRegularFileModeRefusesWhatIsNoFile) {
    Write("plain.txt", "text");
    ASSERT_EQ(mkfifo("pipe", 0644), 0);
    DOSFILE* fp = dos_fopen("plain.txt", "rf");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(ReadAll(fp), "text");
    dos_fclose(fp);
    for (const char* name : {"pipe", "/dev/zero", "."}) {
        EXPECT_EQ(dos_fopen(name, "rf"), nullptr) << name;
        EXPECT_EQ(Error().exterror, 5) << name;
    }
}

// A lock file is always one the call made: what had the name keeps its
// bytes, a second taker waits until the holder gives the name up, and a
// name's identity is its file's, not a link's.
TEST_F(Dos, ALockFileIsMadeNewAndTakenInTurn) {
    Write("victim", "precious");
    std::filesystem::create_symlink("victim", "a.lck");
    DOSFILE* fp = dos_lockfile("a.lck");
    ASSERT_NE(fp, nullptr);
    EXPECT_TRUE(dos_samefile(fp, "a.lck"));
    EXPECT_FALSE(std::filesystem::is_symlink("a.lck"));
    dos_fputs("mine", fp);
    dos_fclose(fp);
    std::filesystem::remove("a.lck");
    std::filesystem::create_hard_link("victim", "a.lck");
    fp = dos_lockfile("a.lck");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(dos_filelength(fp), 0);
    EXPECT_EQ(Read("victim"), "precious");
    std::filesystem::create_symlink("a.lck", "link");
    EXPECT_FALSE(dos_samefile(fp, "link"));

    pid_t pid = fork();
    if (pid == 0) {
        dos_fclose(fp);   // the parent's copy alone holds the lock
        DOSFILE* second = dos_lockfile("a.lck");
        // Taken only once the holder has given the name up and closed it.
        _exit(second && std::filesystem::exists("done") ? 0 : 1);
    }
    usleep(50000);
    Write("done", "");
    dos_remove("a.lck");
    dos_fclose(fp);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A lock file whose folder is gone fails at once with the folder's error:
// the name cannot be made, however often it is tried.
TEST_F(Dos, ALockFileInAFolderThatIsGoneFails) {
    pid_t pid = fork();
    if (pid == 0) {
        alarm(5);   // a call that never returns ends the child
        std::filesystem::create_directory("gone");
        bool in = chdir("gone") == 0 && rmdir("../gone") == 0;
        DOSFILE* fp = dos_lockfile("x.lck");
        _exit(in && !fp && Error().exterror == 2 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
