// BIOS-level video: the cursor, its shape, scrolling, runs of one character,
// the video state, and the attribute mapping for monochrome screens.
#include "winlib/wnvideo.h"

#include "platform/pc.h"
#include "platform/pcdefs.h"

uint8_t WnSbit = 1;
uint8_t WnDmaflg = 1;
uint8_t CHidden = 0;

namespace {

// The default monochrome table: every colour attribute becomes one of the
// attributes a monochrome adapter can show. Each result maps to itself, so
// mapping twice is the same as mapping once.
constexpr uint8_t MonoEntry(int attr) {
    int hi = attr >> 4, lo = attr & 0x0F;
    if (lo == hi) return uint8_t(attr);
    if (hi < 7) return lo == 1 ? 0x01 : lo < 8 ? 0x07 : 0x0F;
    if (hi == 7) return lo < 7 ? 0x70 : 0x79;   // 77h is one of the equal pairs
    return lo < 8 ? 0x87 : 0x8F;
}

struct MonoTable {
    uint8_t entry[256];
    constexpr MonoTable() : entry() {
        int attr = 0;
        for (uint8_t& e : entry) e = MonoEntry(attr++);
    }
};
static_assert(sizeof MonoTable::entry == 256, "an entry for every attribute byte");

constexpr MonoTable DEFAULT_MONO;
const uint8_t* MonoInUse = DEFAULT_MONO.entry;

uint8_t Low(int16_t v) {
    return uint8_t(v & 0xFF);
}

}  // namespace

void v_locate(int16_t page, int16_t row, int16_t col) {
    if (row >= SCREEN_ROWS || col >= SCREEN_COLS) {
        v_hidec();
        return;
    }
    bios_set_cursor(Low(page), Low(row), Low(col));
    CHidden = 0;
}

// One position past the screen's last cell: the cursor is out of sight.
void v_hidec() {
    bios_set_cursor(0, SCREEN_ROWS, SCREEN_COLS);
    CHidden = 1;
}

void v_rcpos(int16_t page, int16_t* row, int16_t* col) {
    if (CHidden) {
        *row = SCREEN_ROWS;
        *col = SCREEN_COLS;
        return;
    }
    uint8_t r, c;
    bios_get_cursor(Low(page), &r, &c);
    *row = r;
    *col = c;
}

void v_cls(int16_t attrib) {
    bios_scroll_up(0, Low(attrib), 0, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1);
}

// Types 0 to 3 add the shape bits to the start line: 0 the cursor-off bit
// 20h, 1 nothing, 2 bits 20h and 40h, 3 bit 80h.
void v_sctype(int16_t type, int16_t start, int16_t end) {
    static const uint8_t SHAPE_BITS[] = {0x20, 0x00, 0x60, 0x80};
    if (type < 0 || type > 3) return;
    bios_set_cursor_shape(uint8_t(Low(start) + SHAPE_BITS[type]), Low(end));
}

void v_sapu(int16_t lines, int16_t top, int16_t left, int16_t bottom, int16_t right,
            int16_t attrib) {
    bios_scroll_up(Low(lines), Low(attrib), Low(top), Low(left), Low(bottom), Low(right));
}

void v_sapd(int16_t lines, int16_t top, int16_t left, int16_t bottom, int16_t right,
            int16_t attrib) {
    bios_scroll_down(Low(lines), Low(attrib), Low(top), Low(left), Low(bottom), Low(right));
}

void v_wca(int16_t page, int16_t ch, int16_t attrib, int16_t count) {
    bios_write_char_attr(Low(page), Low(ch), Low(attrib), uint16_t(count));
}

void v_putca(int16_t page, int16_t cell, int16_t row, int16_t col) {
    v_locate(page, row, col);
    uint16_t c = uint16_t(cell);
    v_wca(page, int16_t(c & 0xFF), int16_t(c >> 8), 1);
}

void v_rcvs(int16_t* page, int16_t* mode, int16_t* cols) {
    uint8_t m, c, p;
    bios_get_mode(&m, &c, &p);
    *page = p;
    *mode = m;
    *cols = c;
}

void w_atrib(int16_t* attrib) {
    int16_t page, mode, cols;
    v_rcvs(&page, &mode, &cols);
    if (mode == 7) *attrib = MonoInUse[Low(*attrib)];
}

void w_setbwpalette(const uint8_t* table) {
    MonoInUse = table ? table : DEFAULT_MONO.entry;
}

void w_putmc(int16_t page, int16_t ch, int16_t attrib, int16_t row, int16_t col,
             int16_t count) {
    w_atrib(&attrib);
    v_locate(page, row, col);
    if (count > 0) v_wca(page, ch, attrib, count);
}

void WnDMA(int16_t flag) {
    WnDmaflg = Low(flag);
}
