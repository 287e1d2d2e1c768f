// The terminal front on a pseudo-terminal: what a ticking field costs in
// bytes, what waiting for a key costs in processor time, and how long a key
// takes to reach the screen. Runs itself as the child on the pty side.
// Usage: term_screen BUILD_DIR
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/pc.h"
#include "winlib/wngetc.h"
#include "winlib/wnopen.h"
#include "winlib/wnputs.h"
#include "winlib/wnvideo.h"

namespace {

using Clock = std::chrono::steady_clock;

// Kept apart from the terminal, whose bytes are being counted and searched.
constexpr int kReportFd = 3;       // the child's measurements go here
constexpr int kMeasureSeconds = 8;
constexpr int kKeyRounds = 40;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double CpuSeconds() {
    rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// --- The child: the window library on the terminal front ------------------

WINDOW* status_window;
// No time from pc_time is expected to be -1, so the first call draws.
int32_t last_second = -1;

// Once a second, a new text in every cell of an 8-character field, as the
// quiz's status line does with its clock.
int16_t TickField() {
    int32_t now = pc_time();
    // The key wait calls this far more often than once a second; calls within the same second draw
    // nothing.
    if (now == last_second) return 1;
    last_second = now;
    char text[9];
    // Each cell moves on one letter a second, ABCDEFGH and then BCDEFGHI, so all eight cells
    // differ from the last text and none can be skipped as unchanged.
    for (int i = 0; i < 8; i++) text[i] = char('A' + (now + i) % 26);
    text[8] = 0;
    WnPutsa(status_window, 1, 5, text, 15);
    return 1;
}

void Report(const char* text) {
    // Written straight to the pipe, with no buffer that could delay "ready" or the figures.
    if (write(kReportFd, text, std::strlen(text)) < 0) std::exit(3);
}

[[noreturn]] void RunChild(const char* mode) {
    PcFront* front = pc_terminal_front();
    if (!front) std::exit(2);
    pc_set_front(front);
    v_hidec();
    WINDOW* main_window = WnOpen(0, 3, 0, 78, 16, 7, 7);
    status_window = WnOpen(0, 21, 0, 78, 2, 7, 7);
    WnPuts(status_window, 0, 1, "Time Left        Mode  Questions  Answered  Correct   Score");
    if (std::strcmp(mode, "field") == 0) {
        // Installed before the wait below, so the field ticks while WnKeyGet has no key.
        WnKeyMpx(TickField);
        front->Show();
        Report("ready\n");
        // The baseline is taken after "ready", so opening the windows and drawing the first screen
        // are left out.
        double cpu = CpuSeconds();
        auto start = Clock::now();
        // Returns when the parent sends its key; the whole wait is what gets measured.
        WnKeyGet();
        char text[80];
        // Processor seconds, then elapsed seconds, in the order that MeasureField scans them.
        std::snprintf(text, sizeof text, "%.6f %.6f\n", CpuSeconds() - cpu,
                      Seconds(Clock::now() - start));
        Report(text);
    } else {
        front->Show();
        Report("ready\n");
        // Each key shows as one glyph in the question window.
        for (int16_t key; (key = WnKeyGet()) != 'q';)
            WnPutChar(main_window, 5, 10, int16_t(0x80 + (key & 0x1F)));
    }
    pc_exit(0);
}

// --- The parent: the terminal side ------------------------------------------

struct Child {
    pid_t pid;
    int master;
    int report;
};

Child Start(const char* self, const char* mode) {
    int fds[2];
    // Made before the fork so that both processes hold it: the child writes and the parent reads.
    if (pipe(fds) != 0) std::exit(1);
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    Child c{};
    c.pid = forkpty(&c.master, nullptr, nullptr, &ws);
    if (c.pid < 0) {
        std::perror("forkpty");
        std::exit(1);
    }
    if (c.pid == 0) {
        // Moved to the fixed number that Report uses, which stays open across the exec.
        dup2(fds[1], kReportFd);
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        // A NO_COLOR inherited from the user's shell could change the output and with it the byte
        // count.
        unsetenv("NO_COLOR");
        // Runs this program again; main sees "--child" and goes to RunChild.
        execl(self, self, "--child", mode, static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's write end closed, the pipe reports its end once the child is gone, and
    // ReadReport stops early instead of waiting ten seconds.
    close(fds[1]);
    c.report = fds[0];
    fcntl(c.master, F_SETFL, O_NONBLOCK);
    return c;
}

// Reads the terminal until the deadline; the bytes read are added to out.
size_t ReadTerminal(const Child& c, Clock::time_point until, std::string* out = nullptr,
                    const std::string& stop = "") {
    size_t total = 0;
    char buf[4096];
    while (Clock::now() < until) {
        // Rounded down to whole milliseconds: with 0.4 ms left the poll doesn't wait, and the loop
        // goes round until the deadline passes.
        int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now())
                         .count());
        pollfd p{c.master, POLLIN, 0};
        poll(&p, 1, ms > 0 ? ms : 0);
        ssize_t n;
        while ((n = read(c.master, buf, sizeof buf)) > 0) {
            total += size_t(n);
            if (out) out->append(buf, size_t(n));
        }
        // Searches all the text gathered so far, so a glyph whose bytes came in two reads is still
        // found. The stop text has no effect without out.
        if (!stop.empty() && out && out->find(stop) != std::string::npos) break;
    }
    return total;
}

// A line from the child's report pipe, reading the terminal meanwhile.
std::string ReadReport(const Child& c) {
    std::string line;
    auto until = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < until) {
        pollfd p[2] = {{c.report, POLLIN, 0}, {c.master, POLLIN, 0}};
        poll(p, 2, 50);
        ReadTerminal(c, Clock::now());
        // A hang-up counts too: the read then returns 0 and ends the loop. A timeout or an early
        // end returns the part of the line received, which callers reject by its content.
        if (p[0].revents & (POLLIN | POLLHUP)) {
            char ch;
            // One byte at a time, so nothing after the newline is taken from the next report.
            if (read(c.report, &ch, 1) != 1) break;
            if (ch == '\n') return line;
            line += ch;
        }
    }
    return line;
}

int Finish(const Child& c) {
    int status = 0;
    auto until = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < until) {
        // Reading goes on while the child ends, or its last output could fill the terminal and
        // block it.
        ReadTerminal(c, Clock::now() + std::chrono::milliseconds(20));
        if (waitpid(c.pid, &status, WNOHANG) == c.pid) {
            close(c.master);
            close(c.report);
            // A death by signal becomes 128 plus its number, such as 139 for signal 11, so it
            // can't pass for a normal end with 0.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
    }
    kill(c.pid, SIGKILL);
    waitpid(c.pid, &status, 0);
    return -1;
}

bool Send(const Child& c, const char* bytes) {
    return write(c.master, bytes, std::strlen(bytes)) == ssize_t(std::strlen(bytes));
}

// One figure and its target. A missed target is reported, not a failure:
// the figures depend on the machine's load.
void Figure(const char* what, double value, const char* unit, double target) {
    // The target itself is a miss: 320 bytes over 8 seconds are exactly 40 a second and print
    // MISSED.
    std::printf("%-46s %9.3f %-8s (target < %g) %s\n", what, value, unit, target,
                value < target ? "ok" : "MISSED");
}

bool MeasureField(const char* self) {
    Child c = Start(self, "field");
    if (ReadReport(c) != "ready") {
        std::printf("the field child did not start\n");
        Finish(c);
        return false;
    }
    ReadTerminal(c, Clock::now() + std::chrono::milliseconds(1500));   // first full screen
    auto start = Clock::now();
    size_t bytes = ReadTerminal(c, start + std::chrono::seconds(kMeasureSeconds));
    double elapsed = Seconds(Clock::now() - start);
    // Ends the child's WnKeyGet, which makes it send its times and exit. They must be read before
    // Finish closes the pipe.
    Send(c, "x");
    std::string line = ReadReport(c);
    int status = Finish(c);
    double cpu = 0, wall = 0;
    if (status != 0 || std::sscanf(line.c_str(), "%lf %lf", &cpu, &wall) != 2 || wall <= 0) {
        std::printf("the field child failed (status %d, report '%s')\n", status, line.c_str());
        return false;
    }
    Figure("bytes to the terminal per second, 8-cell field", double(bytes) / elapsed, "bytes/s",
           40);
    // Divided by the child's own elapsed time, which also covers the 1.5 seconds before the byte
    // count began.
    Figure("processor time while waiting for a key", 100.0 * cpu / wall, "% core", 1);
    return true;
}

bool MeasureKeys(const char* self) {
    Child c = Start(self, "echo");
    if (ReadReport(c) != "ready") {
        std::printf("the key child did not start\n");
        Finish(c);
        return false;
    }
    ReadTerminal(c, Clock::now() + std::chrono::milliseconds(500));
    std::vector<double> ms;
    for (int i = 0; i < kKeyRounds; i++) {
        // Capitals only, running from A to Z and round again, so none is the "q" that ends the
        // child.
        char key[2] = {char('A' + i % 26), 0};
        // The same sum as in the child's loop: 'A' is 0x41, its low five bits are 1, and the glyph
        // is code 0x81. Neighbouring rounds get different glyphs, so each key changes the cell.
        std::string glyph = cp437_utf8(uint8_t(0x80 + (key[0] & 0x1F)));
        std::string seen;
        auto sent = Clock::now();
        Send(c, key);
        // Returns as soon as the glyph arrives; the two seconds are only the limit for a lost key.
        ReadTerminal(c, sent + std::chrono::seconds(2), &seen, glyph);
        if (seen.find(glyph) == std::string::npos) {
            std::printf("key %s never reached the screen\n", key);
            Send(c, "q");
            Finish(c);
            return false;
        }
        ms.push_back(1000 * Seconds(Clock::now() - sent));
        // Takes in any output that trails the glyph, so it isn't left for the next round.
        ReadTerminal(c, Clock::now() + std::chrono::milliseconds(5));
    }
    Send(c, "q");
    Finish(c);
    std::sort(ms.begin(), ms.end());
    // With 40 rounds this is element 20 of the sorted times, the upper of the two middle ones.
    Figure("key to updated screen, median", ms[ms.size() / 2], "ms", 2);
    Figure("key to updated screen, slowest", ms.back(), "ms", 2);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // RunChild never returns, so the child can't fall through and start measurements of its own.
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) RunChild(argv[2]);
    char self[4096];
    // Gives the program's full path however it was called. readlink adds no terminating zero, so
    // one byte is kept back for it.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        std::perror("readlink");
        return 1;
    }
    self[n] = 0;
    bool ok = MeasureField(self);
    // The call stands before ok, so the keys are measured even when the field measurement failed.
    ok = MeasureKeys(self) && ok;
    return ok ? 0 : 1;
}
