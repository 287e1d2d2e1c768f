// The keyboard: one key code per key, extended keys as 256 + scan code,
// with a pushed-back key, a redirect routine and a background routine.
#include "winlib/wngetc.h"

#include "platform/pc.h"
#include "winlib/wnvideo.h"

namespace {

int16_t pushed_key = 0;          // 0: none
WNKEYFN redirect_fn = nullptr;
WNKEYFN background_fn = nullptr;

}  // namespace

// While it waits, the background routine runs between keyboard tests; each
// test waits about a tick, so the wait sleeps rather than spins. The cursor
// of page 0 is kept for the routine.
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
    while (background_fn) {
        if (WnKeyStat()) break;
        int16_t row, col;
        v_rcpos(0, &row, &col);
        int16_t go_on = background_fn();
        v_locate(0, row, col);
        if (!go_on) return 0;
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
    if (pushed_key || redirect_fn) return 1;
    return static_cast<int16_t>(dos_kbhit() != 0);
}

void WnKeyFlush() {
    pushed_key = 0;
    redirect_fn = nullptr;
    while (WnKeyStat()) WnKeyGet();
}

void WnKeyMpx(WNKEYFN background) {
    background_fn = background;
}

void WnKeyRedirect(WNKEYFN redirect) {
    redirect_fn = redirect;
}

int16_t WnKeyIsRedirected() {
    return redirect_fn ? 1 : 0;
}
