// The console front, for the compiler: the terminal stays a plain console.
// Nothing is shown while the program runs; when it waits for a key (only the
// error box does), the text on the emulated screen goes to standard error and
// one key is taken from the terminal.
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/cp437.h"
#include "platform/hostclock.h"
#include "platform/pc.h"
#include "platform/pcdefs.h"

namespace {

constexpr int kRows = SCREEN_ROWS;
constexpr int kCols = SCREEN_COLS;

// Every row of the active page that holds more than blanks, as UTF-8 with
// the trailing blanks cut.
void PrintScreen() {
    uint8_t mode, cols, page;
    bios_get_mode(&mode, &cols, &page);
    uint8_t cells[kRows * kCols * 2];
    pc_vread(pc_video_segment(), uint32_t(page) * VIDEO_PAGE_BYTES, cells, sizeof cells);
    std::string out;
    for (int r = 0; r < kRows; r++) {
        int end = kCols;
        auto blank = [&](int c) {
            uint8_t ch = cells[(r * kCols + c) * 2];
            return ch == ' ' || ch == 0 || ch == 0xFF;
        };
        while (end > 0 && blank(end - 1)) end--;
        if (end == 0) continue;
        for (int c = 0; c < end; c++) out += cp437_utf8(cells[(r * kCols + c) * 2]);
        out += '\n';
    }
    std::fflush(stdout);
    std::fputs(out.c_str(), stderr);
    std::fflush(stderr);
}

// One byte from the terminal in raw mode, the terminal's settings put back
// afterwards and the rest of a multi-byte key dropped; Enter when there is
// no terminal or nothing can be read.
int ReadTerminalByte() {
    termios saved;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return 13;   // no terminal
    termios raw = saved;
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    unsigned char byte;
    ssize_t n = read(STDIN_FILENO, &byte, 1);
    host_sleep_ms(20);   // let the rest of an escape sequence arrive, then drop it
    tcflush(STDIN_FILENO, TCIFLUSH);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    if (n != 1) return 13;
    if (byte == '\n') return 13;
    if (byte == 127) return 8;
    return byte == 0 ? 13 : byte;
}

class ConsoleFront : public PcFront {
public:
    void Show() override {}

    int ReadKey(int wait_ms) override {
        if (wait_ms >= 0) {
            host_sleep_ms(wait_ms);
            return KEY_NONE;
        }
        PrintScreen();
        return ReadTerminalByte();
    }

    uint32_t DayMillis() override { return host_day_millis(); }

    int32_t CalendarTime() override { return host_time(); }

    void Sleep(int ms) override { host_sleep_ms(ms); }

    [[noreturn]] void Exit(int status) override { std::exit(status); }
};

}  // namespace

PcFront* pc_console_front() {
    // A write stopped by a closed pipe or the file size limit fails with an
    // error the program reports, instead of ending it.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    static ConsoleFront front;
    return &front;
}
