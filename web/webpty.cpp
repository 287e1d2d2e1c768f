// Starting lexor on a pseudo-terminal. Everything the child needs is made
// before the fork; after it the child only calls what is safe there.
#include "web/webpty.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Starts lexor in a session of its own on a new pseudo-terminal and hands back its process id and
// the master side. QuizStart prepares the terminal, the argument and environment lists and a pipe,
// then forks; the child sets up signals, terminal, descriptors and folder and executes the
// program. The parent waits on the pipe, so a failed exec is known before it returns. On success
// the caller has to close the master and reap the process.
std::vector<std::string> QuizArguments(const QuizLaunch& launch) {
    std::vector<std::string> args = {launch.Lexor, "--folder", launch.Folder};
    if (!launch.Student.empty()) {
        args.push_back("--student");
        args.push_back(launch.Student);
    }
    args.push_back(launch.Database);
    return args;
}

bool QuizStart(const QuizLaunch& launch, QuizProcess* quiz, std::string* error) {
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char slave[128];
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, slave, sizeof slave) != 0) {
        *error = std::string("no pseudo-terminal: ") + std::strerror(errno);
        if (master >= 0) close(master);
        return false;
    }
    struct winsize ws = {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    // Set before the fork, so the program finds the size in place at its first look.
    ioctl(master, TIOCSWINSZ, &ws);

    std::vector<std::string> args = QuizArguments(launch);
    std::vector<std::string> env = {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=" + launch.Path,
                                    "HOME=" + launch.Folder};
    std::vector<char*> argv, envp;
    // The pointers reach into args and env, so neither list may change between here and execve.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    // The child reports a failed exec through this pipe; it closes unread
    // when the exec succeeds.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        *error = std::string("no pipe: ") + std::strerror(errno);
        close(master);
        return false;
    }
    pid_t pid = fork();
    if (pid < 0) {
        *error = std::string("cannot fork: ") + std::strerror(errno);
        close(master);
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (pid == 0) {
        sigset_t none;
        sigemptyset(&none);
        // The signal mask and ignored signals survive an exec, so both are reset or lexor would
        // inherit the server's.
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
        int fd = -1;
        // Only a session leader can take a controlling terminal, so setsid comes before TIOCSCTTY.
        if (setsid() >= 0) fd = open(slave, O_RDWR);
        if (fd >= 0) ioctl(fd, TIOCSCTTY, 0);
        bool ready = fd >= 0 && dup2(fd, 0) == 0 && dup2(fd, 1) == 1 && dup2(fd, 2) == 2 &&
                     dup2(report[1], 3) == 3 && chdir(launch.Folder.c_str()) == 0;
        if (ready) {
            // dup2 leaves close-on-exec off on its copy. Without setting it again, lexor would
            // hold the pipe open and the parent's read would wait as long as it runs.
            fcntl(3, F_SETFD, FD_CLOEXEC);
            // With the pipe moved to 3, one range covers every other descriptor inherited from the
            // server, marked close-on-exec or not.
            close_range(4, ~0U, 0);
            execve(argv[0], argv.data(), envp.data());
        }
        int e = errno;
        (void)!write(3, &e, sizeof e);
        // _exit skips the exit handlers and stdio buffers copied from the parent, which must not
        // run or be flushed twice.
        _exit(127);
    }
    // The parent's own write end has to go first, or the read below would never see the end of the
    // pipe.
    close(report[1]);
    int child_errno = 0;
    ssize_t n;
    do n = read(report[0], &child_errno, sizeof child_errno);
    while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n > 0) {
        *error = "cannot start " + launch.Lexor + ": " + std::strerror(child_errno);
        close(master);
        // The child ends by itself at once; the server's reaper collects it.
        return false;
    }
    quiz->Pid = pid;
    quiz->Master = master;
    return true;
}
