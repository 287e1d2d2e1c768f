// The console front: a wait for a key prints the emulated screen's text to
// standard error and takes one key from the terminal, or Enter without one.
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/pc.h"

namespace {

// Standard error goes to a temporary file while the object lives.
class CaptureStderr {
public:
    CaptureStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        file_ = std::tmpfile();
        dup2(fileno(file_), STDERR_FILENO);
    }
    ~CaptureStderr() {
        Text();
        std::fclose(file_);
    }
    // What was written, with standard error put back.
    std::string Text() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
        }
        std::string text;
        std::rewind(file_);
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) text.append(buf, n);
        return text;
    }

private:
    int saved_ = -1;
    FILE* file_ = nullptr;
};

void Put(int row, int col, const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); i++)
        pc_poke(SEG_COLOUR, uint32_t((row * 80 + col + int(i)) * 2), uint8_t(bytes[i]));
}

void ErrorBox() {
    Put(10, 30, "\xC9\xCD\xBB");
    // A control byte, and trailing blanks of each kind the PC shows as one.
    Put(11, 30, std::string("\xBA\x07\xBA \0\xFF ", 7));
    Put(5, 3, std::string("\0\xFF", 2));   // a row of blanks only is left out
    Put(12, 30, "\xC8\xCD\xBC");
    Put(13, 0, "x");   // the least that is more than blanks
}

TEST(ConsoleFront, WithoutTerminalPrintsTheBoxAndTakesEnter) {
    int null = open("/dev/null", O_RDONLY);
    ASSERT_GE(null, 0);
    dup2(null, STDIN_FILENO);
    close(null);
    PcFront* front = pc_console_front();
    ErrorBox();
    CaptureStderr err;
    EXPECT_EQ(front->ReadKey(-1), 13);
    std::string pad(30, ' ');
    EXPECT_EQ(err.Text(), pad + "╔═╗\n" + pad + "║•║\n" + pad + "╚═╝\nx\n");
}

// What the program wrote to standard output before comes before the screen
// where both go to one file.
TEST(ConsoleFront, OutputBeforeComesFirst) {
    EXPECT_EXIT(
        {
            int null = open("/dev/null", O_RDONLY);
            dup2(null, STDIN_FILENO);
            FILE* both = std::tmpfile();
            dup2(fileno(both), STDOUT_FILENO);
            dup2(fileno(both), STDERR_FILENO);
            std::setvbuf(stdout, nullptr, _IOFBF, 4096);
            PcFront* front = pc_console_front();
            Put(0, 0, "box");
            std::fputs("before\n", stdout);
            front->ReadKey(-1);
            char text[32] = {};
            if (pread(fileno(both), text, sizeof text - 1, 0) < 0) std::exit(2);
            std::exit(std::strncmp(text, "before\nbox\n", 11) == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// A write to a closed pipe or past the file size limit fails instead of
// ending the compiler.
TEST(ConsoleFront, PipeAndFileSizeSignalsAreIgnored) {
    EXPECT_EXIT(
        {
            pc_console_front();
            std::raise(SIGPIPE);
            std::raise(SIGXFSZ);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ConsoleFront, TimedReadSleepsAndPrintsNothing) {
    PcFront* front = pc_console_front();
    ErrorBox();
    for (int ms : {0, 60}) {
        SCOPED_TRACE(ms);
        CaptureStderr err;
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(front->ReadKey(ms), KEY_NONE);
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, std::chrono::milliseconds(ms));
        EXPECT_EQ(err.Text(), "");
    }
}

TEST(ConsoleFront, TerminalKeyIsOneByteWithSettingsPutBack) {
    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    dup2(slave, STDIN_FILENO);
    termios before;
    ASSERT_EQ(tcgetattr(STDIN_FILENO, &before), 0);
    PcFront* front = pc_console_front();
    ErrorBox();
    struct Case {
        const char* what;
        std::string bytes;
        int key;
    };
    const Case cases[] = {
        {"letter", "x", 'x'},
        {"Enter", "\r", 13},
        {"Ctrl-C reaches the program", "\x03", 3},
        {"Backspace", "\x7f", 8},
        {"line feed is Enter", "\n", 13},
        {"NUL is Enter", std::string(1, '\0'), 13},
        {"Up: Esc, the rest dropped", "\033[A", 27},
        {"next key after the dropped rest", "y", 'y'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Typed once the front waits, as a person would: the terminal is raw then.
        std::thread typist([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (write(master, c.bytes.data(), c.bytes.size()) != ssize_t(c.bytes.size()))
                std::abort();
        });
        CaptureStderr err;
        EXPECT_EQ(front->ReadKey(-1), c.key);
        typist.join();
        EXPECT_NE(err.Text().find("╔═╗"), std::string::npos);
        termios after;
        ASSERT_EQ(tcgetattr(STDIN_FILENO, &after), 0);
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(after.c_iflag, before.c_iflag);
    }
    close(master);
    close(slave);
}

// A terminal that hangs up while the front waits reads nothing: the key is
// Enter; so it is for one gone before.
TEST(ConsoleFront, TerminalGoneIsEnter) {
    for (bool before : {false, true}) {
        SCOPED_TRACE(before ? "gone before" : "hangs up while waiting");
        int master, slave;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        dup2(slave, STDIN_FILENO);
        if (before) close(master);
        std::thread hang_up([&] {
            if (before) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            close(master);
        });
        CaptureStderr err;
        EXPECT_EQ(pc_console_front()->ReadKey(-1), 13);
        hang_up.join();
        close(slave);
    }
}

}  // namespace
