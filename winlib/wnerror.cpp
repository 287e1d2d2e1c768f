// The error box: a centred, double-bordered "Problem" window with the
// message lines and a prompt, closed by any key. It allocates nothing, so it
// can report an exhausted heap.
#include "winlib/wnerror.h"

#include <cstdint>
#include <cstring>

#include "platform/pc.h"
#include "winlib/wngetc.h"
#include "winlib/wnopen.h"
#include "winlib/wnputs.h"
#include "winlib/wnvideo.h"

namespace {

WINDOW box;
uint8_t box_save[4000];   // the whole screen, the most the box can cover
uint8_t busy = 0;
const char* const prompt = " Press any key to continue ";

// What fits the 80 x 25 screen: longer messages are cut to this.
constexpr int kMaxLines = 20;
constexpr int kMaxWidth = 75;
constexpr uint32_t kPauseTicks = 55;

int Length(const char* s) {
    size_t n = std::strlen(s);
    return n > 0x7FFF ? 0x7FFF : static_cast<int>(n);
}

// About three seconds on the BIOS clock, which returns to 0 at midnight.
void Pause() {
    uint32_t start = bios_ticks();
    uint32_t target = start + kPauseTicks;
    if (target >= TICKS_PER_DAY) {
        target -= TICKS_PER_DAY;
        while (bios_ticks() >= start) pc_idle();
    }
    while (bios_ticks() < target) pc_idle();
}

}  // namespace

void WnError(const char* const* lines) {
    if (busy) return;
    busy = 1;
    int n = 0;
    int m = Length(prompt);
    while (n < kMaxLines && lines[n]) {
        int len = Length(lines[n]);
        if (len > m) m = len;
        n++;
    }
    if (m > kMaxWidth) m = kMaxWidth;
    int16_t w = static_cast<int16_t>(m + 2), h = static_cast<int16_t>(n + 2);

    int16_t row, col;
    v_rcpos(0, &row, &col);
    const uint8_t* boxset = WnGetBoxset(0);
    WnBoxset(WnBoxDouble);
    WnSopen(&box, box_save, 0, static_cast<int16_t>((25 - h) / 2),
            static_cast<int16_t>((80 - w) / 2), w, h, 15, 15);
    WnTitle(&box, "Problem");
    WnCursor(&box, 0);
    for (int i = 0; i < n; i++) WnCputs(&box, static_cast<int16_t>(i), lines[i]);
    WnCputsa(&box, static_cast<int16_t>(h - 1), prompt, 112);

    // Redirected keys are meant for the program, so the box does not take one.
    if (WnKeyIsRedirected())
        Pause();
    else
        WnKeyGet();

    WnSclose(&box);
    v_locate(0, row, col);
    WnBoxset(boxset);
    busy = 0;
}
