// Text into windows at interior positions: strings as one block copy each,
// cut at the right edge and never wrapped; single cells through the BIOS.
#include "winlib/wnputs.h"

#include <algorithm>
#include <cstring>

#include "winlib/wncrt.h"
#include "winlib/wnvideo.h"

namespace {

constexpr int MAX_RUN = SCREEN_COLS;   // a string writes at most one screen row

int Length(const char* s) {
    return int(std::min<size_t>(std::strlen(s), 0x7FFF));
}

int16_t ScreenRow(const WINDOW* w, int row) {
    return int16_t(w->Row + w->Border + row);
}
int16_t ScreenCol(const WINDOW* w, int col) {
    return int16_t(w->Col + w->Border + col);
}

}  // namespace

// The window cursor ends at (row, characters written): it follows the text
// only when the text starts in column 0.
int16_t WnPuts(WINDOW* w, int16_t row, int16_t col, const char* s) {
    int n = std::max(0, std::min({Length(s), MAX_RUN, w->Width - col}));
    if (n) {
        uint8_t cells[MAX_RUN][2];
        for (int i = 0; i < n; i++) {
            cells[i][0] = uint8_t(s[i]);
            cells[i][1] = uint8_t(w->Atrib);
        }
        PopCRT(w->Page, ScreenRow(w, row), ScreenCol(w, col), ScreenRow(w, row),
               int16_t(n), WnSbit, cells[0]);
    }
    WnLocate(w, row, int16_t(n));
    return 1;
}

int16_t WnPutsa(WINDOW* w, int16_t row, int16_t col, const char* s, int16_t attrib) {
    w_atrib(&attrib);
    int16_t kept = w->Atrib;
    w->Atrib = attrib;
    WnPuts(w, row, col, s);
    w->Atrib = kept;
    return 1;
}

int16_t WnCputs(WINDOW* w, int16_t row, const char* s) {
    int n = Length(s);
    int16_t col = int16_t(std::max(0, (w->Width - n) / 2));
    return WnPuts(w, row, col, s);
}

int16_t WnCputsa(WINDOW* w, int16_t row, const char* s, int16_t attrib) {
    w_atrib(&attrib);
    int16_t kept = w->Atrib;
    w->Atrib = attrib;
    WnCputs(w, row, s);
    w->Atrib = kept;
    return 1;
}

int16_t WnPutf(WINDOW* w, int16_t row, int16_t col, const char* s, int16_t width) {
    return WnPutfa(w, row, col, s, width, w->Atrib);
}

// A string longer than the field starts left of it and gets no padding.
int16_t WnPutfa(WINDOW* w, int16_t row, int16_t col, const char* s, int16_t width,
                int16_t attrib) {
    int len = Length(s);
    int left = (width - len) / 2;
    int right = width - left - len;
    w_putmc(w->Page, ' ', w->Atrib, ScreenRow(w, row), ScreenCol(w, col),
            int16_t(left));
    WnPutsa(w, row, int16_t(col + left), s, attrib);
    w_putmc(w->Page, ' ', w->Atrib, ScreenRow(w, row), ScreenCol(w, col + left + len),
            int16_t(right));
    WnCursor(w, w->Cursor);
    return 1;
}

void WnPutca(WINDOW* w, int16_t cell, int16_t row, int16_t col) {
    v_putca(w->Page, cell, ScreenRow(w, row), ScreenCol(w, col));
    WnCursor(w, w->Cursor);
}

void WnPutChar(WINDOW* w, int16_t row, int16_t col, int16_t ch) {
    WnPutChara(w, row, col, ch, w->Atrib);
}

void WnPutChara(WINDOW* w, int16_t row, int16_t col, int16_t ch, int16_t attrib) {
    int16_t cell = int16_t((ch & 0xFF) | ((attrib & 0xFF) << 8));
    WnPutca(w, cell, row, col);
}

void WnColor(WINDOW* w, int16_t atrib, int16_t batrib) {
    w_atrib(&atrib);
    w_atrib(&batrib);
    w->Atrib = atrib;
    w->BAtrib = batrib;
}

void WnNatrib(WINDOW* w, int16_t attrib) {
    w_atrib(&attrib);
    // The copy takes at most a screen row of cells, so only those are recoloured.
    int cells = std::min(w->Width & 0xFF, MAX_RUN);
    for (int r = 0; r < w->Height; r++) {
        uint8_t row[MAX_RUN][2] = {};
        int16_t sr = ScreenRow(w, r);
        PushCRT(w->Page, sr, ScreenCol(w, 0), sr, w->Width, WnSbit, row[0]);
        for (int i = 0; i < cells; i++) row[i][1] = uint8_t(attrib);
        PopCRT(w->Page, sr, ScreenCol(w, 0), sr, w->Width, WnSbit, row[0]);
    }
}
