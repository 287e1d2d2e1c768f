// Direct copies of screen rectangles between video memory and cell buffers,
// a row per block, optionally in step with the colour adapter's retrace.
#include "winlib/wncrt.h"

#include "platform/pc.h"
#include "platform/pcdefs.h"

namespace {

constexpr uint16_t STATUS_PORT = 0x3DA;
// A real adapter reaches a retrace within one frame; the bound only keeps a
// mask naming no retrace bit from waiting for ever.
constexpr long MAX_STATUS_READS = 100'000;

// Reads the status port until the mask's bits show set or clear as asked.
void AwaitStatus(uint8_t mask, bool set) {
    for (long reads = 0; reads < MAX_STATUS_READS; reads++)
        if (bool(pc_inport(STATUS_PORT) & mask) == set) return;
}

// Waits for the current retrace to end and the next one to begin.
void WaitRetrace(uint8_t mask) {
    AwaitStatus(mask, false);
    AwaitStatus(mask, true);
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
    // A top past the last row needs no test of its own: the bottom is then
    // either above it or past the last row too.
    if (p >= 4 || b >= SCREEN_ROWS || b < t || l > cols || n > cols)
        return Rect{};
    return Rect{mode == 7 ? SEG_MONO : SEG_COLOUR, t * cols * 2u + p * VIDEO_PAGE_BYTES + l * 2u,
                cols * 2u, b - t + 1, n * 2u};
}

// Copies the rectangle a row at a time, each row one block: from video
// memory into out when out is given, else from in into video memory.
void CopyRows(Rect r, int16_t mask, uint8_t* out, const uint8_t* in) {
    uint8_t m = mask & 0xFF;
    for (int i = 0; i < r.rows; i++) {
        if (m) WaitRetrace(m);
        if (out) {
            pc_vread(r.seg, r.offset, out, r.row_bytes);
            out += r.row_bytes;
        } else {
            pc_vwrite(r.seg, r.offset, in, r.row_bytes);
            in += r.row_bytes;
        }
        r.offset += r.stride;
    }
}

}  // namespace

void PushCRT(int16_t page, int16_t top, int16_t left, int16_t bottom, int16_t count,
             int16_t mask, uint8_t* buf) {
    CopyRows(Locate(page, top, left, bottom, count), mask, buf, nullptr);
}

void PopCRT(int16_t page, int16_t top, int16_t left, int16_t bottom, int16_t count,
            int16_t mask, const uint8_t* buf) {
    CopyRows(Locate(page, top, left, bottom, count), mask, nullptr, buf);
}
