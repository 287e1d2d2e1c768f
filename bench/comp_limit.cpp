// lexcomp at the format's limit: 4670 questions of several lines, macros in
// use. Prints the compile time beside the time to merely read the same
// bytes, and the peak memory for a short and a long text per question.
// argv[1] is the build directory (unused: the compiler runs in-process).
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "compiler/lxc.h"
#include "platform/dos.h"

namespace {

using Clock = std::chrono::steady_clock;

// Writes a definition of MAX_QUESTIONS questions with text_lines lines of
// text each, straight to the file, so the bench itself holds none of it.
size_t WriteDefinition(const char* name, int text_lines) {
    std::ofstream d(name, std::ios::binary);
    d << "N=\nBenchmark at the limit\nT=\n30:00\nF=\nSCORES.TXT\n"
         "M=\nASK\nAnswer the following question about the topic:\n\n"
         "M=\nAFFIRMATIVE\nYes\nY\nTrue\n\n";
    for (int i = 0; i < MAX_QUESTIONS; i++) {
        if (i % 500 == 0) d << "W=\n" << 1 + i / 500 << "\n";
        d << "Q=\nASK\n";
        for (int l = 1; l < text_lines; l++)
            d << "\tLine " << l << " of question " << i << ", with   some   words to copy.\n";
        d << "A=\n  Answer   number " << i << "\nAFFIRMATIVE\n\n";
    }
    return size_t(d.tellp());
}

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double ReadTime(const char* name) {
    double best = 1e9;
    for (int run = 0; run < 7; run++) {
        auto t = Clock::now();
        DOSFILE* fp = dos_fopen(name, "r");
        long n = 0;
        while (dos_getc(fp) != DOS_EOF) n++;
        dos_fclose(fp);
        best = std::min(best, Seconds(t));
        if (n == 0) std::fprintf(stderr, "nothing read\n");
    }
    return best;
}

// The best of seven compilations, the report sent to /dev/null.
double CompileTime(const char* name, int* code) {
    double best = 1e9;
    std::fflush(stdout);
    int saved = dup(1);
    std::FILE* null = std::fopen("/dev/null", "w");
    dup2(fileno(null), 1);
    for (int run = 0; run < 7; run++) {
        std::string arg = name;
        char prog[] = "lexcomp";
        char* argv[] = {prog, arg.data(), nullptr};
        // ext4 writes a file's data out at once when a rename replaces
        // another; that is the file system's cost, not the compiler's.
        std::filesystem::remove("BENCH.LXD");
        auto t = Clock::now();
        *code = LexcompMain(2, argv);
        best = std::min(best, Seconds(t));
    }
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::fclose(null);
    return best;
}

long PeakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace

int main() {
    char tmpl[] = "/tmp/lexbenchXXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    std::filesystem::path dir = tmpl;
    std::filesystem::current_path(dir);
    int status = 0;
    long peak_before = PeakKb();
    for (int lines : {3, 15}) {
        size_t bytes = WriteDefinition("BENCH.DEF", lines);
        double read = ReadTime("BENCH.DEF");
        int code = -1;
        double compile = CompileTime("BENCH", &code);
        auto db = std::filesystem::file_size("BENCH.LXD");
        double ratio = compile / read;
        std::printf("%d questions, %d text lines each: %zu definition bytes, %ju database bytes\n",
                    MAX_QUESTIONS, lines, bytes, uintmax_t(db));
        std::printf("  read %.1f ms, compile %.1f ms: %.2f x the plain read (target 3: %s)\n",
                    read * 1e3, compile * 1e3, ratio, ratio <= 3.0 ? "met" : "missed");
        std::printf("  peak memory %ld KB (%+ld KB since the start)\n", PeakKb(), PeakKb() - peak_before);
        if (code != 0) status = 1;
    }
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    return status;
}
