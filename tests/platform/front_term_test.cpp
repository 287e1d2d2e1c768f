// The terminal front on a pseudo-terminal: the bytes a terminal sends become
// PC key codes, the screen goes out as glyphs and only where it changed, and
// a terminal under 80 x 25 is told so until it grows.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/hostclock.h"
#include "platform/pc.h"
#include "platform/pcdefs.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the child holds: a pipe to report numbers on, one to wait on.
struct Link {
    int report, go;
};

void Tell(const Link& link, int value) {
    if (write(link.report, &value, sizeof value) != sizeof value) _exit(3);
}

void AwaitGo(const Link& link) {
    char byte;
    if (read(link.go, &byte, 1) != 1) _exit(3);
}

// A child process with the terminal front on the slave side of a pty. It
// reports numbers through a pipe and can be held until the test lets it go
// on; everything it sends the terminal is kept.
class PtyChild {
public:
    PtyChild(int cols, int rows, std::vector<std::pair<const char*, const char*>> env,
             const std::function<void(PcFront*, const Link&)>& body) {
        int fds[2], go[2];
        if (pipe(fds) != 0 || pipe(go) != 0) std::abort();
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(cols);
        ws.ws_row = static_cast<unsigned short>(rows);
        pid_ = forkpty(&master_, nullptr, nullptr, &ws);
        if (pid_ == 0) {
            close(fds[0]);
            close(go[1]);
            setenv("TERM", "xterm-256color", 1);
            setenv("LANG", "C.UTF-8", 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            unsetenv("NO_COLOR");
            for (auto& [name, value] : env) setenv(name, value, 1);
            PcFront* front = pc_terminal_front();
            if (!front) _exit(2);
            pc_set_front(front);
            body(front, Link{fds[1], go[0]});
            front->Exit(0);
        }
        close(fds[1]);
        close(go[0]);
        report_ = fds[0];
        go_ = go[1];
        fcntl(master_, F_SETFL, O_NONBLOCK);
    }

    ~PtyChild() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        close(report_);
        close(go_);
    }

    void Go() { ASSERT_EQ(write(go_, "g", 1), 1); }

    void Send(const std::string& bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }

    // The next number the child reports, reading the terminal meanwhile;
    // false if none came within ms.
    bool Report(int* value, int ms = 3000) {
        auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < end) {
            pollfd p[2] = {{report_, POLLIN, 0}, {master_, POLLIN, 0}};
            poll(p, 2, 20);
            ReadTerminal();
            if (p[0].revents & POLLIN) return read(report_, value, sizeof *value) == sizeof *value;
        }
        return false;
    }

    // Reads the terminal for ms, or until it has shown text.
    void Drain(int ms, const std::string& text = "") {
        auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < end) {
            if (!text.empty() && output.find(text) != std::string::npos) return;
            pollfd p{master_, POLLIN, 0};
            poll(&p, 1, 10);
            ReadTerminal();
        }
    }

    // What the child sent the terminal up to its first report.
    std::string FirstShown() {
        int value;
        EXPECT_TRUE(Report(&value)) << "no report";
        Drain(100);
        return output;
    }

    // Lets the child go on from AwaitGo to its next report: what it sent the
    // terminal meanwhile.
    std::string Next() {
        Drain(100);
        output.clear();
        Go();
        int value;
        EXPECT_TRUE(Report(&value)) << "no report";
        Drain(100);
        return output;
    }

    void Signal(int sig) { kill(pid_, sig); }

    // The terminal goes away, as when its window is closed.
    void Hangup() {
        close(master_);
        master_ = -1;
    }

    void Resize(int cols, int rows) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(cols);
        ws.ws_row = static_cast<unsigned short>(rows);
        ioctl(master_, TIOCSWINSZ, &ws);
    }

    // The exit status, after the child has ended.
    int Finish() {
        int status = -1;
        for (int i = 0; i < 300; i++) {
            ReadTerminal();
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            usleep(10'000);
        }
        return -1;
    }

    std::string output;

private:
    void ReadTerminal() {
        if (master_ < 0) return;
        char buf[4096];
        ssize_t n;
        while ((n = read(master_, buf, sizeof buf)) > 0) output.append(buf, size_t(n));
    }

    pid_t pid_ = -1;
    int master_ = -1;
    int report_ = -1;
    int go_ = -1;
};

// Reports every key code until 'q'; a read that brings none is not a key.
void EchoKeys(PcFront* front, const Link& report) {
    for (;;) {
        int key = front->ReadKey(-1);
        if (key == KEY_NONE) continue;
        Tell(report, key);
        if (key == 'q') return;
    }
}

// Writes text in attribute 7 to the page's row and column.
void WriteText(int row, int col, const std::string& text) {
    for (size_t i = 0; i < text.size(); i++) {
        const uint8_t cell[] = {uint8_t(text[i]), 7};
        pc_vwrite(SEG_COLOUR, uint32_t(row * 80 + col + int(i)) * 2, cell, sizeof cell);
    }
}

// Shows the page, reports it, and waits for a key.
void ShowThenWait(PcFront* front, const Link& link) {
    front->Show();
    Tell(link, 1);
    front->ReadKey(-1);
}

// Shows "Hello" at row 3, column 70, and reports the first key.
void HelloThenAKey(PcFront* front, const Link& report) {
    WriteText(3, 70, "Hello");
    Tell(report, front->ReadKey(-1));
}

TEST(TerminalFront, TerminalKeysArriveAsPcKeyCodes) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"Enter", "\r", {K_ENTER}},
        {"Ctrl-J as Enter", "\n", {K_ENTER}},
        {"Backspace (DEL)", "\x7f", {K_BS}},
        {"Backspace (BS)", "\b", {K_BS}},
        {"Tab", "\t", {K_TAB}},
        {"Ctrl-C", "\x03", {3}},
        {"letter", "A", {65}},
        {"UTF-8 e acute", "\xc3\xa9", {130}},
        {"no code page form, dropped", "\xe2\x82\xac" "a", {97}},
        {"Shift-Tab", "\033[Z", {K_STAB}},
        {"F1", "\033OP", {K_F1}},
        {"F10", "\033[21~", {K_F10}},
        {"Up", "\033OA", {K_UP}},
        {"Up, normal cursor mode", "\033[A", {K_UP}},
        {"Down", "\033OB", {K_DOWN}},
        {"Left", "\033OD", {K_LEFT}},
        {"Right", "\033OC", {K_RIGHT}},
        {"Home", "\033OH", {K_HOME}},
        {"End", "\033OF", {K_END}},
        {"Home, other form", "\033[1~", {K_HOME}},
        {"PgUp", "\033[5~", {K_PGUP}},
        {"PgDn", "\033[6~", {K_PGDN}},
        {"Ins", "\033[2~", {K_INS}},
        {"Del", "\033[3~", {K_DEL}},
        {"Ctrl-End", "\033[1;5F", {K_CTRLEND}},
        {"Alt-A", "\033a", {pc_altkey('A')}},
        {"Alt-X, capital", "\033X", {pc_altkey('X')}},
        {"Alt-O, not a key sequence", "\033O", {pc_altkey('O')}},
        {"unknown sequence dropped whole", "\033[99~" "b", {'b'}},
        {"unknown SS3 sequence dropped whole", "\033Oz" "b", {'b'}},
        {"Esc then a digit", "\0331", {K_ESC, '1'}},
        {"Esc twice", "\033\033", {K_ESC, K_ESC}},
    };
    PtyChild child(80, 25, {}, EchoKeys);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        child.Send(c.bytes);
        for (int want : c.codes) {
            int got = -2;
            ASSERT_TRUE(child.Report(&got)) << "no key";
            EXPECT_EQ(got, want);
        }
    }
    child.Send("q");
    int got;
    ASSERT_TRUE(child.Report(&got));
    EXPECT_EQ(child.Finish(), 0);
}

// A modern emulator sends its keys whatever the terminal description says,
// and in a locale of single bytes a byte the locale does not define is
// dropped without taking the keys after it.
TEST(TerminalFront, KeysArriveUnderOtherTerminalsAndLocales) {
    struct Key {
        const char* what;
        std::string bytes;
        std::vector<int> codes;
    };
    struct Group {
        std::vector<std::pair<const char*, const char*>> env;
        std::vector<Key> keys;
    };
    const Group groups[] = {
        {{{"TERM", "vt100"}},
         {{"F1", "\033OP", {K_F1}},
          {"its own F5", "\033Ot", {K_F5}},
          {"xterm F5", "\033[15~", {K_F5}},
          {"xterm F10", "\033[21~", {K_F10}},
          {"PgUp", "\033[5~", {K_PGUP}},
          {"PgDn", "\033[6~", {K_PGDN}},
          {"Ins", "\033[2~", {K_INS}},
          {"Del", "\033[3~", {K_DEL}},
          {"Shift-Tab", "\033[Z", {K_STAB}}}},
        {{{"TERM", "ansi"}},
         {{"its own Ins", "\033[L", {K_INS}},
          {"xterm F1", "\033OP", {K_F1}},
          {"xterm Del", "\033[3~", {K_DEL}}}},
        {{{"TERM", "linux"}},
         {{"its own F1", "\033[[A", {K_F1}},
          {"xterm F1", "\033OP", {K_F1}},
          {"xterm Shift-Tab", "\033[Z", {K_STAB}}}},
        {{{"TERM", "rxvt"}},
         {{"its own F1", "\033[11~", {K_F1}},
          {"xterm F1", "\033OP", {K_F1}}}},
        {{{"LANG", "C"}, {"LC_ALL", "C"}},
         {{"UTF-8 bytes dropped", "\xc3\xa9" "a", {'a'}},
          {"a Latin-1 byte dropped", "\xe9" "b", {'b'}},
          {"Esc then such a byte", "\033\xe9", {K_ESC}},
          {"Ctrl-C after them", "\x03", {3}}}},
    };
    for (const Group& g : groups) {
        SCOPED_TRACE(g.env.back().second);
        PtyChild child(80, 25, g.env, EchoKeys);
        for (const Key& k : g.keys) {
            SCOPED_TRACE(k.what);
            child.Send(k.bytes);
            for (int want : k.codes) {
                int got = -2;
                ASSERT_TRUE(child.Report(&got)) << "no key";
                EXPECT_EQ(got, want);
            }
        }
        child.Send("q");
        int got;
        ASSERT_TRUE(child.Report(&got));
        EXPECT_EQ(child.Finish(), 0);
    }
}

// The milliseconds from a lone Esc sent to its key, once the child is up.
long EscWait(PtyChild* child) {
    child->Drain(200);
    auto sent = Clock::now();
    child->Send("\033");
    int got = -2;
    EXPECT_TRUE(child->Report(&got));
    EXPECT_EQ(got, 27);
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count());
}

TEST(TerminalFront, EscAloneArrivesAtOnce) {
    PtyChild child(80, 25, {}, EchoKeys);
    EXPECT_LT(EscWait(&child), 150);
}

// Esc waits ESCDELAY for the rest of a key; a sequence whose pieces come
// apart, as over a slow link, is still one key.
TEST(TerminalFront, EscDelayAndSequencesInPieces) {
    PtyChild child(80, 25, {{"ESCDELAY", "400"}}, EchoKeys);
    EXPECT_GE(EscWait(&child), 350);
    int got;
    child.Send("\033[1");
    child.Drain(600);
    child.Send("5~");
    ASSERT_TRUE(child.Report(&got));
    EXPECT_EQ(got, K_F5);
    child.Send("q");
    ASSERT_TRUE(child.Report(&got));
    EXPECT_EQ(child.Finish(), 0);
}

// ESCDELAY is a number of milliseconds up to ten thousand; anything else
// leaves the default wait of a tenth of a second.
TEST(TerminalFront, EscDelayOnlyTakesAPlainNumberInRange) {
    struct Case {
        const char* value;
        int at_least, below;   // ms that Esc alone waits
    };
    const Case cases[] = {
        {"250", 240, 2000}, {"0", 0, 90}, {"a", 90, 2000}, {"-5", 90, 2000}, {"10001", 90, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        PtyChild child(80, 25, {{"ESCDELAY", c.value}}, EchoKeys);
        long waited = EscWait(&child);
        EXPECT_GE(waited, c.at_least);
        EXPECT_LT(waited, c.below);
        child.Send("q");
        int got;
        ASSERT_TRUE(child.Report(&got));
        EXPECT_EQ(child.Finish(), 0);
    }
}

// The longest delay there is: a key whose bytes come a second apart is one key.
TEST(TerminalFront, EscDelayTakesTenThousand) {
    PtyChild child(80, 25, {{"ESCDELAY", "10000"}}, EchoKeys);
    child.Drain(200);
    child.Send("\033");
    child.Drain(1000);
    child.Send("[A");
    int got = -2;
    ASSERT_TRUE(child.Report(&got));
    EXPECT_EQ(got, K_UP);
    child.Send("q");
    ASSERT_TRUE(child.Report(&got));
    EXPECT_EQ(child.Finish(), 0);
}

// The quit routine that a program installs: it reports the signal, and
// takes a while, as writing a report may.
Link quit_link;
void SlowQuit(int sig) {
    Tell(quit_link, sig);
    host_sleep_ms(400);
    Tell(quit_link, -sig);
}

// A signal, Ctrl-C or a terminal that hangs up ends the key wait; the quit
// routine runs once, whole, even when another signal comes meanwhile; the
// program ends with 128 + the signal and the terminal given back.
TEST(TerminalFront, SignalsEndTheProgramThroughItsQuitRoutine) {
    struct Case {
        const char* what;
        int sig;          // sent with kill; 0 for the way below
        bool ctrl_c, hang_up;
        int status;
        // SIGHUP and SIGCONT ignored: only a read tells of the hang-up, which
        // comes after a resize (whose wake-up leaves errno at EAGAIN).
        bool deaf = false;
    };
    const Case cases[] = {
        {"SIGTERM", SIGTERM, false, false, 143},
        {"SIGHUP", SIGHUP, false, false, 129},
        {"SIGQUIT", SIGQUIT, false, false, 131},
        {"SIGINT", SIGINT, false, false, 130},
        {"SIGUSR1", SIGUSR1, false, false, 128 + SIGUSR1},
        {"SIGUSR2", SIGUSR2, false, false, 128 + SIGUSR2},
        {"SIGALRM", SIGALRM, false, false, 128 + SIGALRM},
        {"SIGVTALRM", SIGVTALRM, false, false, 128 + SIGVTALRM},
        {"SIGPROF", SIGPROF, false, false, 128 + SIGPROF},
        {"SIGXCPU", SIGXCPU, false, false, 128 + SIGXCPU},
        {"SIGPWR", SIGPWR, false, false, 128 + SIGPWR},
        {"a real-time signal", SIGRTMIN + 3, false, false, 128 + SIGRTMIN + 3},
        {"the last real-time signal", SIGRTMAX, false, false, 128 + SIGRTMAX},
        {"SIGSEGV sent by another process", SIGSEGV, false, false, 128 + SIGSEGV},
        {"Ctrl-C typed", 0, true, false, 130},
        {"terminal hung up", 0, false, true, 129},
        {"terminal hung up, no signal", 0, false, true, 129, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyChild child(80, 25, {}, [deaf = c.deaf](PcFront*, const Link& link) {
            if (deaf) {
                std::signal(SIGHUP, SIG_IGN);
                std::signal(SIGCONT, SIG_IGN);
            }
            quit_link = link;
            pc_set_quit_routine(SlowQuit);
            Tell(link, 0);
            for (;;) Tell(link, 1000 + dos_getch());   // a key: none should come
        });
        int value = -1;
        ASSERT_TRUE(child.Report(&value));
        child.Drain(100);
        child.output.clear();
        if (c.sig) child.Signal(c.sig);
        if (c.ctrl_c) child.Send("\x03");
        if (c.deaf) {
            child.Signal(SIGWINCH);
            child.Drain(200);
        }
        if (c.hang_up) child.Hangup();
        ASSERT_TRUE(child.Report(&value));
        EXPECT_EQ(value, c.status - 128);
        child.Signal(SIGTERM);   // a second signal while the routine runs
        ASSERT_TRUE(child.Report(&value));
        EXPECT_EQ(value, -(c.status - 128)) << "the routine was cut short";
        EXPECT_EQ(child.Finish(), c.status);
        if (c.hang_up) continue;
        EXPECT_NE(child.output.find("\033[?1049l"), std::string::npos) << child.output;
    }
}

// A terminal that hangs up while the screen goes out: the write fails, and
// the program ends as for SIGHUP instead of writing on for ever.
TEST(TerminalFront, HangUpWhileDrawingEndsTheProgram) {
    PtyChild child(80, 25, {}, [](PcFront* front, const Link& link) {
        Tell(link, 1);
        AwaitGo(link);
        WriteText(3, 70, "Hello");
        front->Show();
        Tell(link, 2);
        dos_getch();
    });
    int value = -1;
    ASSERT_TRUE(child.Report(&value));
    child.Hangup();
    child.Go();
    ASSERT_TRUE(child.Report(&value)) << "the drawing never ended";
    EXPECT_EQ(value, 2);
    EXPECT_EQ(child.Finish(), 128 + SIGHUP);
}

// A fault of the program itself gives the terminal back and takes its
// course; SIGPIPE and SIGXFSZ are ignored.
TEST(TerminalFront, FaultsGiveTheTerminalBack) {
    PtyChild child(80, 25, {}, [](PcFront* front, const Link& link) {
        raise(SIGPIPE);
        raise(SIGXFSZ);
        Tell(link, 1);
        front->ReadKey(-1);
        raise(SIGBUS);
    });
    int value = -1;
    ASSERT_TRUE(child.Report(&value)) << "SIGPIPE or SIGXFSZ ended the program";
    child.Drain(100);
    child.output.clear();
    child.Send("x");
    EXPECT_EQ(child.Finish(), 128 + SIGBUS);
    EXPECT_NE(child.output.find("\033[?1049l"), std::string::npos) << child.output;
}

// The terminal is taken with the alternate screen and keypad mode, and a
// program that ends by exit() without the front gives it back too: line
// set, pen, cursor, keypad and screen as they were.
TEST(TerminalFront, PlainExitGivesTheTerminalBack) {
    PtyChild child(80, 25, {}, [](PcFront*, const Link& link) {
        Tell(link, 1);
        std::exit(5);
    });
    int value = -1;
    ASSERT_TRUE(child.Report(&value));
    EXPECT_EQ(child.Finish(), 5);
    EXPECT_EQ(child.output.rfind("\033[?1049h\033[22;0;0t\033[?1h\033=", 0), 0u) << child.output;
    EXPECT_NE(child.output.find("\033(B\033(B\033[m\033[?12l\033[?25h\033[?1l\033>\033[?1049l"),
              std::string::npos)
        << child.output;
}

// With a terminal at one end only: exits 0 when no front comes.
[[noreturn]] void TryAFrontWithATerminalAt(int end) {
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) std::exit(3);
    dup2(slave, end);
    dup2(open("/dev/null", O_RDWR), end == STDIN_FILENO ? STDOUT_FILENO : STDIN_FILENO);
    setenv("TERM", "xterm-256color", 1);
    std::exit(pc_terminal_front() ? 1 : 0);
}

// Without a terminal at both ends there is no terminal front.
TEST(TerminalFront, NoFrontWithoutATerminalAtBothEnds) {
    for (int end : {STDIN_FILENO, STDOUT_FILENO}) {
        SCOPED_TRACE(end == STDIN_FILENO ? "input a terminal" : "output a terminal");
        EXPECT_EXIT(TryAFrontWithATerminalAt(end), testing::ExitedWithCode(0), "");
    }
}

// Milliseconds of processor time the process has used.
int CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return int(t.tv_sec * 1000 + t.tv_nsec / 1'000'000);
}

// A wait for a key sleeps, also once a signal has woken it.
TEST(TerminalFront, WaitForAKeySleepsAfterASignal) {
    PtyChild child(80, 25, {}, [](PcFront* front, const Link& link) {
        Tell(link, 1);
        front->ReadKey(300);   // the window signal comes meanwhile
        int before = CpuMs();
        front->ReadKey(400);
        Tell(link, CpuMs() - before);
    });
    int value = -1;
    ASSERT_TRUE(child.Report(&value));
    child.Signal(SIGWINCH);
    ASSERT_TRUE(child.Report(&value));
    EXPECT_LT(value, 150) << "ms of processor time in a wait of 400 ms";
}

int MsSince(Clock::time_point start) {
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// A nap (a wait for a lock) ends when a signal asks the program to end,
// which the front counts: none before, one after.
TEST(TerminalFront, NapEndsAtASignal) {
    PtyChild child(80, 25, {}, [](PcFront* front, const Link& link) {
        Tell(link, int(front->EndRequests()));
        auto start = Clock::now();
        front->Nap(5000);
        Tell(link, MsSince(start));
        Tell(link, int(front->EndRequests()));
    });
    int value = -1;
    ASSERT_TRUE(child.Report(&value));
    EXPECT_EQ(value, 0);
    child.Drain(100);
    child.Signal(SIGTERM);
    ASSERT_TRUE(child.Report(&value));
    EXPECT_LT(value, 2500);
    ASSERT_TRUE(child.Report(&value));
    EXPECT_EQ(value, 1);
}

// A sleep shows the screen and lasts its time; a read that may not wait
// comes back at once without a key.
TEST(TerminalFront, SleepShowsTheScreenAndAReadMayNotWait) {
    PtyChild child(80, 25, {}, [](PcFront* front, const Link& link) {
        WriteText(3, 70, "Hello");
        auto start = Clock::now();
        front->Sleep(300);
        Tell(link, MsSince(start));
        AwaitGo(link);
        start = Clock::now();
        Tell(link, front->ReadKey(0));
        Tell(link, MsSince(start));
    });
    int slept = -1, key = -2, waited = -1;
    ASSERT_TRUE(child.Report(&slept));
    EXPECT_GE(slept, 290);
    child.Drain(100);
    EXPECT_NE(child.output.find("Hello"), std::string::npos) << "the sleep showed nothing";
    child.Go();
    ASSERT_TRUE(child.Report(&key)) << "a read of no wait waited";
    EXPECT_EQ(key, KEY_NONE);
    ASSERT_TRUE(child.Report(&waited));
    EXPECT_LT(waited, 500);
    EXPECT_EQ(child.Finish(), 0);
}

TEST(TerminalFront, ScreenGoesOutAsGlyphsAndOnlyWhereChanged) {
    PtyChild child(80, 25, {}, [](PcFront* front, const Link& link) {
        bios_set_cursor(0, 25, 80);
        front->Show();
        Tell(link, 1);
        AwaitGo(link);
        const uint8_t cells[] = {0x1B, 0x1E, 0x07, 0x1E, 0xC9, 0x1E};   // Esc, Bel, corner
        pc_vwrite(SEG_COLOUR, (5 * 80 + 10) * 2, cells, sizeof cells);
        front->Show();
        Tell(link, 2);
        AwaitGo(link);
        front->Show();
        Tell(link, 3);
        front->ReadKey(-1);
    });
    int step;
    ASSERT_TRUE(child.Report(&step));
    std::string changed = child.Next();
    EXPECT_NE(changed.find("\u2190\u2022\u2554"), std::string::npos) << changed;
    EXPECT_EQ(changed.find('\x07'), std::string::npos) << "a control byte reached the terminal";
    EXPECT_LT(changed.size(), 40u) << "more than the three changed cells were sent";
    EXPECT_EQ(child.Next(), "") << "an unchanged screen was sent again";
    child.Send("x");
    EXPECT_EQ(child.Finish(), 0);
}

// A cell changed beside the one drawn last goes out as its one byte, and
// the terminal takes what comes after it.
TEST(TerminalFront, OneChangedCellGoesOutAsOneByte) {
    struct Step {
        int row, col;
        uint8_t ch;
        const char* sent;
    };
    static const Step steps[] = {
        {5, 11, 'B', "\033[6;12HB"}, {5, 12, 'C', "C"}, {20, 0, 'D', "\033[21;1HD"},
    };
    PtyChild child(80, 25, {}, [](PcFront* front, const Link& link) {
        bios_set_cursor(0, 25, 80);
        front->Show();
        for (const Step& s : steps) {
            Tell(link, 1);
            AwaitGo(link);
            WriteText(s.row, s.col, std::string(1, char(s.ch)));
            front->Show();
        }
        Tell(link, 1);
        front->ReadKey(-1);
    });
    int step;
    ASSERT_TRUE(child.Report(&step));
    for (const Step& s : steps) EXPECT_EQ(child.Next(), s.sent);
    child.Send("x");
    EXPECT_EQ(child.Finish(), 0);
}

// Terminals whose descriptions ask for padding (vt100: "$<5>") must get the
// bare sequences: the padding text would show on the screen. (In the C
// locale a line goes out in the terminal's line set.)
TEST(TerminalFront, PaddingRequestsNeverReachTheTerminal) {
    PtyChild child(80, 25, {{"TERM", "vt100"}, {"LANG", "C"}, {"LC_ALL", "C"}},
                   [](PcFront* front, const Link& link) {
                       const uint8_t cells[] = {'A', 0x0F, 0xC4, 0x07, 'B', 0x70};
                       pc_vwrite(pc_video_segment(), (3 * 80 + 5) * 2, cells, sizeof cells);
                       bios_set_cursor(0, 25, 80);
                       ShowThenWait(front, link);
                   });
    std::string shown = child.FirstShown();
    EXPECT_EQ(shown.find("$<"), std::string::npos) << shown;
    EXPECT_NE(shown.find('A'), std::string::npos);
    EXPECT_NE(shown.find("\x0eq"), std::string::npos) << "a line outside UTF-8: the line set";
    child.Send("x");
    EXPECT_EQ(child.Finish(), 0);
}

// Without an alternate screen the shell would go on in the middle of the
// program's screen: it is cleared at the end, and when a signal ends it too.
TEST(TerminalFront, ScreenWithoutAlternateIsClearedAtTheEnd) {
    for (int sig : {0, SIGTERM}) {
        SCOPED_TRACE(sig ? "SIGTERM" : "exit");
        PtyChild child(80, 25, {{"TERM", "vt100"}}, [](PcFront* front, const Link& link) {
            const uint8_t cells[] = {'Q', 0x07};
            pc_vwrite(pc_video_segment(), 0, cells, sizeof cells);
            front->Show();
            Tell(link, 1);
            dos_getch();   // a signal ends the program from here
        });
        int step;
        ASSERT_TRUE(child.Report(&step));
        child.Drain(100);
        child.output.clear();
        if (sig)
            child.Signal(sig);
        else
            child.Send("x");
        EXPECT_EQ(child.Finish(), sig ? 128 + sig : 0);
        EXPECT_NE(child.output.find("\033[H\033[J"), std::string::npos) << child.output;
    }
}

TEST(TerminalFront, CursorFollowsTheBiosCursorAndShape) {
    struct Case {
        const char* what;
        uint8_t row, col, start, end;
        const char* sequence;   // xterm's, for the cursor wanted
    };
    static const Case cases[] = {
        {"hidden off the screen", 25, 80, 12, 13, "\033[?25l"},
        {"normal line cursor", 3, 5, 12, 13, "\033[4;6H\033[?12l\033[?25h"},
        {"tall insert cursor", 3, 6, 10, 13, "\033[?12;25h"},
        {"off bit in the shape", 3, 6, 0x20 | 12, 13, "\033[?25l"},
        {"back to the normal cursor", 3, 6, 12, 13, "\033[?12l\033[?25h"},
        {"last column is off the screen", 0, 80, 12, 13, "\033[?25l"},
    };
    PtyChild child(80, 25, {}, [](PcFront* front, const Link& link) {
        for (const Case& c : cases) {
            AwaitGo(link);
            bios_set_cursor(0, c.row, c.col);
            bios_set_cursor_shape(c.start, c.end);
            front->Show();
            Tell(link, 1);
        }
        front->ReadKey(-1);
    });
    child.Drain(300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        child.output.clear();
        child.Go();
        int step;
        ASSERT_TRUE(child.Report(&step));
        child.Drain(50);
        EXPECT_NE(child.output.find(c.sequence), std::string::npos) << child.output;
    }
    child.Send("x");
    EXPECT_EQ(child.Finish(), 0);
}

// A new directory where terminfo finds the terminals the source describes;
// empty if tic failed.
std::string Described(const char* source) {
    char dir[] = "/tmp/lexora-terminfo-XXXXXX";
    if (!mkdtemp(dir)) return "";
    const std::string file = std::string(dir) + "/terminals.src";
    FILE* f = std::fopen(file.c_str(), "w");
    if (!f) return "";
    std::fputs(source, f);
    std::fclose(f);
    return std::system(("tic -o " + std::string(dir) + " " + file).c_str()) == 0 ? dir : "";
}

// Where writing the bottom right cell would scroll the screen (margins that
// wrap at once), wrapping is turned off around it; elsewhere it goes out plain.
TEST(TerminalFront, BottomRightCellIsGuardedOnlyWhereItWouldScroll) {
    const std::string dir = Described(
        "lexora-scrolls|wraps at once,\n\txenl@, use=xterm-256color,\n"
        "lexora-nomargins|does not wrap,\n\tam@, xenl@, use=xterm-256color,\n");
    ASSERT_FALSE(dir.empty());
    struct Case {
        const char* term;
        bool guarded;
    };
    for (Case c : {Case{"xterm-256color", false}, Case{"lexora-scrolls", true},
                   Case{"lexora-nomargins", false}}) {
        SCOPED_TRACE(c.term);
        std::vector<std::pair<const char*, const char*>> env = {{"TERM", c.term}};
        if (std::strncmp(c.term, "lexora", 6) == 0) env.push_back({"TERMINFO", dir.c_str()});
        PtyChild child(80, 25, env, [](PcFront* front, const Link& link) {
            WriteText(24, 79, "E");
            ShowThenWait(front, link);
        });
        std::string shown = child.FirstShown();
        EXPECT_EQ(shown.find("\033[?7lE\033[?7h") != std::string::npos, c.guarded) << shown;
        EXPECT_EQ(shown.find("\033[?7l") != std::string::npos, c.guarded) << shown;
        child.Send("x");
        EXPECT_EQ(child.Finish(), 0);
    }
    std::filesystem::remove_all(dir);
}

// Eight colours and more are a colour screen, bright foregrounds in bold
// below sixteen; fewer, or NO_COLOR, make it the monochrome adapter.
TEST(TerminalFront, ColoursDecideTheVideoMode) {
    // Terminals of exactly sixteen and of four colours, described here: none
    // installed has them.
    const std::string dir = Described(
        "lexora-16|sixteen colours,\n\tcolors#16, use=xterm-256color,\n"
        "lexora-4|four colours,\n\tcolors#4, use=xterm-256color,\n");
    ASSERT_FALSE(dir.empty());
    const char* terminfo = dir.c_str();
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> env;
        int mode;
        const char* bright;   // how a bright white B on black goes out
    };
    const Case cases[] = {
        {"256 colours", {}, 3, "\033[97m\033[40mB"},
        {"sixteen colours", {{"TERM", "lexora-16"}, {"TERMINFO", terminfo}}, 3, "\033[97m\033[40mB"},
        {"eight colours", {{"TERM", "xterm"}}, 3, "\033[1m\033[37m\033[40mB"},
        {"NO_COLOR empty", {{"NO_COLOR", ""}}, 3, "\033[97m\033[40mB"},
        {"NO_COLOR set", {{"NO_COLOR", "1"}}, 7, "\033[1mB"},
        {"monochrome terminal", {{"TERM", "xterm-mono"}}, 7, "\033[1mB"},
        {"four colours", {{"TERM", "lexora-4"}, {"TERMINFO", terminfo}}, 7, "\033[1mB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyChild child(80, 25, c.env, [](PcFront* front, const Link& report) {
            const uint8_t cell[] = {'B', 0x0F};
            pc_vwrite(pc_video_segment(), 0, cell, sizeof cell);
            front->Show();
            uint8_t mode, cols, page;
            bios_get_mode(&mode, &cols, &page);
            Tell(report, mode);
        });
        int mode = -1;
        ASSERT_TRUE(child.Report(&mode));
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(child.Finish(), 0);
        EXPECT_NE(child.output.find(std::string("\033[1;1H") + c.bright), std::string::npos)
            << child.output;
    }
    std::filesystem::remove_all(dir);
}

TEST(TerminalFront, SmallTerminalWaitsUntilResized) {
    PtyChild child(60, 20, {}, HelloThenAKey);
    child.Drain(2000, "Ctrl-C");
    EXPECT_NE(child.output.find("80 x 24"), std::string::npos) << child.output;
    EXPECT_NE(child.output.find("60 x 20"), std::string::npos) << child.output;
    EXPECT_EQ(child.output.find("Hello"), std::string::npos);
    child.Send("x");   // swallowed while the screen cannot be shown
    child.Drain(200);
    child.Resize(80, 25);
    child.Drain(2000, "Hello");
    EXPECT_NE(child.output.find("Hello"), std::string::npos) << child.output;
    child.Send("y");
    int key = -2;
    ASSERT_TRUE(child.Report(&key));
    EXPECT_EQ(key, 'y');
    EXPECT_EQ(child.Finish(), 0);
}

// Below 80 columns or 24 rows the terminal shows the notice alone, from its
// top left corner, with the cursor hidden, and takes no key but Ctrl-C; at
// 80 x 24 it shows the screen.
TEST(TerminalFront, TooSmallTerminalTakesOnlyCtrlC) {
    struct Case {
        int cols, rows;
        bool small;
    };
    for (Case c : {Case{79, 25, true}, Case{80, 23, true}, Case{80, 24, false}}) {
        SCOPED_TRACE(testing::Message() << c.cols << " x " << c.rows);
        PtyChild child(c.cols, c.rows, {}, HelloThenAKey);
        child.Drain(2000, c.small ? "quit." : "Hello");
        const std::string size = std::to_string(c.cols) + " x " + std::to_string(c.rows);
        if (c.small) {
            EXPECT_NE(child.output.find("\033(B\033[m\033[H\033[2J\033[1;1HThis terminal is " + size + "."),
                      std::string::npos) << child.output;
            EXPECT_NE(child.output.find("\033[2;1H"), std::string::npos) << child.output;
            EXPECT_NE(child.output.find("quit.\033[?25l"), std::string::npos) << child.output;
            EXPECT_EQ(child.output.find("Hello"), std::string::npos);
            child.Send("x");
            child.Drain(200);
            child.Send("\x03");
        } else {
            EXPECT_EQ(child.output.find("This terminal"), std::string::npos);
            child.Send("x");
        }
        int key = -2;
        ASSERT_TRUE(child.Report(&key));
        EXPECT_EQ(key, c.small ? 3 : 'x');
        EXPECT_EQ(child.Finish(), 0);
    }
}

// A terminal that tells no size (a serial line) is taken to be as large as
// its description says, however small: here one cell, the notice's first letter.
TEST(TerminalFront, TerminalWithoutASizeIsAsItsDescriptionSays) {
    const std::string dir = Described("lexora-tiny|one cell,\n\tlines#1, cols#1, use=xterm-256color,\n");
    ASSERT_FALSE(dir.empty());
    PtyChild child(0, 0, {{"TERM", "lexora-tiny"}, {"TERMINFO", dir.c_str()}, {"LINES", ""}, {"COLUMNS", ""}},
                   HelloThenAKey);
    child.Drain(2000, "\033[?25l");
    EXPECT_NE(child.output.find("\033[1;1HN\033[?25l"), std::string::npos) << child.output;
    child.Send("\x03");
    int key = -2;
    ASSERT_TRUE(child.Report(&key));
    EXPECT_EQ(key, 3);
    EXPECT_EQ(child.Finish(), 0);
    std::filesystem::remove_all(dir);
}

// On 24 rows the screen leaves out a row of blanks and box lines; when text
// comes into the bottom row, the top one is left out instead and the whole
// screen is drawn again, a row higher.
TEST(TerminalFront, ShortTerminalDrawsAllAgainWhenTheRowLeftOutChanges) {
    PtyChild child(80, 24, {}, [](PcFront* front, const Link& link) {
        for (int row : {3, 24}) {
            if (row == 24) AwaitGo(link);
            WriteText(row, row == 3 ? 70 : 0, "Hello");
            front->Show();
            Tell(link, row);
        }
        front->ReadKey(-1);
    });
    int step;
    ASSERT_TRUE(child.Report(&step));
    child.Drain(100);
    EXPECT_NE(child.output.find("\033[4;1H" + std::string(70, ' ') + "Hello"), std::string::npos)
        << child.output;
    std::string again = child.Next();
    EXPECT_NE(again.find("\033[3;1H" + std::string(70, ' ') + "Hello"), std::string::npos) << again;
    EXPECT_NE(again.find("\033[24;1HHello"), std::string::npos) << again;
    child.Send("x");
    EXPECT_EQ(child.Finish(), 0);
}

// Larger terminals centre the screen; a resize draws all of it again at its
// new place, with the cursor where the page has it.
TEST(TerminalFront, ResizeRedrawsTheWholeScreenInItsNewPlace) {
    PtyChild child(80, 25, {}, [](PcFront* front, const Link& report) {
        const uint8_t hello[] = {'H', 7, 'e', 7, 'l', 7, 'l', 7, 'o', 7};
        pc_vwrite(SEG_COLOUR, (3 * 80 + 70) * 2, hello, sizeof hello);
        bios_set_cursor(0, 5, 7);
        Tell(report, front->ReadKey(-1));
    });
    child.Drain(2000, "Hello");
    child.output.clear();
    child.Resize(100, 31);
    // Row 3 + 3, column 70 + 10, in xterm's 1-based numbers; the cursor at 5 + 3, 7 + 10.
    child.Drain(2000, "\033[9;18H");
    EXPECT_NE(child.output.find("\033[7;11H" + std::string(70, ' ') + "Hello"), std::string::npos)
        << child.output;
    EXPECT_NE(child.output.find("\033[9;18H"), std::string::npos) << child.output;
    // Once drawn, the unchanged screen is not sent again.
    child.Drain(200);
    child.output.clear();
    child.Drain(300);
    EXPECT_EQ(child.output, "");
    child.Send("y");
    int key = -2;
    ASSERT_TRUE(child.Report(&key));
    EXPECT_EQ(child.Finish(), 0);
}

// SIGWINCH without a change of size draws the whole screen again, for a
// terminal that lost what it showed (a browser attached anew).
TEST(TerminalFront, WindowSignalRedrawsTheWholeScreen) {
    PtyChild child(80, 25, {}, [](PcFront* front, const Link& report) {
        const uint8_t hello[] = {'H', 7, 'e', 7, 'l', 7, 'l', 7, 'o', 7};
        pc_vwrite(SEG_COLOUR, (3 * 80 + 70) * 2, hello, sizeof hello);
        pc_vwrite(SEG_COLOUR, (24 * 80) * 2, hello, sizeof hello);
        Tell(report, front->ReadKey(-1));
    });
    child.Drain(2000, "Hello");
    child.Drain(100);
    for (int round = 0; round < 2; round++) {
        child.output.clear();
        child.Signal(SIGWINCH);
        child.Drain(2000, "\033[25;1HHello");
        EXPECT_NE(child.output.find("\033[4;1H" + std::string(70, ' ') + "Hello"), std::string::npos)
            << child.output;
        EXPECT_NE(child.output.find("\033[25;1HHello"), std::string::npos) << child.output;
    }
    child.Send("y");
    int key = -2;
    ASSERT_TRUE(child.Report(&key));
    EXPECT_EQ(key, 'y');
    EXPECT_EQ(child.Finish(), 0);
}

// SIGTSTP gives the terminal back before the stop (which the system skips
// here: the child's group has no shell to continue it), and the program then
// takes the alternate screen again, once, and draws all of it; so does a
// second SIGTSTP, and SIGCONT after SIGSTOP, which no handler sees.
TEST(TerminalFront, StopAndContinueGiveTheTerminalBackAndDrawAgain) {
    PtyChild child(80, 25, {}, HelloThenAKey);
    child.Drain(2000, "Hello");
    child.Drain(100);
    for (int sig : {SIGTSTP, SIGTSTP, SIGSTOP}) {
        SCOPED_TRACE(sig == SIGTSTP ? "SIGTSTP" : "SIGSTOP");
        child.output.clear();
        child.Signal(sig);
        if (sig == SIGSTOP) {
            usleep(100'000);
            child.Signal(SIGCONT);
        }
        child.Drain(2000, "Hello");
        size_t back = child.output.find("\033[?1049l");
        size_t again = child.output.find("\033[?1049h");
        if (sig == SIGTSTP) {
            EXPECT_NE(back, std::string::npos) << child.output;
            EXPECT_LT(back, again) << child.output;
        }
        ASSERT_NE(again, std::string::npos) << child.output;
        EXPECT_NE(child.output.find("\033[4;1H" + std::string(70, ' ') + "Hello", again), std::string::npos)
            << child.output;
        child.Drain(300);
        EXPECT_EQ(child.output.find("\033[?1049h", again + 1), std::string::npos) << "taken again and again";
    }
    child.Send("y");
    int key = -2;
    ASSERT_TRUE(child.Report(&key));
    EXPECT_EQ(key, 'y');
    EXPECT_EQ(child.Finish(), 0);
}

// A terminal that cannot place the cursor, or prints on paper, or none
// named: a message that says so and what to do, and status 1, before the
// terminal is touched.
TEST(TerminalFront, TerminalThatCannotAddressTheCursorIsRefused) {
    const std::string dir = Described("lexora-paper|prints on paper,\n\thc, use=dumb,\n");
    ASSERT_FALSE(dir.empty());
    struct Case {
        const char* term;
        const char* message;
    };
    const Case cases[] = {
        {"dumb", "terminal type 'dumb' cannot show a full screen"},
        {"lexora-paper", "terminal type 'lexora-paper' cannot show a full screen"},
        {"no-such-terminal", "terminal type 'no-such-terminal' is not known"},
        {"", "TERM is not set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        PtyChild child(80, 25, {{"TERM", c.term}, {"TERMINFO", dir.c_str()}},
                       [](PcFront*, const Link&) { _exit(9); });
        EXPECT_EQ(child.Finish(), 1);
        EXPECT_NE(child.output.find(c.message), std::string::npos) << child.output;
        EXPECT_NE(child.output.find("run it in a terminal such as xterm, or set TERM"),
                  std::string::npos);
        EXPECT_EQ(child.output.find("\033["), std::string::npos) << "the terminal was touched";
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
