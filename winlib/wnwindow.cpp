// The window record in caller storage: opening over the screen with the
// covered cells saved, closing with them written back, borders and titles,
// the window cursor and clearing.
#include "winlib/wnwindow.h"

#include <algorithm>
#include <cstring>

#include "winlib/wncrt.h"
#include "winlib/wnvideo.h"

const uint8_t WnBoxDouble[6] = {0xC9, 0xBB, 0xBA, 0xC8, 0xCD, 0xBC};
const uint8_t WnBoxSingle[6] = {0xDA, 0xBF, 0xB3, 0xC0, 0xC4, 0xD9};

namespace {

const uint8_t* CurrentBox = WnBoxDouble;

enum { BOX_TL, BOX_TR, BOX_V, BOX_BL, BOX_H, BOX_BR };

int16_t Cell(uint8_t ch, int16_t attrib) {
    return int16_t(ch | ((attrib & 0xFF) << 8));
}

// The whole area a window covers, border included.
int16_t OuterCols(const WINDOW* w) {
    return int16_t(w->Width + 2 * w->Border);
}
int16_t OuterRows(const WINDOW* w) {
    return int16_t(w->Height + 2 * w->Border);
}

// Places the screen cursor at the window cursor, or hides it.
void ApplyCursor(const WINDOW* w) {
    if (w->Cursor)
        v_locate(w->Page, int16_t(w->Row + w->Border + w->CurRow),
                 int16_t(w->Col + w->Border + w->CurCol));
    else
        v_hidec();
}

}  // namespace

// The page argument's no-border offset is taken off before it is stored;
// clearing the interior homes the window cursor.
WINDOW* WnSopen(WINDOW* w, uint8_t* save, int16_t page, int16_t row, int16_t col,
                int16_t width, int16_t height, int16_t atrib, int16_t batrib) {
    int16_t border = 1;
    if (page >= WN_NOBORDER) {
        page = int16_t(page - WN_NOBORDER);
        border = 0;
    }
    w->Save = save;
    w_atrib(&atrib);
    w_atrib(&batrib);
    w->Col = col;
    w->Row = row;
    w->Width = width;
    w->Height = height;
    w->Atrib = atrib;
    w->BAtrib = batrib;
    w->Wrap = 0;
    w->Cursor = 0;
    w->Border = border;
    w->Page = page;
    v_rcpos(page, &w->SavRow, &w->SavCol);
    WnSaveCells(w);
    if (border)
        WnBorder(w, nullptr);
    else
        std::memset(w->Box, ' ', sizeof w->Box);
    WnClr(w);
    WnCursor(w, w->Cursor);
    return w;
}

// The cursor goes back where it was at opening only if the window shows it.
void WnSclose(WINDOW* w) {
    WnRestoreCells(w);
    if (w->Cursor)
        v_locate(w->Page, w->SavRow, w->SavCol);
    else
        v_hidec();
}

void WnSaveCells(WINDOW* w) {
    PushCRT(w->Page, w->Row, w->Col, int16_t(w->Row + OuterRows(w) - 1),
            OuterCols(w), WnSbit, w->Save);
}

void WnRestoreCells(const WINDOW* w) {
    PopCRT(w->Page, w->Row, w->Col, int16_t(w->Row + OuterRows(w) - 1),
           OuterCols(w), WnSbit, w->Save);
}

void WnClr(WINDOW* w) {
    int16_t top = int16_t(w->Row + w->Border);
    int16_t left = int16_t(w->Col + w->Border);
    int16_t bottom = int16_t(top + w->Height - 1);
    int16_t right = int16_t(left + w->Width - 1);
    if (WnDmaflg)
        w_blank(top, left, int16_t(right - left + 1), int16_t(bottom - top + 1), w->Atrib);
    else
        v_sapu(0, top, left, bottom, right, w->Atrib);
    w->CurCol = w->CurRow = 0;
    if (w->Cursor)
        v_locate(w->Page, top, left);
    else
        v_hidec();
}

// Corners and sides a cell at a time, the horizontal lines as runs, all in
// the border attribute; drawn whatever the window's Border says.
void WnBorder(WINDOW* w, const uint8_t* box) {
    std::memcpy(w->Box, box ? box : CurrentBox, sizeof w->Box);
    int16_t top = w->Row, bottom = int16_t(w->Row + w->Height + 1);
    int16_t left = w->Col, right = int16_t(w->Col + w->Width + 1);
    v_putca(w->Page, Cell(w->Box[BOX_TL], w->BAtrib), top, left);
    w_putmc(w->Page, w->Box[BOX_H], w->BAtrib, top, int16_t(left + 1), w->Width);
    v_putca(w->Page, Cell(w->Box[BOX_TR], w->BAtrib), top, right);
    for (int16_t r = 1; r <= w->Height; r++) {
        v_putca(w->Page, Cell(w->Box[BOX_V], w->BAtrib), int16_t(top + r), left);
        v_putca(w->Page, Cell(w->Box[BOX_V], w->BAtrib), int16_t(top + r), right);
    }
    v_putca(w->Page, Cell(w->Box[BOX_BL], w->BAtrib), bottom, left);
    w_putmc(w->Page, w->Box[BOX_H], w->BAtrib, bottom, int16_t(left + 1),
            w->Width);
    v_putca(w->Page, Cell(w->Box[BOX_BR], w->BAtrib), bottom, right);
}

void WnBoxset(const uint8_t* box) {
    CurrentBox = box ? box : WnBoxDouble;
}

const uint8_t* WnGetBoxset(int16_t which) {
    if (which == 0) return CurrentBox;
    return which == 1 ? WnBoxSingle : WnBoxDouble;
}

// The title sits centred in the top line, a blank on either side; the whole
// line is redrawn first, so an earlier title goes.
int16_t WnTitle(WINDOW* w, const char* title) {
    size_t n = std::strlen(title);
    if (long(n) + 2 > w->Width) return 0;
    w_putmc(w->Page, w->Box[BOX_H], w->BAtrib, w->Row, int16_t(w->Col + 1),
            w->Width);
    int16_t col = int16_t((w->Width - int(n) - 2) / 2 + w->Col + w->Border);
    v_putca(w->Page, Cell(' ', w->BAtrib), w->Row, col++);
    for (size_t i = 0; i < n; i++)
        v_putca(w->Page, Cell(uint8_t(title[i]), w->BAtrib), w->Row, col++);
    v_putca(w->Page, Cell(' ', w->BAtrib), w->Row, col);
    v_hidec();
    return 1;
}

int16_t WnTitla(WINDOW* w, const char* title, int16_t attrib) {
    w_atrib(&attrib);
    int16_t kept = w->BAtrib;
    w->BAtrib = attrib;
    int16_t drawn = WnTitle(w, title);
    w->BAtrib = kept;
    return drawn;
}

void WnWrap(WINDOW* w, int16_t flag) {
    w->Wrap = flag;
}

// Only the upper bounds are enforced: a negative position is kept.
void WnLocate(WINDOW* w, int16_t row, int16_t col) {
    w->CurCol = col >= w->Width ? int16_t(w->Width - 1) : col;
    w->CurRow = row >= w->Height ? int16_t(w->Height - 1) : row;
    ApplyCursor(w);
}

void WnCursor(WINDOW* w, int16_t flag) {
    w->Cursor = flag;
    WnLocate(w, w->CurRow, w->CurCol);
}

void WnCpos(WINDOW* w, int16_t* row, int16_t* col) {
    *row = w->CurRow;
    *col = w->CurCol;
}

void w_blank(int16_t top, int16_t left, int16_t cols, int16_t rows, int16_t attrib) {
    int16_t page, vmode, vcols;
    v_rcvs(&page, &vmode, &vcols);
    uint8_t blanks[SCREEN_COLS][2];
    for (uint8_t* cell : blanks) {
        cell[0] = ' ';
        cell[1] = uint8_t(attrib);
    }
    cols = std::min<int16_t>(cols, SCREEN_COLS);   // a screen row at most: the buffer holds no more
    // Rows end before the largest 16-bit row number, which no screen has;
    // counting on past it would wrap the row back to negative numbers.
    int end = std::min(top + rows, int(INT16_MAX));
    for (int r = top; r < end; r++)
        PopCRT(page, int16_t(r), left, int16_t(r), cols, WnSbit, blanks[0]);
}
