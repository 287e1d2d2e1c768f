// Windows: opening over the screen with the covered cells saved, closing
// with them written back, borders and titles, the window cursor, clearing,
// saving and moving screen areas, and the block scrolls clearing uses.
#include "winlib/wnopen.h"

#include <cstring>

#include "winlib/wncrt.h"
#include "winlib/wnmalloc.h"
#include "winlib/wnvideo.h"

const uint8_t WnBoxDouble[6] = {0xC9, 0xBB, 0xBA, 0xC8, 0xCD, 0xBC};
const uint8_t WnBoxSingle[6] = {0xDA, 0xBF, 0xB3, 0xC0, 0xC4, 0xD9};

namespace {

const uint8_t* CurrentBox = WnBoxDouble;

enum { BOX_TL, BOX_TR, BOX_V, BOX_BL, BOX_H, BOX_BR };

// The border flag a page argument asks for; the page is left without the
// no-border offset.
int16_t TakeBorder(int16_t* page) {
    if (*page < WN_NOBORDER) return 1;
    *page = int16_t(*page - WN_NOBORDER);
    return 0;
}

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

// A save buffer for cols x rows cells. A rectangle of negative size, or one
// whose buffer would pass the 16-bit block size, cannot be had.
uint8_t* SaveBuffer(int cols, int rows) {
    if (cols < 0 || rows < 0) return nullptr;
    long bytes = 2L * cols * rows;
    if (bytes > 0xFFFF) return nullptr;
    return static_cast<uint8_t*>(WnMalloc(uint16_t(bytes > 0 ? bytes : 2)));
}

void SaveCells(WINDOW* w) {
    PushCRT(w->Page, w->Row, w->Col, int16_t(w->Row + OuterRows(w) - 1),
            OuterCols(w), WnSbit, w->Save);
}

void RestoreCells(const WINDOW* w) {
    PopCRT(w->Page, w->Row, w->Col, int16_t(w->Row + OuterRows(w) - 1),
           OuterCols(w), WnSbit, w->Save);
}

// Steps common to WnOpen and WnSopen, once storage is at hand.
void Setup(WINDOW* w, uint8_t* save, int16_t page, int16_t border, int16_t row,
           int16_t col, int16_t width, int16_t height, int16_t atrib, int16_t batrib) {
    w->Save = save;
    w_atrib(&atrib);
    w_atrib(&batrib);
    w->Col = col;
    w->Row = row;
    w->Width = width;
    w->Height = height;
    w->Atrib = atrib;
    w->BAtrib = batrib;
    w->CurCol = w->CurRow = 0;
    w->Wrap = 0;
    w->Cursor = 0;
    w->Border = border;
    w->Page = page;
    v_rcpos(page, &w->SavRow, &w->SavCol);
    SaveCells(w);
    if (border)
        WnBorder(w, nullptr);
    else
        std::memset(w->Box, ' ', sizeof w->Box);
    WnClr(w);
    WnCursor(w, w->Cursor);
}

// Places the screen cursor at the window cursor, or hides it.
void ApplyCursor(const WINDOW* w) {
    if (w->Cursor)
        v_locate(w->Page, int16_t(w->Row + w->Border + w->CurRow),
                 int16_t(w->Col + w->Border + w->CurCol));
    else
        v_hidec();
}

void FreeWindow(WINDOW* w) {
    WnFree(w->Save);
    WnFree(w);
}

}  // namespace

WINDOW* WnOpen(int16_t page, int16_t row, int16_t col, int16_t width, int16_t height,
               int16_t atrib, int16_t batrib) {
    int16_t border = TakeBorder(&page);
    WINDOW* w = static_cast<WINDOW*>(WnMalloc(sizeof(WINDOW)));
    if (!w) return nullptr;
    uint8_t* save = SaveBuffer(width + 2 * border, height + 2 * border);
    if (!save) {
        WnFree(w);
        return nullptr;
    }
    Setup(w, save, page, border, row, col, width, height, atrib, batrib);
    return w;
}

WINDOW* WnSopen(WINDOW* w, uint8_t* save, int16_t page, int16_t row, int16_t col,
                int16_t width, int16_t height, int16_t atrib, int16_t batrib) {
    int16_t border = TakeBorder(&page);
    Setup(w, save, page, border, row, col, width, height, atrib, batrib);
    return w;
}

int16_t WnClose(WINDOW* w) {
    WnSclose(w);
    FreeWindow(w);
    return 1;
}

// The cursor goes back where it was at opening only if the window shows it.
void WnSclose(WINDOW* w) {
    RestoreCells(w);
    if (w->Cursor)
        v_locate(w->Page, w->SavRow, w->SavCol);
    else
        v_hidec();
}

// The record has the layout of a bordered window of the given interior, so
// the rectangle saved is two columns and two rows larger.
WINDOW* WnSave(int16_t page, int16_t row, int16_t col, int16_t width, int16_t height) {
    WINDOW* w = static_cast<WINDOW*>(WnMalloc(sizeof(WINDOW)));
    if (!w) return nullptr;
    w->Save = SaveBuffer(width + 2, height + 2);
    if (!w->Save) {
        WnFree(w);
        return nullptr;
    }
    w->Col = col;
    w->Row = row;
    w->Page = page;
    w->Width = width;
    w->Height = height;
    w->Border = 1;
    w->CurCol = w->CurRow = 0;
    w->Atrib = w->BAtrib = 7;
    w->Cursor = 1;
    w->Wrap = 1;
    v_rcpos(page, &w->SavRow, &w->SavCol);
    SaveCells(w);
    return w;
}

int16_t WnRestore(WINDOW* w) {
    RestoreCells(w);
    v_locate(w->Page, w->SavRow, w->SavCol);
    FreeWindow(w);
    return 1;
}

// Moves the window's picture and what lies beneath it. A borderless window
// moves its own rectangle, and the moved window keeps its border flag and
// box characters.
WINDOW* WnMove(WINDOW* w, int16_t row, int16_t col) {
    WINDOW old = *w;
    int16_t width = int16_t(OuterCols(w) - 2);
    int16_t height = int16_t(OuterRows(w) - 2);
    WINDOW* image = WnSave(old.Page, old.Row, old.Col, width, height);
    if (!image) return nullptr;
    WnClose(w);
    WINDOW* moved = WnSave(old.Page, row, col, width, height);
    if (!moved) {
        FreeWindow(image);
        return nullptr;
    }
    moved->Width = old.Width;
    moved->Height = old.Height;
    moved->Border = old.Border;
    std::memcpy(moved->Box, old.Box, sizeof moved->Box);
    moved->CurCol = old.CurCol;
    moved->CurRow = old.CurRow;
    moved->Atrib = old.Atrib;
    moved->BAtrib = old.BAtrib;
    moved->Wrap = old.Wrap;
    moved->Cursor = old.Cursor;
    moved->SavCol = old.SavCol;
    moved->SavRow = old.SavRow;
    image->Row = row;
    image->Col = col;
    WnRestore(image);
    v_hidec();
    return moved;
}

void WnClr(WINDOW* w) {
    int16_t top = int16_t(w->Row + w->Border);
    int16_t left = int16_t(w->Col + w->Border);
    int16_t bottom = int16_t(top + w->Height - 1);
    int16_t right = int16_t(left + w->Width - 1);
    if (WnDmaflg)
        w_sapu(0, top, left, bottom, right, w->Atrib);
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
    for (int16_t r = int16_t(top + 1); r < bottom; r++) {
        v_putca(w->Page, Cell(w->Box[BOX_V], w->BAtrib), r, left);
        v_putca(w->Page, Cell(w->Box[BOX_V], w->BAtrib), r, right);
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

// Mode 1 moves the block cols x rows at (top, left) to (dtop, dleft) through
// a saved record; any other mode blanks those rows in attrib, unmapped.
void w_scroll(int16_t top, int16_t left, int16_t cols, int16_t rows, int16_t dtop,
              int16_t dleft, int16_t mode, int16_t attrib) {
    int16_t page, vmode, vcols;
    v_rcvs(&page, &vmode, &vcols);
    if (mode == 1) {
        WINDOW* block = WnSave(page, top, left, int16_t(cols - 2),
                               int16_t(rows - 2));
        if (!block) return;
        block->Row = dtop;
        block->Col = dleft;
        WnRestore(block);
        return;
    }
    uint8_t blanks[(SCREEN_COLS + 1) * 2];
    for (int i = 0; i <= SCREEN_COLS; i++) {
        blanks[2 * i] = ' ';
        blanks[2 * i + 1] = uint8_t(attrib);
    }
    if (cols > SCREEN_COLS) cols = SCREEN_COLS;   // a screen row at most: the buffer holds no more
    // Rows past the largest 16-bit row number do not exist; counting on into
    // them would wrap the row back to negative numbers and never end.
    int end = top + rows < INT16_MAX ? top + rows : INT16_MAX + 1;
    for (int r = top; r < end; r++)
        PopCRT(page, int16_t(r), left, int16_t(r), cols, WnSbit, blanks);
}

namespace {

// Scrolls the rectangle up or down by lines: the block that stays moves, and
// the rows it leaves are blanked. Lines 0 clears the rectangle, and so does a
// count that leaves no rows to move (negative counts, as the BIOS takes them
// unsigned, included).
void Scroll(bool up, int16_t lines, int16_t top, int16_t left, int16_t bottom, int16_t right,
            int16_t attrib) {
    int16_t cols = int16_t(right - left + 1);
    int16_t rows = int16_t(bottom - top + 1);
    if (lines <= 0 || lines >= rows) {
        w_scroll(top, left, cols, rows, 0, 0, 0, attrib);
        return;
    }
    int16_t kept = int16_t(rows - lines);
    if (up) {
        w_scroll(int16_t(top + lines), left, cols, kept, top, left, 1, attrib);
        w_scroll(int16_t(top + kept), left, cols, lines, 0, 0, 0, attrib);
    } else {
        w_scroll(top, left, cols, kept, int16_t(top + lines), left, 1, attrib);
        w_scroll(top, left, cols, lines, 0, 0, 0, attrib);
    }
}

}  // namespace

void w_sapu(int16_t lines, int16_t top, int16_t left, int16_t bottom, int16_t right,
            int16_t attrib) {
    Scroll(true, lines, top, left, bottom, right, attrib);
}

void w_sapd(int16_t lines, int16_t top, int16_t left, int16_t bottom, int16_t right,
            int16_t attrib) {
    Scroll(false, lines, top, left, bottom, right, attrib);
}
