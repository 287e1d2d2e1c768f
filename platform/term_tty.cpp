// The controlling terminal: raw mode, the signals, and the wait for bytes.
//
// Signal handlers only note the signal and wake the wait through a pipe;
// the program then ends, stops or draws again through its normal path, so
// a report is never cut short by a handler. Every catchable signal whose
// default would end the program asks it to end, as SIGTERM does; a fault of
// the program itself (SIGSEGV and its kin, not sent by another process)
// gives the terminal back and takes its course. SIGTSTP gives the terminal
// back and stops; SIGCONT takes it again. SIGPIPE and SIGXFSZ are ignored,
// so the writes they would stop fail with an error instead.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/term.h"

namespace {

termios saved_tty;
bool have_saved_tty = false;
volatile sig_atomic_t active = false;   // the terminal is ours
volatile sig_atomic_t gone = false;     // the terminal hung up: write nothing more
volatile sig_atomic_t quit_sig = 0;     // a signal that asks the program to end
volatile sig_atomic_t quit_count = 0;   // how many such signals came
volatile sig_atomic_t resized = false;
volatile sig_atomic_t stop_asked = false;   // SIGTSTP
volatile sig_atomic_t continued = false;    // SIGCONT
bool hangup_told = false;
int wake_pipe[] = {-1, -1};

// The bytes that give the screen back, ready before any signal can come.
char reset_seq[512];
size_t reset_len;

// The signals whose default ends the program, bar the program's own faults.
constexpr int kQuitSignals[] = {
    SIGINT, SIGHUP, SIGTERM, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
    SIGPROF, SIGXCPU, SIGPOLL, SIGPWR, SIGSTKFLT,
};
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT};

void WriteAll(const char* s, size_t n) {
    while (n > 0 && !gone) {
        ssize_t w = write(STDOUT_FILENO, s, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            gone = true;
            return;
        }
        s += w;
        n -= size_t(w);
    }
}

// Gives the terminal back: safe inside a signal handler.
void MinimalReset() {
    if (!active) return;
    active = false;
    WriteAll(reset_seq, reset_len);
    if (have_saved_tty && !gone) tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_tty);
}

void Wake() {
    int saved = errno;
    if (wake_pipe[1] >= 0) (void)!write(wake_pipe[1], "", 1);
    errno = saved;
}

void OnQuit(int sig) {
    if (!quit_sig) quit_sig = sig;
    quit_count = quit_count + 1;
    Wake();
}

void OnResize(int) {
    resized = true;
    Wake();
}

void OnStop(int) {
    stop_asked = true;
    Wake();
}

void OnContinue(int) {
    continued = true;
    Wake();
}

// Sent by another process, a fault signal is a request to end like any
// other; raised by a fault of the program, it cannot be returned from.
void OnFault(int sig, siginfo_t* info, void*) {
    if (info && info->si_code <= 0 && info->si_pid != getpid()) {
        OnQuit(sig);
        return;
    }
    MinimalReset();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void Handle(int sig, void (*fn)(int)) {
    struct sigaction sa {};
    sa.sa_handler = fn;
    // One handler at a time: the counts are never torn.
    sigfillset(&sa.sa_mask);
    // Restarted, so that a signal never cuts a file write short.
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
}

void InstallSignals() {
    for (int sig : kQuitSignals) Handle(sig, OnQuit);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++) Handle(sig, OnQuit);
    for (int sig : kFaultSignals) {
        struct sigaction sa {};
        sa.sa_sigaction = OnFault;
        sigfillset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART | SA_SIGINFO;
        sigaction(sig, &sa, nullptr);
    }
    Handle(SIGWINCH, OnResize);
    Handle(SIGTSTP, OnStop);
    Handle(SIGCONT, OnContinue);
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

// Raw mode from the settings the terminal had when the program started, so
// that taking it again after a stop never saves raw mode as the one to
// give back.
void ApplyRaw() {
    if (!have_saved_tty) return;
    termios raw = saved_tty;
    raw.c_iflag &= ~tcflag_t(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON);
    raw.c_lflag &= ~tcflag_t(ECHO | ICANON | ISIG | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

// Drains the wake-up pipe.
void Drain() {
    char drain[64];
    while (read(wake_pipe[0], drain, sizeof drain) > 0) {
    }
}

}  // namespace

bool tty_open(const std::string& reset) {
    if (pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    reset_len = std::min(reset.size(), sizeof reset_seq);
    std::memcpy(reset_seq, reset.data(), reset_len);
    have_saved_tty = tcgetattr(STDIN_FILENO, &saved_tty) == 0;
    ApplyRaw();
    active = true;
    InstallSignals();
    std::atexit(tty_close);
    return true;
}

void tty_close() {
    MinimalReset();
}

bool tty_write(const std::string& bytes) {
    WriteAll(bytes.data(), bytes.size());
    return !gone;
}

int tty_wait(int ms, uint8_t* buf, size_t size) {
    pollfd p[] = {{.fd = STDIN_FILENO, .events = POLLIN}, {.fd = wake_pipe[0], .events = POLLIN}};
    if (quit_sig || resized || stop_asked || continued) ms = 0;   // noted before the wait began
    int n = poll(p, std::size(p), ms);
    if (n <= 0) return 0;
    if (p[1].revents & POLLIN) Drain();
    if (p[0].revents & POLLIN) {
        ssize_t got = read(STDIN_FILENO, buf, size);
        if (got > 0) return int(got);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
        gone = true;   // end of file or EIO: the terminal hung up
        return 0;
    }
    if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) gone = true;
    return 0;
}

int tty_take_signal() {
    if (quit_sig) return quit_sig;
    if (gone && !hangup_told) {
        hangup_told = true;
        return SIGHUP;
    }
    return 0;
}

unsigned tty_quit_count() {
    return unsigned(quit_count);
}

void tty_nap(int ms) {
    pollfd p{.fd = wake_pipe[0], .events = POLLIN};
    if (poll(&p, 1, ms) > 0) Drain();
}

bool tty_take_stop() {
    if (!stop_asked) return false;
    stop_asked = false;
    return true;
}

bool tty_take_continue() {
    if (!continued) return false;
    continued = false;
    return true;
}

// Gives the terminal back and stops the process with SIGTSTP's own default,
// held back until now; returns once it is continued (or at once where the
// system discards the stop).
void tty_suspend() {
    MinimalReset();
    struct sigaction dfl {}, old;   // no flags, nothing blocked
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGTSTP, &dfl, &old);
    sigset_t tstp, before;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, &before);
    std::raise(SIGTSTP);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    sigaction(SIGTSTP, &old, nullptr);
}

void tty_resume() {
    if (gone) return;
    ApplyRaw();
    active = true;
}

bool tty_take_resize() {
    if (!resized) return false;
    resized = false;
    return true;
}

bool tty_size(int* lines, int* cols) {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0)
        return false;
    *lines = ws.ws_row;
    *cols = ws.ws_col;
    return true;
}
