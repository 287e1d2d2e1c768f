// The key decoder on arbitrary bytes: no crash, no read outside its buffer,
// every key it gives a PC key code, and after the last pause nothing waits
// on the clock.
// links: lexplatform
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/term.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TermKeyMap map = [] {
        // Keys of descriptions that depart from ECMA-48 (the Linux console's
        // Esc Tab, vt52's Esc ? t, Mach's Esc [ 9), Esc O with a parameter,
        // rxvt's '$', one control byte, and a key the PC has not.
        TermKeyMap m;
        term_load_keys(&m, {{"kcbt", "\033\t"}, {"kf5", "\033?t"}, {"kdch1", "\033[9"},
                            {"kf13", "\033O2P"}, {"kf21", "\033[23$"}, {"kdch1", "\x7f"},
                            {"kf40", "\033[1;6S"}});
        return m;
    }();
    // The first byte picks the locale: UTF-8, or one byte per character.
    map.utf8 = size == 0 || (data[0] & 1) == 0;
    for (int i = 0; i < 128; i++) map.high[i] = uint8_t(0x80 + i);
    KeyDecoder d(&map, 25);
    int16_t out[KeyDecoder::kMaxKeys];
    auto check = [](int n, const int16_t* keys) {
        if (n < 0 || n > KeyDecoder::kMaxKeys) std::abort();
        for (int i = 0; i < n; i++)
            if (keys[i] <= 0 || keys[i] > 511) std::abort();
    };
    for (size_t i = 0; i < size; i++) {
        // A byte 0xFE stands for a pause long enough to give up what is held.
        if (data[i] == 0xFE)
            check(d.Expire(out), out);
        else
            check(d.Feed(data[i], out), out);
    }
    check(d.Expire(out), out);
    if (d.PendingWait() != -1) std::abort();
    return 0;
}
