// lexcomp at the format's limit and beyond the usual: 4670 questions of
// several lines with macros in use, the same in UTF-8, and 16 000 macros over
// 500 questions. Each compile time stands beside a baseline: a plain copy of
// the same bytes through a work file and out again, flushed to the disk and
// renamed into place as the database is (the I/O the compiler must do), or
// the same questions without macros. Prints the peak memory too.
// argv[1] is the build directory (unused: the compiler runs in-process).
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "compiler/lxcdrive.h"
#include "formats/dbformat.h"
#include "platform/dos.h"

namespace {

using Clock = std::chrono::steady_clock;

// Writes a definition of MAX_QUESTIONS questions with text_lines lines of
// text each, straight to the file, so the bench itself holds none of it;
// accent puts a UTF-8 letter in every text line.
size_t WriteDefinition(const char* name, int text_lines, const char* accent) {
    std::ofstream d(name, std::ios::binary);
    d << "N=\nBenchmark at the limit\nT=\n30:00\nF=\nSCORES.TXT\n"
         "M=\nASK\nAnswer the following question about the topic:\n\n"
         "M=\nAFFIRMATIVE\nYes\nY\nTrue\n\n";
    for (int i = 0; i < MAX_QUESTIONS; i++) {
        if (i % 500 == 0) d << "W=\n" << 1 + i / 500 << "\n";
        d << "Q=\nASK\n";
        for (int l = 1; l < text_lines; l++)
            d << "\tLine " << l << " of question " << i << ", with   some   words to c" << accent << "py.\n";
        d << "A=\n  Answer   number " << i << "\nAFFIRMATIVE\n\n";
    }
    return size_t(d.tellp());
}

// 16 000 macros, then 500 questions of words that begin as the macro names
// do. Without macros, the same bytes with "X=" for "M=": the definitions
// become comment lines.
size_t WriteMacroDefinition(const char* name, bool macros) {
    std::ofstream d(name, std::ios::binary);
    for (int m = 0; m < 16000; m++)
        d << (macros ? "M=" : "X=") << "\nMACRO" << m << "\nbody of macro " << m << "\n\n";
    for (int i = 0; i < 500; i++) {
        d << "Q=\n";
        for (int l = 0; l < 8; l++) d << "MACHINE MACRON MACROS MAC" << l << " made " << i << "\n";
        d << "A=\nMACAW " << i << "\n";
    }
    return size_t(d.tellp());
}

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double Best(const std::function<void()>& run) {
    double best = 1e9;
    for (int i = 0; i < 7; i++) {
        auto t = Clock::now();
        run();
        best = std::min(best, Seconds(t));
    }
    return best;
}

// The bytes read in text mode, written to a work file, read back and
// written to the output, which is flushed to the disk and renamed into
// place with its folder flushed too: the I/O of a compile, and no more.
void Copy(const char* name) {
    char block[65536];
    DOSFILE* in = dos_fopen(name, "r");
    DOSFILE* work = dos_fopen("COPY.$$$", "wb");
    size_t n;
    while ((n = dos_fread(block, 1, sizeof block, in)) > 0) dos_fwrite(block, 1, n, work);
    dos_fclose(in);
    dos_fclose(work);
    work = dos_fopen("COPY.$$$", "rb");
    DOSFILE* out = dos_fopen("COPY.LX$", "wb");
    while ((n = dos_fread(block, 1, sizeof block, work)) > 0) dos_fwrite(block, 1, n, out);
    dos_fsync(out);
    dos_fclose(out);
    dos_fclose(work);
    dos_rename("COPY.LX$", "COPY.OUT");
    dos_fsyncdir("COPY.OUT");
    dos_remove("COPY.$$$");
    dos_remove("COPY.OUT");
}

// The best of seven compilations, report and messages sent to /dev/null.
double CompileTime(const char* name, int* code) {
    std::fflush(stdout);
    std::fflush(stderr);
    int out = dup(1), err = dup(2);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    double best = Best([&] {
        std::string arg = name;
        char prog[] = "lexcomp";
        char* argv[] = {prog, arg.data(), nullptr};
        // ext4 writes a file's data out at once when a rename replaces
        // another; that is the file system's cost, not the compiler's.
        std::filesystem::remove(std::filesystem::path(name).replace_extension(".LXD"));
        *code = LexcompMain(2, argv);
    });
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    close(null);
    return best;
}

long PeakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

int status = 0;

void Against(const char* what, double compile, const char* base, double baseline, double target) {
    double ratio = compile / baseline;
    std::printf("  %s %.1f ms, %s %.1f ms: %.2f x (target %.0f: %s)\n", what, compile * 1e3, base,
                baseline * 1e3, ratio, target, ratio <= target ? "met" : "missed");
}

}  // namespace

int main() {
    char tmpl[] = "/tmp/lexbenchXXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    std::filesystem::path dir = tmpl;
    std::filesystem::current_path(dir);
    long peak_before = PeakKb();
    int code = -1;
    for (int lines : {3, 13}) {
        size_t bytes = WriteDefinition("BENCH.DEF", lines, "o");
        double copy = Best([] { Copy("BENCH.DEF"); });
        double compile = CompileTime("BENCH.DEF", &code);
        if (code != 0) status = 1;
        std::printf("%d questions, %d text lines each: %zu definition bytes, %ju database bytes\n",
                    MAX_QUESTIONS, lines, bytes, uintmax_t(std::filesystem::file_size("BENCH.LXD")));
        Against("compile", compile, "copy", copy, 2);
        std::printf("  peak memory %ld KB (%+ld KB since the start)\n", PeakKb(), PeakKb() - peak_before);
        if (lines == 3) {
            WriteDefinition("UTF8.DEF", lines, "\xC3\xB6");
            double utf8 = CompileTime("UTF8.DEF", &code);
            if (code != 0) status = 1;
            std::printf("  the same in UTF-8: compile %.1f ms (%.2f x the ASCII file)\n", utf8 * 1e3,
                        utf8 / compile);
        }
    }
    size_t with = WriteMacroDefinition("MACROS.DEF", true);
    WriteMacroDefinition("PLAIN.DEF", false);
    double macros = CompileTime("MACROS.DEF", &code);
    if (code != 0) status = 1;
    double plain = CompileTime("PLAIN.DEF", &code);
    if (code != 0) status = 1;
    std::printf("16000 macros over 500 questions: %zu definition bytes\n", with);
    Against("compile", macros, "without the macros", plain, 2);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    return status;
}
