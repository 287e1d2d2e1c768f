// Compiles that meet: two runs writing one database at once, a definition
// saved by rename while runs read it, links planted at the work files'
// names, and files that are no regular files. Each run is the built lexcomp
// in a process of its own; none is left running when a test ends.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "compile_fixture.h"

namespace fs = std::filesystem;

namespace {

// Started lexcomp processes, each waited for, and any still running at the
// end of a test killed by its pid.
class Runs {
public:
    ~Runs() {
        for (pid_t pid : running_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // lexcomp with that argument in the current folder, its output thrown away.
    pid_t Start(const std::string& arg) {
        static const std::string program = std::string(LEXORA_BINARY_DIR) + "/lexcomp";
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        std::string a = arg;
        char* argv[] = {const_cast<char*>(program.c_str()), a.data(), nullptr};
        pid_t pid = -1;
        int rc = posix_spawn(&pid, program.c_str(), &files, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&files);
        EXPECT_EQ(rc, 0) << program;
        if (rc == 0) running_.push_back(pid);
        return pid;
    }

    // The exit code, 128 + the signal that ended it, or -1 when it is still
    // running after the seconds given (it is then killed).
    int Wait(pid_t pid, int seconds = 30) {
        int status = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                status = -1;
                break;
            }
            usleep(1000);
        }
        std::erase(running_, pid);
        if (status == -1) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    int Run(const std::string& arg) { return Wait(Start(arg)); }

private:
    std::vector<pid_t> running_;
};

// A definition whose every part tells which one it is: its title, its count
// of questions (so a mixture of index and text cannot line up) and its text.
std::string Definition(const std::string& tag, int questions) {
    std::string d = "N=\nQuiz " + tag + "\n";
    for (int i = 0; i < questions; i++)
        d += "Q=\nQuestion " + std::to_string(i) + " of " + tag + "\nA=\nanswer " + tag + "\n";
    return d;
}

// Something a running test does again and again on a thread of its own
// until the test is done with it.
class Meddler {
public:
    template <class F>
    explicit Meddler(F step) : thread_([this, step] {
        while (!stop_) step();
    }) {}
    ~Meddler() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

class Race : public Compile {
protected:
    // The database that arg compiles to when it runs alone.
    std::string Alone(const std::string& arg) {
        EXPECT_EQ(runs.Run(arg), 0) << arg;
        std::string db = Bytes("QUIZ.LXD");
        fs::remove("QUIZ.LXD");
        return db;
    }

    // Rounds of two compiles at once; every run ends well, and the database
    // is whole and one of the two, never a mixture.
    void Pairs(int rounds, const char* a, const char* b, const std::vector<std::string>& whole) {
        for (int round = 0; round < rounds; round++) {
            SCOPED_TRACE(round);
            pid_t first = runs.Start(a), second = runs.Start(b);
            ASSERT_EQ(runs.Wait(first), 0);
            ASSERT_EQ(runs.Wait(second), 0);
            std::string db = Bytes("QUIZ.LXD");
            ASSERT_TRUE(db == whole[0] || db == whole[1]) << db.size() << " bytes";
        }
    }

    Runs runs;
};

TEST_F(Race, TwoCompilesToOneDatabaseTakeTurns) {
    Write("QUIZ.DEF", Definition("DEF", 300));
    Write("QUIZ.TXT", Definition("TXT", 170));
    std::vector<std::string> whole = {Alone("quiz"), Alone("quiz.txt")};
    Pairs(200, "quiz", "quiz.txt", whole);
    EXPECT_EQ(Files(), (std::set<std::string>{"QUIZ.DEF", "QUIZ.TXT", "QUIZ.LXD"}));
}

// An editor saves by writing a new file and renaming it over the old one:
// each run reads one version or the other, and the runs still take turns.
TEST_F(Race, ADefinitionSavedByRenameDuringCompiles) {
    const std::string version[] = {Definition("ONE", 300), Definition("TWO", 170)};
    std::vector<std::string> whole;
    for (const std::string& v : version) {
        Write("QUIZ.DEF", v);
        whole.push_back(Alone("quiz"));
    }
    {
        int n = 0;
        Meddler editor([&] {
            scratch.Write("QUIZ.NEW", version[n++ % 2]);
            fs::rename("QUIZ.NEW", "QUIZ.DEF");
            usleep(200);
        });
        Pairs(120, "quiz", "quiz", whole);
    }
    fs::remove("QUIZ.NEW");
    EXPECT_EQ(Files(), (std::set<std::string>{"QUIZ.DEF", "QUIZ.LXD"}));
}

// Links re-pointed at the work files' names all the while: no run writes
// through one, and a run that ends well has left its own whole database, a
// file of its own.
TEST_F(Race, LinksAtTheWorkNamesChangeOnlyTheExitStatus) {
    Write("QUIZ.DEF", Definition("DEF", 200));
    const std::string good = Alone("quiz");
    Write("VICTIM", "precious");
    int passed = 0;
    {
        int n = 0;
        Meddler attacker([&] {
            const char* name = n % 2 ? "QUIZ.$$$" : "QUIZ.LX$";
            std::error_code ignored;
            fs::remove("PLANT", ignored);
            if (n % 4 < 2)
                fs::create_symlink("VICTIM", "PLANT", ignored);
            else
                fs::create_hard_link("VICTIM", "PLANT", ignored);
            fs::rename("PLANT", name, ignored);
            n++;
            usleep(1000);
        });
        for (int run = 0; run < 200; run++) {
            SCOPED_TRACE(run);
            int code = runs.Run("quiz");
            ASSERT_TRUE(code == 0 || code == 1) << code;
            if (code == 0) {
                passed++;
                ASSERT_TRUE(fs::is_regular_file(fs::symlink_status("QUIZ.LXD")));
                ASSERT_EQ(fs::hard_link_count("QUIZ.LXD"), 1u);
                ASSERT_EQ(Bytes("QUIZ.LXD"), good);
            }
        }
    }
    EXPECT_EQ(Bytes("VICTIM"), "precious");
    EXPECT_GT(passed, 0);
}

// A FIFO or a device is no definition file and no database: the run says
// so at once rather than wait for a writer, and leaves it alone.
TEST_F(Race, FilesThatAreNoFilesAreRefusedWithoutWaiting) {
    ASSERT_EQ(mkfifo("QUIZ.DEF", 0644), 0);
    ASSERT_EQ(runs.Wait(runs.Start("quiz"), 5), 1);
    EXPECT_EQ(Lexcomp("quiz").err, "Cannot find database definition file QUIZ.DEF\n");
    EXPECT_EQ(runs.Wait(runs.Start("/dev/zero"), 5), 1);
    fs::remove("QUIZ.DEF");

    Write("QUIZ.DEF", "Q=\nq\nA=\na\n");
    ASSERT_EQ(mkfifo("QUIZ.LXD", 0644), 0);
    EXPECT_EQ(runs.Wait(runs.Start("quiz"), 5), 1);
    EXPECT_TRUE(fs::is_fifo("QUIZ.LXD"));
    EXPECT_EQ(Files(), (std::set<std::string>{"QUIZ.DEF", "QUIZ.LXD"}));

    EXPECT_EQ(Lexcomp("quiz").err, "Cannot create database output file QUIZ.LXD\n");
}
