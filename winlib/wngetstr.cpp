// The line editor: edits a copy of the caller's string, padded to the field
// width, in reverse video; the caller's string changes only when the edit
// ends with a key other than Esc.
#include "winlib/wngetstr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "winlib/wngetc.h"
#include "winlib/wnhelp.h"
#include "winlib/wnmalloc.h"
#include "winlib/wnputs.h"
#include "winlib/wnvideo.h"

namespace {

void OverwriteCursor() {
    v_sctype(1, 12, 13);
}

void InsertCursor() {
    v_sctype(1, 10, 13);
}

// The characters that are typed into the field: ASCII's printable ones and
// code page 437's letters, accents and symbols from 0x80 on, so that answers
// in other languages can be typed. 0xFF, a blank on the PC's screen, and the
// control characters end the edit, as do keys with a scan code.
bool IsTyped(int16_t key) {
    return ascii_isprint(key) || (key >= 0x80 && key <= 0xFE);
}

}  // namespace

int16_t WnGetStr(WINDOW* w, int16_t row, int16_t col, char* string, int16_t width,
                 const char* topic, const char* exitset) {
    if (width < 1) return K_ESC;
    char* buf = static_cast<char*>(WnMalloc(uint16_t(width + 1)));
    if (!buf) return K_ESC;
    std::snprintf(buf, size_t(width) + 1, "%-*s", int(width), string);

    int16_t last = int16_t(width - 1);
    int16_t pos = int16_t(std::min<size_t>(std::strlen(string), size_t(last)));
    bool insert = false;
    OverwriteCursor();
    WnCursor(w, 1);

    int16_t key = 0, prev;
    for (;;) {
        WnPutsa(w, row, col, buf, 0x70);
        WnLocate(w, row, int16_t(col + pos));
        prev = key;
        key = WnKeyHelp(topic);
        WnLocate(w, row, int16_t(col + pos));

        // The low byte decides, so that a character of the set ends the
        // edit however it was typed; byte 0 is never in the set.
        if (exitset && (key & 0xFF) && std::strchr(exitset, key & 0xFF)) break;

        if (key == K_LEFT) {
            if (pos > 0) pos--;
        } else if (key == K_RIGHT) {
            if (pos < last) pos++;
        } else if (key == K_HOME) {
            pos = 0;
        } else if (key == K_END) {
            pos = last;
        } else if (key == K_TAB) {
            int16_t p = int16_t(pos / 8 * 8 + 8);
            if (p < width) pos = p;
        } else if (key == K_STAB) {
            int16_t p = int16_t(pos / 8 * 8 - 8);
            if (p >= 0) pos = p;
        } else if (key == K_BS) {
            if (pos > 0) buf[--pos] = ' ';
        } else if (key == K_DEL) {
            std::memmove(buf + pos, buf + pos + 1, size_t(last - pos));
            buf[last] = ' ';
        } else if (key == K_INS) {
            insert = !insert;
            if (insert) InsertCursor();
            else OverwriteCursor();
        } else if (key == K_CTRLEND) {
            insert = false;
            OverwriteCursor();
            if (prev == K_CTRLEND) pos = 0;
            std::memset(buf + pos, ' ', size_t(width - pos));
        } else if (IsTyped(key)) {
            if (insert) std::memmove(buf + pos + 1, buf + pos, size_t(last - pos));
            buf[pos] = char(key);
            if (pos < last) pos++;
        } else {
            break;
        }
    }

    WnPuts(w, row, col, buf);
    int16_t n = width;
    while (n > 0 && buf[n - 1] == ' ') n--;
    buf[n] = '\0';
    if (key != K_ESC) std::strcpy(string, buf);
    WnFree(buf);
    OverwriteCursor();
    return key;
}
