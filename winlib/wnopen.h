// Windows on the heap: opening over the screen and closing again, saving and
// moving screen areas, and the block scrolls. The window record and its
// drawing are wnwindow's.
#pragma once
#include <cstdint>

#include "winlib/wnwindow.h"

WINDOW* WnOpen(int16_t page, int16_t row, int16_t col, int16_t width, int16_t height,
               int16_t atrib, int16_t batrib);           // null on no memory
int16_t WnClose(WINDOW* w);                              // restore the screen, free; 1
// The cells a bordered window of that interior would cover, saved in a
// record for WnRestore; null on no memory.
WINDOW* WnSave(int16_t page, int16_t row, int16_t col, int16_t width, int16_t height);
int16_t WnRestore(WINDOW* w);                            // write back, cursor back, free; 1
WINDOW* WnMove(WINDOW* w, int16_t row, int16_t col);     // the moved window, or null

void w_scroll(int16_t top, int16_t left, int16_t cols, int16_t rows, int16_t dtop,
              int16_t dleft, int16_t mode, int16_t attrib);  // mode 1 moves a block, else blanks rows
void w_sapu(int16_t lines, int16_t top, int16_t left, int16_t bottom, int16_t right,
            int16_t attrib);                             // scroll up by direct access (0 clears)
void w_sapd(int16_t lines, int16_t top, int16_t left, int16_t bottom, int16_t right,
            int16_t attrib);                             // scroll down by direct access (0 clears)
