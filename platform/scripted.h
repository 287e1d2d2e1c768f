// The scripted front: a key script and a virtual clock in place of a person
// and a terminal, and snapshots of video memory, for tests.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/pcdefs.h"

// A script is consumed in order while the program asks for keys.
//   Key(code)   one key code (1..255, or 256 + scan code; 0 is not a key)
//   Text(s)     each byte of s as a key (code page 437 bytes)
//   Wait(ms)    virtual time passes while the program polls; the steps after
//               it come only once ms have gone by. A blocking read skips the
//               whole wait at once.
//   Check(fn)   runs fn when the program next asks for a key, before the
//               steps after it; fn may take snapshots and use EXPECT_*.
class Script {
public:
    Script& Key(int code);
    Script& Keys(std::initializer_list<int> codes);
    Script& Text(const std::string& bytes);
    Script& Wait(int ms);
    Script& Check(std::function<void()> fn);

    struct Step {
        enum Kind { KEY, WAIT, CHECK } kind;
        int value;
        std::function<void()> fn;
    };
    std::vector<Step> steps;
};

// Thrown when the program waits for a key and the script has none left. The
// message holds the screen as it was.
struct ScriptExhausted {
    std::string screen;
};

struct ScriptClock {
    int32_t calendar = 623'000'000;   // the calendar time at the start
    uint32_t day_ms = 12 * 3600'000;  // the time of day at the start
};

// Installs a fresh PC (pc_reset) with the scripted front in mode 3, or mode 7
// when mono is set.
void pc_start_script(Script script, ScriptClock clock = {}, bool mono = false);

// Runs body on the scripted PC and returns the status of pc_exit, or -1 when
// body returned without ending the program. ScriptExhausted passes through.
int pc_run_scripted(const std::function<void()>& body);

// A picture of one video page.
struct Snapshot {
    std::string text[SCREEN_ROWS];            // each row as UTF-8, the code page 437 glyphs
    uint8_t chars[SCREEN_ROWS][SCREEN_COLS];  // raw character bytes
    uint8_t attrs[SCREEN_ROWS][SCREEN_COLS];
    int cursor_row, cursor_col; // BIOS cursor of the page
    bool cursor_visible;        // on the screen
    uint8_t shape_start, shape_end;
    // The text of row r from column c, n cells long (UTF-8).
    std::string At(int r, int c, int n) const;
    // All rows joined with newlines, for failure messages.
    std::string Dump() const;
};
Snapshot pc_snapshot(int page = 0);

// Virtual time now, for tests of the clock.
uint32_t pc_script_millis();
