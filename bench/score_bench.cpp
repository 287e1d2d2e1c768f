// lexscore's speed and memory on a large score file: 100 000 reports of 25
// questions read and summarised (the table written to /dev/null), beside the
// time to merely read the same bytes through the same streams, whole pieces
// and line by line; the peak memory after 10 000 and after 100 000 reports,
// which should not grow with the reports; and a file of 16 000 reports of
// 2 000 quizzes taken in turn, beside one of 16 000 reports of one quiz of
// the same size.
// Usage: score_bench BUILD_DIR
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "scores/lexscore.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// CR LF line ends, as the quiz writes them.
std::string Dos(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 32);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

long PeakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A class of 300 students taking a quiz of 25 questions again and again;
// about one report in ten is not completed. With several quizzes, report i
// is of quiz i % quizzes, each with a title and file name of the same length
// as the one quiz's.
void WriteScores(const std::string& path, int reports, int quizzes = 1) {
    FILE* f = std::fopen(path.c_str(), "wb");
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245 + 12345, (seed >> 16) & 0x7FFF; };
    for (int i = 0; i < reports; i++) {
        SCOREREPORT r;
        r.student = "Student " + std::to_string(i % 300);
        r.title = "Capitals of the World";
        r.dbfile = "CAPITALS.LXD";
        if (quizzes > 1) {
            char number[16];
            std::snprintf(number, sizeof number, "%05d", i % quizzes);
            r.title.replace(16, 5, number);
            r.dbfile.replace(3, 5, number);
        }
        r.questions = 25;
        r.possible = 25;
        r.end = next() % 10 == 0 ? int16_t(END_ABORTED) : int16_t(END_COMPLETED);
        r.started = {2026, 3, 2, 9, uint8_t(i % 60), uint8_t(i % 60), 1};
        r.completed = r.started;
        r.elapsed = 300 + next() % 600;
        for (int q = 0; q < 25; q++) {
            uint32_t roll = next() % 100;
            bool answered = r.end == END_COMPLETED || q < 12;
            int32_t cell = !answered ? CELL_UNANSWERED : roll < uint32_t(30 + 2 * q) ? CELL_WRONG : 400;
            if (cell >= 0) r.awarded++;
            r.cells.push_back(cell);
        }
        r.score = uint16_t(r.awarded * 400);
        std::string text = Dos(scoreformat::ReportText(r));
        std::fwrite(text.data(), 1, text.size(), f);
    }
    std::fclose(f);
}

}  // namespace

int main(int, char**) {
    char tmpl[] = "/tmp/score-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::string dir = tmpl;
    const std::string small = dir + "/SMALL.TXT", big = dir + "/SCORES.TXT";
    WriteScores(small, 10000);
    WriteScores(big, 100000);
    const std::string one = dir + "/ONE.TXT", many = dir + "/MANY.TXT";
    WriteScores(one, 16000);
    WriteScores(many, 16000, 2000);
    const auto bytes = std::filesystem::file_size(big);

    // Stdout to /dev/null: the table is written, as for a teacher, but not shown.
    std::fflush(stdout);
    int saved = dup(1);
    int null = open("/dev/null", O_WRONLY);

    auto run = [&](const std::string& file) {
        dup2(null, 1);
        std::string arg = file;
        char name[] = "lexscore";
        char* argv[] = {name, arg.data(), nullptr};
        auto t0 = Clock::now();
        int status = LexscoreMain(2, argv);
        auto t1 = Clock::now();
        std::fflush(stdout);
        dup2(saved, 1);
        if (status != 0) std::printf("lexscore ended with status %d\n", status);
        return Ms(t0, t1);
    };

    // Plain reads of the same bytes, warm, the best of three.
    double pieces = 1e9, lines = 1e9;
    std::vector<char> buf(1 << 16);
    for (int k = 0; k < 3; k++) {
        auto t0 = Clock::now();
        DOSFILE* fp = dos_fopen(big.c_str(), "rb");
        size_t total = 0, n;
        while ((n = dos_fread(buf.data(), 1, buf.size(), fp)) > 0) total += n;
        dos_fclose(fp);
        auto t1 = Clock::now();
        fp = dos_fopen(big.c_str(), "r");
        char line[512];
        size_t count = 0;
        while (dos_fgets(line, sizeof line, fp)) count++;
        dos_fclose(fp);
        auto t2 = Clock::now();
        pieces = std::min(pieces, Ms(t0, t1));
        lines = std::min(lines, Ms(t1, t2));
        if (total != bytes || count == 0) std::printf("short read\n");
    }

    run(small);
    const long small_kb = PeakKb();
    double best = 1e9;
    for (int k = 0; k < 3; k++) best = std::min(best, run(big));
    const long big_kb = PeakKb();
    double one_ms = 1e9, many_ms = 1e9;
    for (int k = 0; k < 3; k++) {
        one_ms = std::min(one_ms, run(one));
        many_ms = std::min(many_ms, run(many));
    }

    std::printf("score file: 100000 reports of 25 questions, %.1f MB\n", double(bytes) / 1e6);
    std::printf("read in 64 KB pieces:        %8.1f ms\n", pieces);
    std::printf("read line by line:           %8.1f ms\n", lines);
    std::printf("lexscore, read and summed up: %7.1f ms  (%.1f x the pieces, %.1f x the lines; target 3 x)\n",
                best, best / pieces, best / lines);
    std::printf("peak memory after 10000 reports: %ld KB, after 100000: %ld KB (growth %ld KB)\n", small_kb,
                big_kb, big_kb - small_kb);
    std::printf("16000 reports of one quiz:     %7.1f ms (%.1f MB)\n", one_ms,
                double(std::filesystem::file_size(one)) / 1e6);
    std::printf("16000 reports of 2000 quizzes: %7.1f ms (%.1f MB; %.1f x the one quiz, target 3 x)\n", many_ms,
                double(std::filesystem::file_size(many)) / 1e6, many_ms / one_ms);
    std::filesystem::remove_all(dir);
    return 0;
}
