// BIOS-level video primitives, the monochrome attribute table and the
// screen-update switches.
#pragma once
#include <cstdint>

extern uint8_t WnSbit;    // retrace mask for the direct copies (0: copy at once); starts 1
extern uint8_t WnDmaflg;  // WnClr clears by direct memory (non-zero) or the BIOS; starts 1
extern uint8_t CHidden;   // 1 after v_hidec hid the cursor

void v_locate(int16_t page, int16_t row, int16_t col);     // place the cursor; off-screen hides it
void v_hidec();                                            // cursor of page 0 to (25, 80)
void v_rcpos(int16_t page, int16_t* row, int16_t* col);    // cursor position, (25, 80) while hidden
void v_cls(int16_t attrib);                                // clear the whole active page
void v_sctype(int16_t type, int16_t start, int16_t end);   // cursor shape; types 0..3
void v_sapu(int16_t lines, int16_t top, int16_t left, int16_t bottom, int16_t right,
            int16_t attrib);                               // BIOS scroll up (0 clears)
void v_sapd(int16_t lines, int16_t top, int16_t left, int16_t bottom, int16_t right,
            int16_t attrib);                               // BIOS scroll down (0 clears)
void v_wca(int16_t page, int16_t ch, int16_t attrib, int16_t count);  // char count times at the cursor
void v_putca(int16_t page, int16_t cell, int16_t row, int16_t col);   // one cell: char low, attribute high
void v_rcvs(int16_t* page, int16_t* mode, int16_t* cols);  // active page, video mode, columns

void w_atrib(int16_t* attrib);                  // map through the monochrome table in mode 7
void w_setbwpalette(const uint8_t* table);      // 256-byte table in use; null: the default
void w_putmc(int16_t page, int16_t ch, int16_t attrib, int16_t row, int16_t col,
             int16_t count);                    // run of one character (count <= 0: cursor only)
void WnDMA(int16_t flag);                       // WnDmaflg = low byte of flag
