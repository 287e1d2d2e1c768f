// A class on one server: 100 quizzes on pseudo-terminals, each at the answer
// prompt with its clock running, left alone for 10 seconds. Prints their
// total processor time, the wake-ups a second of one quiz and the peak
// memory of one quiz (targets: under 1% of one core in all, under 6 MB each).
// Usage: term_idle BUILD_DIR
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Not constexpr, because a second argument can replace it.
int kQuizzes = 100;
constexpr int kMeasureSeconds = 10;

// Plain data without a destructor: main copies it into a vector, and the descriptor and process
// stay alive until main's last loop ends them.
struct Quiz {
    pid_t pid = -1;
    int master = -1;
    std::string seen;
};

void Drain(Quiz& q) {
    char buf[4096];
    ssize_t n;
    // The master is non-blocking, so the loop ends when nothing is waiting or the other side has
    // closed.
    while ((n = read(q.master, buf, sizeof buf)) > 0) {
        q.seen.append(buf, size_t(n));
        // Keeps only the tail of a long output. With 69096 bytes held, the first 65000 go and the
        // last 4096 stay, enough to find a prompt split between two reads.
        if (q.seen.size() > 65536) q.seen.erase(0, q.seen.size() - 4096);
    }
}

bool WaitFor(Quiz& q, const char* text, int ms = 10000) {
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        Drain(q);
        if (q.seen.find(text) != std::string::npos) {
            // Everything seen so far is dropped, so the next wait can't match an old screen. It
            // also drops what arrived after the match, so a caller must wait for text that is
            // drawn later.
            q.seen.clear();
            return true;
        }
        pollfd p{q.master, POLLIN, 0};
        // Wakes at least every 20 ms, so the deadline is checked even when the quiz is silent.
        poll(&p, 1, 20);
    }
    std::fprintf(stderr, "term_idle: '%s' never appeared\n", text);
    return false;
}

void Send(Quiz& q, const char* bytes) {
    if (write(q.master, bytes, std::strlen(bytes)) < 0) std::perror("term_idle: write");
}

Quiz Start(const std::string& build, const std::string& dir) {
    Quiz q;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    q.pid = forkpty(&q.master, nullptr, nullptr, &ws);
    // The child leaves by _exit, which doesn't flush stdio buffers inherited from the parent a
    // second time. Code 127 marks a failed chdir or exec.
    if (q.pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("TERM", "xterm-256color", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("PATH", (build + ":/usr/bin:/bin").c_str(), 1);
        execl((build + "/lexor").c_str(), "lexor", "QUIZ", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Drain depends on this: a blocking read would hang on the first quiet quiz.
    fcntl(q.master, F_SETFL, O_NONBLOCK);
    return q;
}

// Processor time in nanoseconds (/proc/PID/schedstat: exact, where the
// tick counts of /proc/PID/stat round an idle process down to nothing).
long long CpuNs(pid_t pid) {
    // The first number in schedstat is the time spent on the processor. An unreadable file gives
    // 0.
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    long long ns = 0;
    in >> ns;
    return ns;
}

// A field of /proc/PID/status.
long StatusField(pid_t pid, const char* name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // The name must start the line and be followed at once by a colon, so
    // "voluntary_ctxt_switches" doesn't match the "nonvoluntary" line. From "VmHWM:  5120 kB" atol
    // skips the blanks and returns 5120.
    size_t n = std::strlen(name);
    while (std::getline(in, line))
        if (line.compare(0, n, name) == 0 && line[n] == ':') return std::atol(line.c_str() + n + 1);
    return 0;
}

long WakeUps(pid_t pid) {
    // A sleeping process must be switched in to run and is switched out again when it waits, so
    // the switches of both kinds stand for its wake-ups.
    return StatusField(pid, "voluntary_ctxt_switches") + StatusField(pid, "nonvoluntary_ctxt_switches");
}

}  // namespace

int main(int argc, char** argv) {
    std::string build = argc > 1 ? argv[1] : ".";
    if (argc > 2) kQuizzes = std::atoi(argv[2]);   // fewer, to try it out
    char tmpl[] = "/tmp/term-idle-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    std::string dir = tmpl;
    {
        // The inner block closes the stream, so the definition is on file before the compiler
        // reads it.
        std::ofstream def(dir + "/QUIZ.DEF");
        def << "N=\nIdle Quiz\nF=\nSCORES.TXT\nT=\n30:00\nQ=\nWhat is the capital of France?\nA=\nParis\n";
    }
    // The shell changes directory first, as does the child in Start, so the build directory has to
    // be an absolute path.
    std::string compile = "cd " + dir + " && " + build + "/lexcomp QUIZ >/dev/null";
    if (std::system(compile.c_str()) != 0) {
        std::fprintf(stderr, "term_idle: lexcomp failed\n");
        return 1;
    }
    std::vector<Quiz> quizzes;
    int ready = 0;
    for (int i = 0; i < kQuizzes; i++) {
        Quiz q = Start(build, dir);
        // Each quiz is brought to its answer prompt before the next one starts. After one failed
        // wait the later steps are skipped, but the quiz is still stored so that it is ended
        // below.
        bool ok = WaitFor(q, "Press Any Key");
        if (ok) Send(q, "\r");
        ok = ok && WaitFor(q, "Enter Your Name");
        if (ok) Send(q, "Ann\r");
        ok = ok && WaitFor(q, "answer?");
        ready += ok;
        quizzes.push_back(q);
    }
    // Let the last one settle, then measure every quiz over the same span.
    auto settle = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < settle)
        for (Quiz& q : quizzes) Drain(q);
    // Readings at the start of the span, in the order of quizzes. Subtracting them leaves start-up
    // work out of the figures.
    std::vector<long long> cpu0;
    std::vector<long> wake0;
    for (Quiz& q : quizzes) {
        cpu0.push_back(CpuNs(q.pid));
        wake0.push_back(WakeUps(q.pid));
    }
    auto start = Clock::now();
    auto end = start + std::chrono::seconds(kMeasureSeconds);
    std::vector<pollfd> fds;
    for (Quiz& q : quizzes) fds.push_back({q.master, POLLIN, 0});
    while (Clock::now() < end) {
        // The terminals are emptied throughout, since a full one would block its quiz and make it
        // look idle. The bench's own time doesn't count: only the quizzes' process numbers are
        // read.
        poll(fds.data(), fds.size(), 100);
        for (Quiz& q : quizzes) Drain(q);
    }
    // The real span is used because the last poll can run up to 100 ms past the end.
    double secs = std::chrono::duration<double>(Clock::now() - start).count();
    long long cpu = 0;
    long wakes = 0, peak = 0, peak_sum = 0;
    for (size_t i = 0; i < quizzes.size(); i++) {
        cpu += CpuNs(quizzes[i].pid) - cpu0[i];
        wakes += WakeUps(quizzes[i].pid) - wake0[i];
        // VmHWM is the highest resident size since the process began, so start-up is included
        // here, unlike in the processor time.
        long hwm = StatusField(quizzes[i].pid, "VmHWM");
        peak_sum += hwm;
        if (hwm > peak) peak = hwm;
    }
    // With all quizzes together using 0.05 s over 10 s, the line below prints 0.5% of one core.
    double cpu_secs = double(cpu) / 1e9;
    std::printf("idle quizzes at the answer prompt:  %d of %d\n", ready, kQuizzes);
    std::printf("processor time of all, %d s:       %.3f s (%.3f%% of one core; target under 1%%)\n",
                kMeasureSeconds, cpu_secs, 100.0 * cpu_secs / secs);
    std::printf("wake-ups a second, one quiz:        %.2f (target at most 2)\n",
                double(wakes) / secs / double(quizzes.size()));
    std::printf("peak memory, one quiz:              %.1f MB on average, %.1f MB at most "
                "(target under 6 MB)\n",
                double(peak_sum) / 1024.0 / double(quizzes.size()), double(peak) / 1024.0);
    for (Quiz& q : quizzes) {
        // The quizzes are still waiting for an answer and wouldn't end by themselves. waitpid then
        // removes the dead process entry.
        kill(q.pid, SIGKILL);
        waitpid(q.pid, nullptr, 0);
        close(q.master);
    }
    std::system(("rm -rf " + dir).c_str());
    // Only quizzes that failed to reach the prompt make the exit code 1; a missed target is just
    // printed.
    return ready == kQuizzes ? 0 : 1;
}
