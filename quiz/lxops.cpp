// The opening screen with its shimmering block letters, and the program
// title with its version.
#include <cstdio>
#include <cstring>

#include "platform/pcdefs.h"
#include "quiz/lxops.h"
#include "winlib/winlib.h"

namespace {

char title[40];                 // "Lexora  V3.1  Penbrook" once GetProgName has run
bool title_made = false;
WINDOW* opening = nullptr;      // the opening window while it is shown
constexpr int16_t L = (SCREEN_COLS - (54 + 1)) / 2;   // left column of the frame

// "LEX" in block letters, line 9g + k being line k of glyph g. Lines 8 and
// 17 separate the glyphs in the numbering and are never drawn. The animation
// shades the letters in place.
char glyphs[26][16] = {
    "####",
    "####",
    "####",
    "####",
    "####",
    "####",
    "############",
    "############",
    "",
    "############",
    "############",
    "####",
    "#########",
    "#########",
    "####",
    "############",
    "############",
    "",
    "####       ####",
    " ####     #### ",
    "  ####   ####  ",
    "    #######    ",
    "    #######    ",
    "  ####   ####  ",
    " ####     #### ",
    "####       ####",
};
const int16_t glyph_col[3] = {L + 4, L + 22, L + 37};

// Each glyph line is visited in this scattered order, one per call.
const uint8_t visit[24] = {15, 5, 23, 2, 11, 25, 16, 24, 12, 19, 21, 3,
                           18, 0, 20, 14, 7, 13, 9, 6, 1, 10, 22, 4};
int visit_pos = 12;

const uint8_t shades[5] = {0xB0, 0xB1, 0xB2, 0xB0, 0xDB};
int shade_pos = 2;

// The background routine while the opening screen waits: shades one glyph
// line and draws it. Non-zero, so the wait goes on.
int16_t OpeningAnimate() {
    WnKeyMpxWake(WN_WAKE_TICK);   // wake-up hint: the letters change on every tick
    int line = visit[visit_pos];
    visit_pos = (visit_pos + 1) % 24;
    char shade = char(shades[shade_pos]);
    shade_pos = (shade_pos + 1) % 5;
    for (char* p = glyphs[line]; *p; p++)
        if (*p != ' ') *p = shade;
    if (!opening) return 1;
    return WnPuts(opening, int16_t(4 + line % 9), glyph_col[line / 9], glyphs[line]);
}

}  // namespace

uint16_t GetVersionNumber() {
    return 31;
}

char* GetProgName() {
    if (!title_made) {
        uint16_t v = GetVersionNumber();
        std::snprintf(title, sizeof title, "Lexora  V%u.%u  Penbrook", unsigned(v / 10),
                      unsigned(v % 10));
        title_made = true;
    }
    return title;
}

int16_t OpeningScreen() {
    opening = WnOpen(0, 0, 0, SCREEN_COLS - 2, SCREEN_ROWS - 2, 7, 7);
    if (!opening) return 0;
    WnKeyMpx(OpeningAnimate);

    char frame[55];
    std::memset(frame, 0xDC, 54);
    frame[54] = 0;
    WnPuts(opening, 2, L, frame);
    std::memset(frame + 1, ' ', 52);
    frame[0] = frame[53] = char(0xDB);
    for (int16_t row = 3; row <= 12; row++) WnPuts(opening, row, L, frame);
    std::memset(frame, 0xDF, 54);
    WnPuts(opening, 13, L, frame);

    WnCputs(opening, 15, GetProgName());
    WnCputsa(opening, 21, " Press Any Key To Continue ", 0x70);
    int16_t key = WnKeyHelp(nullptr);

    WnKeyMpx(nullptr);
    WnClose(opening);
    opening = nullptr;
    return key != K_ESC;
}
