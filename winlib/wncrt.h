// Direct copies between video memory and cell buffers, row by row, with
// optional retrace synchronisation.
#pragma once
#include <cstdint>

// Copy rows top..bottom, count cells each from column left, of page into buf.
void PushCRT(int16_t page, int16_t top, int16_t left, int16_t bottom, int16_t count,
             int16_t mask, uint8_t* buf);
// Copy buf into the same rectangle of video memory.
void PopCRT(int16_t page, int16_t top, int16_t left, int16_t bottom, int16_t count,
            int16_t mask, const uint8_t* buf);
