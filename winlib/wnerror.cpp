// The error box: a centred, double-bordered "Problem" window with the
// message lines and a prompt, closed by any key. It allocates nothing, so it
// can report an exhausted heap.
#include "winlib/wnerror.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/pc.h"
#include "winlib/wngetc.h"
#include "winlib/wnwindow.h"
#include "winlib/wnputs.h"
#include "winlib/wnvideo.h"

namespace {

WINDOW Box;
uint8_t BoxSave[SCREEN_ROWS * SCREEN_COLS * 2];   // the whole screen, the most the box can cover
bool Busy = false;   // a box is showing
const char* const Prompt = " Press any key to continue ";

// What fits the 80 x 25 screen: longer messages are cut to this.
constexpr int MAX_LINES = 20;
constexpr int MAX_WIDTH = 75;
constexpr uint32_t PAUSE_TICKS = 55;

int Length(const char* s) {
    return int(std::min<size_t>(std::strlen(s), 0x7FFF));
}

// About three seconds on the BIOS clock, which returns to 0 at midnight.
void Pause() {
    uint32_t start = bios_ticks();
    uint32_t target = start + PAUSE_TICKS;
    if (target >= TICKS_PER_DAY) {
        target -= TICKS_PER_DAY;
        while (bios_ticks() >= start) pc_idle();
    }
    while (bios_ticks() < target) pc_idle();
}

}  // namespace

void WnError(const char* const* lines) {
    if (Busy) return;
    Busy = true;
    int n = 0;
    int m = Length(Prompt);
    for (; n < MAX_LINES && lines[n]; n++) m = std::max(m, Length(lines[n]));
    m = std::min(m, MAX_WIDTH);
    int16_t w = int16_t(m + 2), h = int16_t(n + 2);

    int16_t row, col;
    v_rcpos(0, &row, &col);
    const uint8_t* boxset = WnGetBoxset(0);
    WnBoxset(WnBoxDouble);
    WnSopen(&Box, BoxSave, 0, int16_t((SCREEN_ROWS - h) / 2),
            int16_t((SCREEN_COLS - w) / 2), w, h, 15, 15);
    WnTitle(&Box, "Problem");
    for (int i = 0; i < n; i++) WnCputs(&Box, int16_t(i), lines[i]);
    WnCputsa(&Box, int16_t(h - 1), Prompt, 112);

    // Redirected keys are meant for the program, so the box does not take one.
    if (WnKeyIsRedirected())
        Pause();
    else
        WnKeyGet();

    WnSclose(&Box);
    v_locate(0, row, col);
    WnBoxset(boxset);
    Busy = false;
}
