// Text output into windows, at interior positions, never wrapping.
#pragma once
#include <cstdint>

#include "winlib/wnwindow.h"

// The string functions return 1; the ...a forms write in attrib, mapped for
// the screen, instead of the window's text attribute.
int16_t WnPuts(WINDOW* w, int16_t row, int16_t col, const char* s);      // cut at the right edge
int16_t WnPutsa(WINDOW* w, int16_t row, int16_t col, const char* s, int16_t attrib);
int16_t WnCputs(WINDOW* w, int16_t row, const char* s);                  // centred on the row
int16_t WnCputsa(WINDOW* w, int16_t row, const char* s, int16_t attrib);
int16_t WnPutf(WINDOW* w, int16_t row, int16_t col, const char* s, int16_t width);  // centred in a field
int16_t WnPutfa(WINDOW* w, int16_t row, int16_t col, const char* s, int16_t width,
                int16_t attrib);
void WnPutca(WINDOW* w, int16_t cell, int16_t row, int16_t col);         // cell before position
void WnPutChar(WINDOW* w, int16_t row, int16_t col, int16_t ch);         // one character
void WnPutChara(WINDOW* w, int16_t row, int16_t col, int16_t ch, int16_t attrib);
void WnColor(WINDOW* w, int16_t atrib, int16_t batrib);                  // new text and border attributes
void WnNatrib(WINDOW* w, int16_t attrib);                                // recolour the interior
