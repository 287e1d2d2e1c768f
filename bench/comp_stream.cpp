// The host file layer's streams against the compiler that uses them: the
// 4670-question definition (13 lines a question, all the quiz shows) compiled, beside a
// plain copy of the same bytes along the compiler's own road (read in text
// mode line by line, written to a work file, read back in blocks, written
// out and renamed into place), once through the layer and once through the
// C library's FILE* without any text-mode care. Target: the layer's copy
// within 1.2 times the C library's; the compile within 2 times the copy
// through the layer made as durable as the database is (the output flushed
// to the disk, renamed into place, its folder flushed): the same I/O.
// argv[1] is the build directory (unused: the compiler runs in-process).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "compiler/lxc.h"
#include "platform/dos.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int RUNS = 9;
constexpr size_t BLOCK = 4096;   // bytes a block copy moves
constexpr size_t LINE = 256;     // bytes a line read takes at most

// The definition, built in memory and written once.
void MakeDefinition(const char* name) {
    std::string d = "N=\nStream benchmark\nF=\nSCORES.TXT\nM=\nASK\nAnswer this:\n\n";
    char line[160];
    for (int q = 0; q < MAX_QUESTIONS; q++) {
        if (q % 500 == 0) d += "W=\n" + std::to_string(1 + q / 500) + "\n";
        d += "Q=\nASK\n";
        for (int l = 1; l < 13; l++) {
            std::snprintf(line, sizeof line, "\tLine %d of question %d, with   some   words to copy.\n", l, q);
            d += line;
        }
        std::snprintf(line, sizeof line, "A=\n  Answer   number %d\nYes\n\n", q);
        d += line;
    }
    std::FILE* f = std::fopen(name, "wb");
    std::fwrite(d.data(), 1, d.size(), f);
    std::fclose(f);
}

void CopyThroughLayer(bool durable = false) {
    DOSFILE* in = dos_fopen("STREAM.DEF", "r");
    DOSFILE* work = dos_fopen("STREAM.$$$", "wb");
    char line[LINE];
    while (dos_fgets(line, sizeof line, in)) dos_fwrite(line, 1, std::strlen(line), work);
    dos_fclose(work);
    dos_fclose(in);
    work = dos_fopen("STREAM.$$$", "rb");
    DOSFILE* out = dos_fopen("STREAM.LX$", "wb");
    char block[BLOCK];
    for (size_t n; (n = dos_fread(block, 1, sizeof block, work)) > 0;) dos_fwrite(block, 1, n, out);
    if (durable) dos_fsync(out);
    dos_fclose(out);
    dos_fclose(work);
    dos_rename("STREAM.LX$", "STREAM.LXD");
    if (durable) dos_fsyncdir("STREAM.LXD");
    dos_remove("STREAM.$$$");
}

// The same buffer size as the layer's, so the two differ in their code only.
std::FILE* Open(const char* name, const char* mode) {
    std::FILE* f = std::fopen(name, mode);
    if (f) std::setvbuf(f, nullptr, _IOFBF, 16384);
    return f;
}

void CopyThroughStdio() {
    std::FILE* in = Open("STREAM.DEF", "r");
    std::FILE* work = Open("STREAM.$$$", "wb");
    char line[LINE];
    while (std::fgets(line, sizeof line, in)) std::fwrite(line, 1, std::strlen(line), work);
    std::fclose(work);
    std::fclose(in);
    work = Open("STREAM.$$$", "rb");
    std::FILE* out = Open("STREAM.LX$", "wb");
    char block[BLOCK];
    for (size_t n; (n = std::fread(block, 1, sizeof block, work)) > 0;) std::fwrite(block, 1, n, out);
    std::fclose(out);
    std::fclose(work);
    std::rename("STREAM.LX$", "STREAM.LXD");
    std::remove("STREAM.$$$");
}

int Compile() {
    char prog[] = "lexcomp", arg[] = "STREAM";
    char* argv[] = {prog, arg, nullptr};
    return LexcompMain(2, argv);
}

// The best of RUNS, each after the previous output is removed (a rename
// over an existing file makes ext4 write the data out at once).
template <typename F>
double Best(F run) {
    double best = 1e9;
    for (int i = 0; i < RUNS; i++) {
        std::filesystem::remove("STREAM.LXD");
        auto t = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t).count());
    }
    return best;
}

}  // namespace

int main() {
    char tmpl[] = "/tmp/lexstreamXXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    std::filesystem::current_path(tmpl);
    MakeDefinition("STREAM.DEF");

    double layer = Best([] { CopyThroughLayer(); });
    double durable = Best([] { CopyThroughLayer(true); });
    double stdio = Best(CopyThroughStdio);
    // The report and any message go to /dev/null, so the terminal costs nothing.
    std::fflush(stdout);
    int saved_out = dup(1), saved_err = dup(2);
    std::FILE* null = std::fopen("/dev/null", "w");
    dup2(fileno(null), 1);
    dup2(fileno(null), 2);
    int code = 0;
    double compile = Best([&] { code |= Compile(); });
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(saved_out, 1);
    dup2(saved_err, 2);
    close(saved_out);
    close(saved_err);
    std::fclose(null);

    std::printf("%d questions, %ju definition bytes\n", MAX_QUESTIONS,
                uintmax_t(std::filesystem::file_size("STREAM.DEF")));
    std::printf("  copy through the file layer %.1f ms, through the C library %.1f ms: %.2f x (target 1.2: %s)\n",
                layer * 1e3, stdio * 1e3, layer / stdio, layer / stdio <= 1.2 ? "met" : "missed");
    std::printf("  compile %.1f ms, the copy made durable %.1f ms: %.2f x (target 2: %s)\n", compile * 1e3,
                durable * 1e3, compile / durable, compile / durable <= 2.0 ? "met" : "missed");
    std::filesystem::current_path("/");
    std::filesystem::remove_all(tmpl);
    return code;
}
