// Runs the compiler in-process in a scratch directory and reads back what it
// wrote: the database decoded, its text unscrambled, its layout checked.
#pragma once
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "compiler/lxc.h"
#include "formats/dbformat.h"
#include "tests/support/scratch.h"

// Tests derive from Compile, write a definition into the scratch directory, run the compiler's
// main function and inspect the results. Run and Lexcomp work in the test's own process and return
// the exit code with both captured streams, while InChild forks for cases that need their own
// process state. Load then decodes a database file and checks its layout as it goes, recording
// test failures rather than stopping.
struct RunResult {
    int code;
    std::string out, err;
};

struct Question {
    INDEXENTRY entry;
    std::vector<std::string> text, answers;
};

// word is the file's first two bytes, ahead of the header; Load checks it against the question
// count.
struct Database {
    uint16_t word = 0;
    DBHEADER header{};
    std::vector<Question> questions;
};

class Compile : public ScratchTest {
protected:
    void Write(const std::string& name, const std::string& bytes) const { scratch.Write(name, bytes); }
    std::string Bytes(const std::string& name) const { return scratch.Read(name); }
    std::set<std::string> Files() const { return scratch.Files(); }

    // A null arg gives an argument count of 1, as if lexcomp were called with no file name. The
    // name is copied into a because argv needs writable characters.
    static RunResult Lexcomp(const char* arg) {
        char prog[] = "lexcomp";
        std::string a = arg ? arg : "";
        char* argv[] = {prog, a.data(), nullptr};
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int code = LexcompMain(arg ? 2 : 1, argv);
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        return {code, out, err};
    }
    // Runs lexcomp in a child process, its output thrown away unless setup
    // gives it somewhere else; the exit code, or 128 + the signal it died of.
    static int InChild(const char* arg, const std::function<void()>& setup = [] {}) {
        // Text still buffered at the fork would be copied into the child, which could then write
        // it a second time.
        std::fflush(stdout);
        pid_t pid = fork();
        if (pid == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            // Comes after the streams are sent to /dev/null, so that setup can redirect them
            // again.
            setup();
            std::string a = arg;
            char prog[] = "lexcomp";
            char* argv[] = {prog, a.data(), nullptr};
            // _exit ends the child at once, without running exit handlers or destructors that
            // belong to the parent's test run.
            _exit(LexcompMain(2, argv));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by signal 9, for example, gives 137.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Compiles text as QUIZ.DEF.
    RunResult Run(const std::string& text) const {
        Write("QUIZ.DEF", text);
        return Lexcomp("quiz");
    }

    // The database decoded; the text area must hold each question's lines
    // and then its answers, one question after another, up to the end.
    Database Load(const std::string& name) const {
        std::string raw = Bytes(name);
        Database db;
        // 152 is the two-byte word plus the 150-byte header; decoding a shorter file would read
        // past its end.
        if (raw.size() < 152) {
            ADD_FAILURE() << name << " holds " << raw.size() << " bytes";
            return db;
        }
        auto* p = reinterpret_cast<const uint8_t*>(raw.data());
        db.word = le_get16(p);
        dbformat::DecodeHeader(p + 2, db.header);
        int n = db.header.QuestionCount;
        // The word counts the header and the 14-byte index entries but not itself: one question
        // gives 164, and the text then starts at byte 166.
        EXPECT_EQ(db.word, 150 + 14 * n);
        size_t at = 152 + 14 * size_t(n);
        EXPECT_GE(raw.size(), at);
        // The second condition stops at the last entry that fits whole in the file, whatever count
        // the header gives.
        for (int i = 0; i < n && 152 + 14 * size_t(i + 1) <= raw.size(); i++) {
            Question q;
            dbformat::DecodeEntry(p + 152 + 14 * i, q.entry);
            // Offsets count from the start of the file, and at moves on with each line read, so a
            // gap or an overlap shows up at the next check.
            EXPECT_EQ(q.entry.QuestionOffset, int32_t(at)) << "question " << i;
            at = ReadLines(raw, at, q.entry.QuestionLines, &q.text);
            EXPECT_EQ(q.entry.AnswerOffset, int32_t(at)) << "question " << i;
            at = ReadLines(raw, at, q.entry.AnswerLines, &q.answers);
            db.questions.push_back(q);
        }
        EXPECT_EQ(at, raw.size()) << "text area ends with the last answer";
        return db;
    }

private:
    // Returns the position just after the last line read, where the next block should begin.
    static size_t ReadLines(const std::string& raw, size_t at, int n, std::vector<std::string>* out) {
        for (int i = 0; i < n; i++) {
            std::string line;
            // The line feed is scrambled too, so the raw byte is compared with its scrambled form.
            while (at < raw.size() && uint8_t(raw[at]) != ('\n' ^ SCRAMBLE_MASK))
                line += char(uint8_t(raw[at++]) ^ SCRAMBLE_MASK);
            if (at >= raw.size()) {
                ADD_FAILURE() << "line without its line feed";
                break;
            }
            at++;
            out->push_back(line);
        }
        return at;
    }
};
