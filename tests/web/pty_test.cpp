// A quiz's process: its terminal of 80 x 25, its clean environment, its
// folder, its arguments and no descriptor of the server's.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/scratch.h"
#include "web/webpty.h"

namespace {

// Runs QuizStart on a shell script that takes lexor's place and prints its arguments, folder,
// terminal size, descriptors and environment, so the test reads from the terminal what the child
// really received. Output drains the master first; after that the child is reaped and the master
// closed. The other tests cover a program that cannot be executed and the argument list by itself,
// without a process.
class QuizProcessTest : public ScratchTest {
protected:
    // Everything the program writes on its terminal until it ends.
    std::string Output(int master) {
        std::string out;
        char buf[4096];
        for (;;) {
            pollfd p{master, POLLIN, 0};
            // Ten seconds of silence or a poll error ends the loop as well, so a program that
            // hangs cannot hold it forever.
            if (poll(&p, 1, 10000) <= 0) break;
            ssize_t n = read(master, buf, sizeof buf);
            // On Linux a read of the master fails with EIO once the last slave descriptor is
            // closed, so a negative result is the normal end here.
            if (n <= 0) break;
            out.append(buf, size_t(n));
        }
        return out;
    }
};

TEST_F(QuizProcessTest, RunsOnACleanTerminalOfItsOwn) {
    scratch.Write("fake-lexor",
                  "#!/bin/sh\n"
                  "echo \"ARGS $*\"\n"
                  "echo \"CWD $(pwd)\"\n"
                  "echo \"SIZE $(stty size)\"\n"
                  "echo \"FDS $(ls /proc/$$/fd | tr '\\n' ' ')\"\n"
                  "env | sort | sed 's/^/ENV /'\n"
                  "[ -t 0 ] && echo TTY\n");
    ASSERT_EQ(chmod("fake-lexor", 0755), 0);
    ASSERT_EQ(mkdir("class", 0755), 0);
    setenv("LEXORA_SECRET", "leak", 1);
    int null = open("/dev/null", O_RDONLY);
    // F_DUPFD gives the lowest free descriptor from 57 up. The output is searched for that very
    // number, so the test also asserts below that it got 57.
    int stray = fcntl(null, F_DUPFD, 57);  // a descriptor without close-on-exec
    close(null);
    QuizLaunch launch{scratch.path + "/fake-lexor", scratch.path + "/class", "QUIZ", "Ann Lee", "/usr/bin:/bin"};
    QuizProcess quiz;
    std::string error;
    ASSERT_TRUE(QuizStart(launch, &quiz, &error)) << error;
    close(stray);
    // Read before waitpid: a child that had filled the terminal's buffer would block on its output
    // and never exit.
    std::string out = Output(quiz.Master);
    int status = 0;
    ASSERT_EQ(waitpid(quiz.Pid, &status, 0), quiz.Pid);
    close(quiz.Master);
    unsetenv("LEXORA_SECRET");
    EXPECT_NE(out.find("ARGS --folder " + scratch.path + "/class --student Ann Lee QUIZ"), std::string::npos) << out;
    EXPECT_NE(out.find("CWD " + scratch.path + "/class"), std::string::npos) << out;
    // stty prints the rows before the columns.
    EXPECT_NE(out.find("SIZE 25 80"), std::string::npos) << out;
    EXPECT_NE(out.find("TTY"), std::string::npos) << out;
    ASSERT_EQ(stray, 57);
    EXPECT_NE(out.find("FDS 0 1 "), std::string::npos) << out;
    EXPECT_EQ(out.find(" 57 "), std::string::npos) << out;
    EXPECT_NE(out.find("ENV TERM=xterm-256color"), std::string::npos);
    EXPECT_NE(out.find("ENV LANG=C.UTF-8"), std::string::npos);
    EXPECT_NE(out.find("ENV PATH=/usr/bin:/bin"), std::string::npos);
    EXPECT_EQ(out.find("LEXORA_SECRET"), std::string::npos) << out;
}

TEST_F(QuizProcessTest, MissingProgramIsAnError) {
    QuizLaunch launch{scratch.path + "/no-such-lexor", scratch.path, "QUIZ", "", "/usr/bin:/bin"};
    QuizProcess quiz;
    std::string error;
    EXPECT_FALSE(QuizStart(launch, &quiz, &error));
    EXPECT_NE(error.find("no-such-lexor"), std::string::npos) << error;
    // QuizStart writes Pid and Master only on success, so Pid must still have its initial value.
    EXPECT_EQ(quiz.Pid, -1);
    // The fork succeeded although the exec did not, so there is a child to collect; the loop ends
    // when waitpid finds none left and returns -1.
    while (waitpid(-1, nullptr, 0) > 0) {
    }
}

TEST(QuizArgumentsTest, StudentOnlyWhenNamed) {
    QuizLaunch launch{"/usr/bin/lexor", "/srv/q", "QUIZ", "", ""};
    EXPECT_EQ(QuizArguments(launch), (std::vector<std::string>{"/usr/bin/lexor", "--folder", "/srv/q", "QUIZ"}));
}

}  // namespace
