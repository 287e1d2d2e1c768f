// The keyboard: one key code per key, with a pushed-back key, a redirect
// routine and a background routine that runs while a wait goes on.
#pragma once
#include <cstdint>

// Key codes: 1..255 characters, 256 + scan code for extended keys, 0 when the
// background routine ended the wait.
enum : int16_t {
    K_BS = 8, K_TAB = 9, K_ENTER = 13, K_ESC = 27,
    K_STAB = 0x10F, K_F1 = 0x13B, K_F2 = 0x13C, K_F10 = 0x144,
    K_HOME = 0x147, K_UP = 0x148, K_PGUP = 0x149, K_LEFT = 0x14B, K_RIGHT = 0x14D,
    K_END = 0x14F, K_DOWN = 0x150, K_PGDN = 0x151, K_INS = 0x152, K_DEL = 0x153,
    K_CTRLEND = 0x175,
};

using WNKEYFN = int16_t (*)();

int16_t WnKeyGet();                   // the next key code
void WnKeyUnGet(int16_t key);         // push one key back (0 pushes nothing)
int16_t WnKeyStat();                  // non-zero when a key is ready
void WnKeyFlush();                    // drop type-ahead, the pushed-back key and the redirect
void WnKeyMpx(WNKEYFN background);    // install the background routine (null removes)
void WnKeyRedirect(WNKEYFN redirect); // install the redirect routine (null removes)
int16_t WnKeyIsRedirected();          // 1 while a redirect routine is installed
