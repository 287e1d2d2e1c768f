// The keyboard: one key code per key, extended keys as 256 + scan code,
// with a pushed-back key, a redirect routine and a background routine.
#include "winlib/wngetc.h"

#include <algorithm>

#include "platform/pc.h"
#include "winlib/wnvideo.h"

namespace {

int16_t pushed_key = 0;          // 0: none
WNKEYFN redirect_fn = nullptr;
WNKEYFN background_fn = nullptr;
int16_t wake = WN_WAKE_TICK;     // when the routine next has work
int32_t run_second;              // the calendar second of its last run

constexpr int32_t kTickMs = 55;
// Runs owed after a long sleep (the process stopped, the machine suspended)
// are cut to about two seconds' worth.
constexpr uint32_t kMaxRunsOwed = 37;

// How long the wait may sleep before the routine has work again.
int32_t SleepMs(bool first) {
    if (first || wake == WN_WAKE_TICK) return kTickMs;
    if (wake == WN_WAKE_KEY) return -1;
    return pc_time() != run_second ? 0 : pc_ms_to_next_second();
}

// Runs the routine as often as the ticks since `since` would have (once at
// least), keeping page 0's cursor for it. False when it ended the wait.
bool RunBackground(uint32_t since) {
    uint32_t owed = (bios_ticks() + TICKS_PER_DAY - since) % TICKS_PER_DAY;
    owed = std::clamp<uint32_t>(owed, 1, kMaxRunsOwed);
    for (uint32_t i = 0; i < owed && background_fn; i++) {
        int16_t row, col;
        v_rcpos(0, &row, &col);
        run_second = pc_time();
        int16_t go_on = background_fn();
        v_locate(0, row, col);
        if (!go_on) return false;
    }
    return true;
}

}  // namespace

// While it waits, the background routine runs between keyboard tests: after
// a tick first, then when the routine said it next has work; the wait sleeps
// in between, and a run after a long sleep counts every tick that passed.
// The cursor of page 0 is kept for the routine.
int16_t WnKeyGet() {
    if (pushed_key) {
        int16_t key = pushed_key;
        pushed_key = 0;
        return key;
    }
    if (redirect_fn) {
        int16_t key = redirect_fn();
        if (key >= 0) return key;
        redirect_fn = nullptr;
    }
    for (bool first = true; background_fn; first = false) {
        uint32_t since = bios_ticks();
        if (WnKeyWait(SleepMs(first))) break;
        if (!RunBackground(since)) return 0;
    }
    // DOS is read even when a key came from a hook installed during the wait;
    // that key is seen by the next call.
    int ch = dos_getch();
    if (ch) return static_cast<int16_t>(ch);
    return static_cast<int16_t>(256 + dos_getch());
}

void WnKeyUnGet(int16_t key) {
    pushed_key = key;
}

int16_t WnKeyStat() {
    return WnKeyWait(kTickMs);
}

int16_t WnKeyWait(int32_t ms) {
    if (pushed_key || redirect_fn) return 1;
    return static_cast<int16_t>(dos_kbwait(ms) != 0);
}

// The pushed-back key is among the keys read and dropped.
void WnKeyFlush() {
    redirect_fn = nullptr;
    while (WnKeyStat()) WnKeyGet();
}

void WnKeyMpx(WNKEYFN background) {
    background_fn = background;
    wake = WN_WAKE_TICK;
}

void WnKeyMpxWake(int16_t when) {
    wake = when;
}

void WnKeyRedirect(WNKEYFN redirect) {
    redirect_fn = redirect;
}

int16_t WnKeyIsRedirected() {
    return redirect_fn ? 1 : 0;
}
