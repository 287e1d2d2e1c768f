// The help file reader on arbitrary files: loading the index, then every
// topic opened and paged through (PgDn, End, PgUp, Home), the index opened
// from it and a topic chosen there, on the scripted PC. No crash, no read
// outside a buffer, and a loaded index always names its topics.
// links: winlib
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/scripted.h"
#include "winlib/winlib.h"

namespace {

// The file goes to a folder of its own, which is the only PATH entry; the
// runner's current directory stays as it is (it may hold corpus paths).
char Dir[] = "/tmp/lexora-help-fuzz-XXXXXX";
char File[sizeof Dir + 16];

const char* HelpPath() {
    if (!File[0]) {
        if (!mkdtemp(Dir)) std::abort();
        std::snprintf(File, sizeof File, "%s/FUZZHELP.HLP", Dir);
        setenv("PATH", Dir, 1);
        std::atexit([] {
            std::remove(File);
            rmdir(Dir);
        });
    }
    return File;
}

// Keys for one topic: page through it, open the index, move, read a topic
// from it, and close all three windows. Whatever window or box is showing
// takes them, so the script is safe whatever the file holds.
Script Paging(int16_t topics) {
    Script s;
    for (int16_t i = 0; i < topics; i++) {
        s.Keys({K_PGDN, K_PGDN, K_END, K_PGUP, K_DOWN, K_HOME, K_END, K_UP});
        s.Keys({K_F1, K_RIGHT, K_DOWN, K_PGDN, 'a', K_END, K_ENTER, K_END, K_PGUP, K_ESC, K_ESC,
                K_ESC});
    }
    // Spare Esc keys, so that every window closes before the script ends.
    for (int16_t i = 0; i < 3 * topics + 4; i++) s.Key(K_ESC);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(HelpPath(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);

    // Loading shows at most a box or two (damaged, no memory), each closed by
    // a key; then the topics, at most 16 of them, so one run stays short.
    pc_start_script(Script().Key(K_ESC).Key(K_ESC));
    int16_t loaded = 0;
    try {
        pc_run_scripted([&] { loaded = WnHelpInit("FUZZHELP", 17); });
    } catch (const ScriptExhausted&) {
    }
    if (!loaded) return 0;
    if (!HelpIndexBlock || HelpCount < 0) std::abort();
    int16_t topics = HelpCount < 16 ? HelpCount : int16_t(16);
    pc_start_script(Paging(topics));
    try {
        pc_run_scripted([&] {
            for (int16_t i = 0; i < topics; i++) {
                HELPTOPIC t = helpformat::DecodeTopic(HelpTopics[i]);
                if (t.Lines < 1) std::abort();
                WnHelp(t.Name);
            }
        });
    } catch (const ScriptExhausted&) {
    }
    return 0;
}
