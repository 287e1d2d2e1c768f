// The window record and what draws it in storage the caller owns: opening
// over the screen and closing again, box sets, titles, the window cursor and
// clearing. Nothing here allocates, so the error box can use all of it.
#pragma once
#include <cstdint>

#include "platform/pcdefs.h"

struct WINDOW {
    int16_t Col, Row;          // top-left corner on the screen (of the border)
    int16_t Width, Height;     // interior size
    int16_t CurCol, CurRow;    // window cursor, relative to the interior
    int16_t Atrib, BAtrib;     // text and border attribute, already mapped
    int16_t Border;            // 1 bordered, 0 not
    uint8_t* Save;             // the covered cells
    int16_t Page;
    int16_t SavCol, SavRow;    // screen cursor when opened or saved
    int16_t Wrap;
    int16_t Cursor;            // 1: the hardware cursor shows at the window cursor
    uint8_t Box[6];            // box set the border was drawn with
};

// Box set order: top-left, top-right, vertical, bottom-left, horizontal, bottom-right.
extern const uint8_t WnBoxDouble[6];
extern const uint8_t WnBoxSingle[6];

// Added to WnOpen's or WnSopen's page: the window has no border.
// WnOpen(WN_NOBORDER + page, ...) opens a borderless one.
constexpr int16_t WN_NOBORDER = 1000;

WINDOW* WnSopen(WINDOW* w, uint8_t* save, int16_t page, int16_t row, int16_t col,
                int16_t width, int16_t height, int16_t atrib, int16_t batrib);  // caller storage; w
void WnSclose(WINDOW* w);                                // restore the screen only
void WnSaveCells(WINDOW* w);                             // the cells w covers into w->Save
void WnRestoreCells(const WINDOW* w);                    // w->Save back onto the screen
void WnClr(WINDOW* w);                                   // blank the interior, cursor to (0, 0)
void WnBorder(WINDOW* w, const uint8_t* box);            // draw the frame (null: current set)
void WnBoxset(const uint8_t* box);                       // make current (null: double line)
const uint8_t* WnGetBoxset(int16_t which);               // 0 current, 1 single, else double
int16_t WnTitle(WINDOW* w, const char* title);           // 1 drawn, 0 does not fit
int16_t WnTitla(WINDOW* w, const char* title, int16_t attrib);  // the same in attrib
void WnWrap(WINDOW* w, int16_t flag);                    // set the window's wrap flag
void WnLocate(WINDOW* w, int16_t row, int16_t col);      // window cursor, limited to the interior
void WnCursor(WINDOW* w, int16_t flag);                  // show or hide the cursor in the window
void WnCpos(WINDOW* w, int16_t* row, int16_t* col);      // the window cursor

// Blanks rows x cols cells at (top, left) of the active page in attrib,
// unmapped: a screen row at most, and no row past the largest 16-bit number.
void w_blank(int16_t top, int16_t left, int16_t cols, int16_t rows, int16_t attrib);
