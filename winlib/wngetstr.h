// The line editor: one line in a fixed-width field, insert and overwrite modes.
#pragma once
#include <cstdint>

#include "winlib/wnopen.h"

// Edits string (room for width + 1 bytes) at (row, col) of the window; returns
// the key that ended the edit. Esc leaves string untouched. exitset: characters
// that end the edit instead of being typed (null: none).
int16_t WnGetStr(WINDOW* w, int16_t row, int16_t col, char* string, int16_t width,
                 const char* topic, const char* exitset);
