// BIOS-level video: the cursor, its shape, scrolling, runs of one character,
// the video state, and the attribute mapping for monochrome screens.
#include "winlib/wnvideo.h"

#include "platform/pc.h"

uint8_t WnSbit = 1;
uint8_t WnDmaflg = 1;
uint8_t CHidden = 0;

namespace {

// The default monochrome table: every colour attribute becomes one of the
// attributes a monochrome adapter can show. Each result maps to itself, so
// mapping twice is the same as mapping once.
constexpr uint8_t MonoEntry(int attr) {
    int hi = attr >> 4, lo = attr & 0x0F;
    if (lo == hi) return static_cast<uint8_t>(attr);
    if (hi < 7) return lo == 1 ? 0x01 : lo < 8 ? 0x07 : 0x0F;
    if (hi == 7) return lo < 7 ? 0x70 : lo == 7 ? 0x77 : 0x79;
    return lo < 8 ? 0x87 : 0x8F;
}

struct MonoTable {
    uint8_t entry[256];
    constexpr MonoTable() : entry() {
        for (int a = 0; a < 256; a++) entry[a] = MonoEntry(a);
    }
};

constexpr MonoTable kDefaultMono;
const uint8_t* mono_table = kDefaultMono.entry;

uint8_t Low(int16_t v) {
    return static_cast<uint8_t>(v & 0xFF);
}

}  // namespace

void v_locate(int16_t page, int16_t row, int16_t col) {
    if (row >= 25 || col >= 80) {
        v_hidec();
        return;
    }
    bios_set_cursor(Low(page), Low(row), Low(col));
    CHidden = 0;
}

// One position past the screen's last cell: the cursor is out of sight.
void v_hidec() {
    bios_set_cursor(0, 25, 80);
    CHidden = 1;
}

void v_rcpos(int16_t page, int16_t* row, int16_t* col) {
    if (CHidden) {
        *row = 25;
        *col = 80;
        return;
    }
    uint8_t r, c;
    bios_get_cursor(Low(page), &r, &c);
    *row = r;
    *col = c;
}

void v_cls(int16_t attrib) {
    bios_scroll_up(0, Low(attrib), 0, 0, 24, 79);
}

// Types 0 to 3 add the shape bits to the start line: 0 the cursor-off bit
// 20h, 1 nothing, 2 bits 20h and 40h, 3 bit 80h.
void v_sctype(int16_t type, int16_t start, int16_t end) {
    static const uint8_t kShapeBits[4] = {0x20, 0x00, 0x60, 0x80};
    if (type < 0 || type > 3) return;
    bios_set_cursor_shape(static_cast<uint8_t>(Low(start) + kShapeBits[type]), Low(end));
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
    bios_write_char_attr(Low(page), Low(ch), Low(attrib), static_cast<uint16_t>(count));
}

void v_putca(int16_t page, int16_t cell, int16_t row, int16_t col) {
    v_locate(page, row, col);
    uint16_t c = static_cast<uint16_t>(cell);
    v_wca(page, static_cast<int16_t>(c & 0xFF), static_cast<int16_t>(c >> 8), 1);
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
    if (mode == 7) *attrib = mono_table[Low(*attrib)];
}

void w_setbwpalette(const uint8_t* table) {
    mono_table = table ? table : kDefaultMono.entry;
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
