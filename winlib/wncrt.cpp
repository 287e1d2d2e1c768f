// Direct copies of screen rectangles between video memory and cell buffers,
// a row per block, optionally in step with the colour adapter's retrace.
#include "winlib/wncrt.h"

#include "platform/pc.h"

namespace {

constexpr uint16_t kStatusPort = 0x3DA;
// A real adapter reaches a retrace within one frame; the bound only keeps a
// mask naming no retrace bit from waiting for ever.
constexpr long kMaxStatusReads = 100'000;

// Waits for the current retrace to end and the next one to begin.
void WaitRetrace(uint8_t mask) {
    long reads = 0;
    while ((pc_inport(kStatusPort) & mask) && ++reads < kMaxStatusReads) {
    }
    reads = 0;
    while (!(pc_inport(kStatusPort) & mask) && ++reads < kMaxStatusReads) {
    }
}

struct Rect {
    uint16_t seg;
    uint32_t offset;   // first cell of the top row
    uint32_t stride;   // bytes from one row to the next
    int rows;          // 0: nothing to copy
    uint32_t row_bytes;
};

// The checks and geometry both copies share. The tests compare low bytes as
// unsigned 8-bit values; the right edge is not tested, so a rectangle that
// runs past the last column continues on the next row.
Rect Locate(int16_t page, int16_t top, int16_t left, int16_t bottom, int16_t count) {
    uint8_t mode, cols, active;
    bios_get_mode(&mode, &cols, &active);
    uint8_t p = page & 0xFF, t = top & 0xFF, l = left & 0xFF, b = bottom & 0xFF,
            n = count & 0xFF;
    Rect r{mode == 7 ? SEG_MONO : SEG_COLOUR, 0, cols * 2u, 0, n * 2u};
    if (p >= 4 || t >= 25 || b >= 25 || l > cols || n > cols || b < t) return r;
    r.offset = t * cols * 2u + p * VIDEO_PAGE_BYTES + l * 2u;
    r.rows = b - t + 1;
    return r;
}

}  // namespace

void PushCRT(int16_t page, int16_t top, int16_t left, int16_t bottom, int16_t count,
             int16_t mask, uint8_t* buf) {
    Rect r = Locate(page, top, left, bottom, count);
    uint8_t m = mask & 0xFF;
    for (int i = 0; i < r.rows; i++) {
        if (m) WaitRetrace(m);
        pc_vread(r.seg, r.offset, buf, r.row_bytes);
        buf += r.row_bytes;
        r.offset += r.stride;
    }
}

void PopCRT(int16_t page, int16_t top, int16_t left, int16_t bottom, int16_t count,
            int16_t mask, const uint8_t* buf) {
    Rect r = Locate(page, top, left, bottom, count);
    uint8_t m = mask & 0xFF;
    for (int i = 0; i < r.rows; i++) {
        if (m) WaitRetrace(m);
        pc_vwrite(r.seg, r.offset, buf, r.row_bytes);
        buf += r.row_bytes;
        r.offset += r.stride;
    }
}
