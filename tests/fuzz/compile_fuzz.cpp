// The definition compiler on any bytes: the whole run in-process on a
// scratch definition file, whose database is removed after each input.
// links: lxc
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "compiler/lxcdrive.h"

namespace {

char Dir[] = "/tmp/lexora-compile-fuzz-XXXXXX";

// A folder of its own for the whole run, entered only while an input runs,
// so the fuzzer's own relative paths keep their meaning. The reports go
// nowhere; the messages stay on standard error beside the fuzzer's own.
bool Setup() {
    if (!mkdtemp(Dir)) abort();
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = Setup();
    (void)ready;
    int back = open(".", O_RDONLY | O_DIRECTORY);
    if (back < 0 || chdir(Dir) != 0) abort();
    std::FILE* def = std::fopen("QUIZ.DEF", "wb");
    if (!def) abort();
    std::fwrite(data, 1, size, def);
    std::fclose(def);
    char prog[] = "lexcomp";
    char arg[] = "quiz";
    char* argv[] = {prog, arg, nullptr};
    LexcompMain(2, argv);
    unlink("QUIZ.LXD");
    if (fchdir(back) != 0) abort();
    close(back);
    return 0;
}
