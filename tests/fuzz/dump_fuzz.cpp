// The dump's round trip on any definition: whatever compiles is dumped, in
// UTF-8 and in code page 437, and each dump must compile to the same
// database byte for byte. Only the no-break space may keep a database from
// UTF-8, and only text that reads as UTF-8 from code page 437; one of the
// two always works, unless the definition holds a NUL byte: the compiler
// ends a line there, keeping the blanks before it, which no line of a
// definition without one gives.
// links: lxc
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "compiler/lxcdrive.h"
#include "compiler/lxcdump.h"

namespace {

char Dir[] = "/tmp/lexora-dump-fuzz-XXXXXX";

// A folder of its own for the whole run; the reports go nowhere, the
// messages stay on standard error beside the fuzzer's own.
bool Setup() {
    if (!mkdtemp(Dir)) abort();
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
    return true;
}

void WriteFile(const char* name, const std::string& bytes) {
    std::FILE* f = std::fopen(name, "wb");
    if (!f) abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string ReadFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Compiles QUIZ.DEF; the database, or false.
bool Compile(const std::string& text, std::string* db) {
    WriteFile("QUIZ.DEF", text);
    unlink("QUIZ.LXD");
    char prog[] = "lexcomp";
    char arg[] = "quiz";
    char* argv[] = {prog, arg, nullptr};
    if (LexcompMain(2, argv) != 0) return false;
    *db = ReadFile("QUIZ.LXD");
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = Setup();
    (void)ready;
    int back = open(".", O_RDONLY | O_DIRECTORY);
    if (back < 0 || chdir(Dir) != 0) abort();
    std::string original;
    if (Compile(std::string(reinterpret_cast<const char*>(data), size), &original)) {
        WriteFile("ORIG.LXD", original);
        const bool nul = std::memchr(data, 0, size) != nullptr;
        int dumped = 0;
        for (bool cp437 : {false, true}) {
            DUMPED d;
            if (!DumpDatabase("ORIG.LXD", cp437, d)) {
                if (!nul && d.why.find(cp437 ? "reads as UTF-8" : "0xFF") == std::string::npos) abort();
                continue;
            }
            dumped++;
            std::string back_again;
            if (!Compile(d.text, &back_again) || back_again != original) abort();
        }
        if (dumped == 0 && !nul) abort();
    }
    unlink("QUIZ.LXD");
    unlink("ORIG.LXD");
    if (fchdir(back) != 0) abort();
    close(back);
    return 0;
}
