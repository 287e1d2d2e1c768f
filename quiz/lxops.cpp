// The opening screen with its shimmering block letters, and the program
// title with its version.
#include <cstdio>
#include <iterator>
#include <string>

#include "platform/pcdefs.h"
#include "quiz/lxops.h"
#include "winlib/winlib.h"

namespace {

char title[40];                 // "Lexora  V3.1  Penbrook" once GetProgName has run
bool title_made = false;
WINDOW* opening = nullptr;      // the opening window while it is shown
constexpr int16_t FRAME_COLS = 54;
constexpr int16_t L = (SCREEN_COLS - 2 - FRAME_COLS) / 2;   // the frame centred inside the window

// "LEX" in block letters, line 9g + k being line k of glyph g. Lines 8 and
// 17 separate the glyphs in the numbering and are never drawn. The animation
// shades the letters in place.
std::string glyphs[] = {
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
const int16_t glyph_col[] = {L + 4, L + 22, L + 37};

// Each glyph line is visited in this scattered order, one per call.
const uint8_t visit[] = {15, 5, 23, 2, 11, 25, 16, 24, 12, 19, 21, 3,
                           18, 0, 20, 14, 7, 13, 9, 6, 1, 10, 22, 4};
int visit_pos = 12;

const uint8_t shades[] = {0xB0, 0xB1, 0xB2, 0xB0, 0xDB};
int shade_pos = 2;

// The background routine while the opening screen waits: shades one glyph
// line and draws it. Non-zero, so the wait goes on. It says no wake-up hint:
// a routine just installed runs on every tick, as the letters change.
int16_t OpeningAnimate() {
    int line = visit[visit_pos];
    visit_pos = (visit_pos + 1) % int(std::size(visit));
    char shade = char(shades[shade_pos]);
    shade_pos = (shade_pos + 1) % int(std::size(shades));
    for (char& c : glyphs[line])
        if (c != ' ') c = shade;
    return WnPuts(opening, int16_t(4 + line % 9), glyph_col[line / 9], glyphs[line].c_str());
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

    // Rows 2 to 13: the top, the sides and the bottom.
    const std::string top(FRAME_COLS, char(0xDC)), bottom(FRAME_COLS, char(0xDF));
    const std::string side = char(0xDB) + std::string(FRAME_COLS - 2, ' ') + char(0xDB);
    int16_t row = 2;
    WnPuts(opening, row++, L, top.c_str());
    while (row < 13) WnPuts(opening, row++, L, side.c_str());
    WnPuts(opening, row, L, bottom.c_str());

    WnCputs(opening, 15, GetProgName());
    WnCputsa(opening, 21, " Press Any Key To Continue ", 0x70);
    int16_t key = WnKeyHelp(nullptr);

    WnKeyMpx(nullptr);
    WnClose(opening);
    opening = nullptr;
    return key != K_ESC;
}
