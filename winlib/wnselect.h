// The selection list and the file picker built on it.
#pragma once
#include <cstdint>

#include "winlib/wnlist.h"

// 13 with the chosen string copied to result, 27 on Esc or when the window
// cannot be opened.
int16_t WnSelect(char* result, LIST* list, const char* title, int16_t row, int16_t col,
                 int16_t width, int16_t height, const char* topic);
// The sorted names of the files matching pattern, the folder in the title;
// result must hold DOS_NAME_MAX + 1 bytes for the whole name of the file.
// 27 after Esc, no match, or no memory.
int16_t WnDir(char* result, const char* pattern, const char* title, int16_t row, int16_t col,
              int16_t width, int16_t height, const char* topic);
