// Windows on the heap: opening over the screen and closing again, saving and
// moving screen areas, and the block scrolls.
#include "winlib/wnopen.h"

#include <cstring>

#include "winlib/wnmalloc.h"
#include "winlib/wnvideo.h"

namespace {

// A save buffer for cols x rows cells. A rectangle of negative size, or one
// whose buffer would pass the 16-bit block size, cannot be had.
uint8_t* SaveBuffer(int cols, int rows) {
    if (cols < 0 || rows < 0) return nullptr;
    long bytes = 2L * cols * rows;
    if (bytes > 0xFFFF) return nullptr;
    return static_cast<uint8_t*>(WnMalloc(uint16_t(bytes)));
}

void FreeWindow(WINDOW* w) {
    WnFree(w->Save);
    WnFree(w);
}

}  // namespace

WINDOW* WnOpen(int16_t page, int16_t row, int16_t col, int16_t width, int16_t height,
               int16_t atrib, int16_t batrib) {
    int16_t border = page < WN_NOBORDER ? 1 : 0;
    WINDOW* w = static_cast<WINDOW*>(WnMalloc(sizeof(WINDOW)));
    if (!w) return nullptr;
    uint8_t* save = SaveBuffer(width + 2 * border, height + 2 * border);
    if (!save) {
        WnFree(w);
        return nullptr;
    }
    return WnSopen(w, save, page, row, col, width, height, atrib, batrib);
}

int16_t WnClose(WINDOW* w) {
    WnSclose(w);
    FreeWindow(w);
    return 1;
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
    WnSaveCells(w);
    return w;
}

int16_t WnRestore(WINDOW* w) {
    WnRestoreCells(w);
    v_locate(w->Page, w->SavRow, w->SavCol);
    FreeWindow(w);
    return 1;
}

// Moves the window's picture and what lies beneath it. A borderless window
// moves its own rectangle, and the moved window keeps its border flag and
// box characters.
WINDOW* WnMove(WINDOW* w, int16_t row, int16_t col) {
    WINDOW old = *w;
    int16_t width = int16_t(old.Width + 2 * old.Border - 2);
    int16_t height = int16_t(old.Height + 2 * old.Border - 2);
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

// Mode 1 moves the block cols x rows at (top, left) to (dtop, dleft) through
// a saved record; any other mode blanks those rows in attrib, unmapped.
void w_scroll(int16_t top, int16_t left, int16_t cols, int16_t rows, int16_t dtop,
              int16_t dleft, int16_t mode, int16_t attrib) {
    if (mode != 1) {
        w_blank(top, left, cols, rows, attrib);
        return;
    }
    int16_t page, vmode, vcols;
    v_rcvs(&page, &vmode, &vcols);
    WINDOW* block = WnSave(page, top, left, int16_t(cols - 2), int16_t(rows - 2));
    if (!block) return;
    block->Row = dtop;
    block->Col = dleft;
    WnRestore(block);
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
        w_blank(top, left, cols, rows, attrib);
        return;
    }
    int16_t kept = int16_t(rows - lines);
    if (up) {
        w_scroll(int16_t(top + lines), left, cols, kept, top, left, 1, attrib);
        w_blank(int16_t(top + kept), left, cols, lines, attrib);
    } else {
        w_scroll(top, left, cols, kept, int16_t(top + lines), left, 1, attrib);
        w_blank(top, left, cols, lines, attrib);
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
