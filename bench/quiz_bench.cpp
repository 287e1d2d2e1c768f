// The quiz program's speed and size, run in-process on the scripted PC:
// start to the first screen, loading the largest database the format allows
// (4670 questions) with its first question, asking the next question, and
// the peak memory of the whole run.
// Usage: quiz_bench BUILD_DIR
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/dbformat.h"
#include "platform/scripted.h"
#include "quiz/lexor.h"
#include "winlib/wnmenu.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// n questions of three lines and two answers each, as the compiler writes them.
void WriteBig(const std::string& path, int n) {
    std::string text;
    // The file is a 2-byte size word, a 150-byte header, 14 bytes of index per question, then the
    // text. Offsets count from the start of the file, so the first text byte for 4670 questions is
    // at 152 + 65380 = 65532.
    const uint32_t start = 152 + 14 * uint32_t(n);
    std::string index(14 * size_t(n), '\0');
    DBHEADER h{};
    std::snprintf(h.Title, sizeof h.Title, "Benchmark of %d questions", n);
    h.QuestionCount = int16_t(n);
    for (int q = 0; q < n; q++) {
        INDEXENTRY e{};
        e.Weight = 1 + q % 5;
        h.TotalWeight += e.Weight;
        e.QuestionLines = 3;
        // Taken before the question's lines are appended, so it points at their first byte.
        // AnswerOffset below relies on the same order.
        e.QuestionOffset = int32_t(start + text.size());
        text += "Question " + std::to_string(q + 1) + " of the benchmark quiz:\n";
        text += "  which answer is the right one for this question, out of\n";
        text += "  all the answers that a student could possibly give?\n";
        e.AnswerLines = 2;
        e.AnswerOffset = int32_t(start + text.size());
        text += "answer " + std::to_string(q + 1) + "\nthe answer " + std::to_string(q + 1) + "\n";
        dbformat::EncodeEntry(e, reinterpret_cast<uint8_t*>(index.data()) + 14 * q);
    }
    uint8_t head[152];
    // The size word leaves itself out: 150 + 14 * 4670 = 65530, which still fits in 16 bits. One
    // question more would give 65544 and wrap.
    le_put16(head, uint16_t(150 + 14 * n));
    dbformat::EncodeHeader(h, head + 2);
    // XOR changes each byte in place and adds none, so the offsets already encoded in the index
    // stay right.
    for (char& c : text) c = char(uint8_t(c) ^ SCRAMBLE_MASK);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(head), sizeof head);
    out << index << text;
}

}  // namespace

int main(int argc, char** argv) {
    // Made absolute before the chdir below, or a relative path would be looked up in the temporary
    // directory.
    std::string build = std::filesystem::absolute(argc > 1 ? argv[1] : ".");
    char tmpl[] = "/tmp/lexora-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    std::string dir = tmpl;
    std::string old = std::filesystem::current_path();
    if (chdir(dir.c_str()) != 0) return 1;
    setenv("PATH", build.c_str(), 1);   // LEXOR.HLP
    WriteBig("BIG.LXD", MAX_QUESTIONS);

    Clock::time_point begin, first_screen, first_question, asked, second_question;
    Script s;
    s.Check([&] { first_screen = Clock::now(); });
    s.Key(13);
    s.Check([&] { first_question = Clock::now(); });
    // The time is stamped after the text and before Enter, so the last interval covers judging and
    // the next question but not the typing. "answer 1" is what WriteBig stores for the first
    // question.
    s.Text("answer 1").Check([&] { asked = Clock::now(); }).Key(13);
    bool judged = false;
    s.Check([&] {
        second_question = Clock::now();
        const Quiz* q = RunningQuiz();
        // Exactly one correct answer proves that the reply was judged and accepted, so the
        // interval measured the intended path.
        judged = q && q->Correct && SetTrue(q->Correct) == 1;
    });
    s.Key(27).Key(MenuAltKey('F')).Key('X').Key(13);
    pc_start_script(s);
    std::vector<char*> args{const_cast<char*>("LEXOR"), const_cast<char*>("BIG")};
    int status = -1;
    // If the script runs out, status keeps its -1 and the test below rejects the run instead of
    // printing its times.
    try {
        begin = Clock::now();
        status = pc_run_scripted([&] { LexorMain(2, args.data()); });
    } catch (const ScriptExhausted& e) {
        std::fprintf(stderr, "quiz_bench: the script ran out:\n%s\n", e.screen.c_str());
    }
    // Leaves the temporary directory before it is deleted.
    if (chdir(old.c_str()) != 0) return 1;
    std::filesystem::remove_all(dir);
    if (status != 0 || !judged) {
        std::fprintf(stderr, "quiz_bench: the quiz did not run as planned (status %d)\n", status);
        return 1;
    }

    rusage ru{};
    // ru_maxrss is in kilobytes on Linux and is the peak since the process began, so it includes
    // the copy of the text and index built in WriteBig.
    getrusage(RUSAGE_SELF, &ru);
    std::printf("start to the opening screen:          %8.2f ms\n", Ms(begin, first_screen));
    std::printf("load %d questions, show the first: %8.2f ms\n", MAX_QUESTIONS, Ms(first_screen, first_question));
    std::printf("judge an answer and ask the next:     %8.2f ms\n", Ms(asked, second_question));
    std::printf("peak memory (whole process):          %8.2f MB\n", double(ru.ru_maxrss) / 1024.0);
    return 0;
}
