// The keyboard: one key code per key, with a pushed-back key, a redirect
// routine and a background routine that runs while a wait goes on.
#pragma once
#include <cstdint>

#include "platform/pcdefs.h"   // the key codes K_*

using WNKEYFN = int16_t (*)();

int16_t WnKeyGet();                   // the next key code
void WnKeyUnGet(int16_t key);         // push one key back (0 pushes nothing)
int16_t WnKeyStat();                  // non-zero when a key is ready
void WnKeyFlush();                    // drop type-ahead, the pushed-back key and the redirect
void WnKeyMpx(WNKEYFN background);    // install the background routine (null removes)
void WnKeyRedirect(WNKEYFN redirect); // install the redirect routine (null removes)
int16_t WnKeyIsRedirected();          // 1 while a redirect routine is installed
