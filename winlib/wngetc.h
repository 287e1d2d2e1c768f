// The keyboard: one key code per key, with a pushed-back key, a redirect
// routine and a background routine that runs while a wait goes on.
#pragma once
#include <cstdint>

#include "platform/pcdefs.h"   // the key codes K_*

using WNKEYFN = int16_t (*)();

int16_t WnKeyGet();                   // the next key code
void WnKeyUnGet(int16_t key);         // push one key back (0 pushes nothing)
int16_t WnKeyStat();                  // non-zero when a key is ready (waits up to a tick)
int16_t WnKeyWait(int32_t ms);        // the same, waiting up to ms (negative: for ever)
void WnKeyFlush();                    // drop type-ahead, the pushed-back key and the redirect
void WnKeyMpx(WNKEYFN background);    // install the background routine (null removes)
// Said by the background routine as it runs: when it next has work, so that
// an idle wait sleeps until then. A newly installed routine runs every tick.
enum : int16_t {
    WN_WAKE_TICK,     // every tick (an animation)
    WN_WAKE_SECOND,   // when the calendar second changes (a clock)
    WN_WAKE_KEY,      // only once a key has come: nothing it shows can change
};
void WnKeyMpxWake(int16_t when);
void WnKeyRedirect(WNKEYFN redirect); // install the redirect routine (null removes)
int16_t WnKeyIsRedirected();          // 1 while a redirect routine is installed
