// The help file (.HLP), written by hlpbuild and read by the window library.
//
//   offset 0      2 bytes   index size N: bytes of the topic index (unsigned)
//   offset 2      2 bytes   topic count K (signed, 0 or more)
//   offset 4      N bytes   K topic entries, back to back, sorted by the bytes
//                           of their names (strcmp order), names unique
//   then                    the topic texts, each found through its entry
//
// A topic entry is HELPTOPIC_FIXED bytes (32-bit offset of the topic's first
// text line in the file, 16-bit line count, 16-bit display width) followed by
// the name without leading tildes and a NUL. A text line ends in CR LF or LF;
// a line beginning "~B", "~C", "~R" or "~T" is shown bright, centred, reverse
// or as a centred bright title. All integers little-endian.
#pragma once
#include <cstdint>

#include "platform/pcdefs.h"

constexpr int HELP_HEADER_BYTES = 4;      // the two words before the index
constexpr int HELPTOPIC_FIXED = 8;        // bytes of an entry before its name
constexpr int HELP_INDEX_MAX = 0xFFFF;    // the index size is a 16-bit count
constexpr int HELP_TOPICS_MAX = 0x7FFF;   // the topic count is signed
constexpr int HELP_LINES_MAX = 0x7FFF;    // so is a topic's line count
constexpr int HELP_WIDTH_MIN = 32;        // narrower widths are shown this wide
constexpr int HELP_WIDTH_MAX = 76;        // the widest text a help window shows
constexpr int HELP_NAME_MAX = 76;         // a name and its blank fill an index cell
constexpr char HELP_CONTROL = '~';        // first character of a control line
constexpr const char* HELP_CONTROL_LETTERS = "BCRT";

// One topic entry; Name points into the index block it was read from.
struct HELPTOPIC {
    int32_t Offset;
    int16_t Lines;
    int16_t Width;
    const char* Name;
};

// Field widths add up to the stored sizes; an index cell is a name between
// two blanks within the 78 columns of the index window.
static_assert(4 + 2 + 2 == HELPTOPIC_FIXED);
static_assert(HELP_HEADER_BYTES == 2 + 2);
static_assert(HELP_NAME_MAX + 2 <= 78);

namespace helpformat {

inline void EncodeHeader(uint16_t indexsize, int16_t count, uint8_t out[HELP_HEADER_BYTES]) {
    le_put16(out, indexsize);
    le_put16(out + 2, uint16_t(count));
}

// The size of the index and the topic count from the file's first bytes.
inline void DecodeHeader(const uint8_t in[HELP_HEADER_BYTES], uint16_t& indexsize,
                         int16_t& count) {
    indexsize = le_get16(in);
    count = int16_t(le_get16(in + 2));
}

// The fixed part of an entry; the name follows it, with its NUL.
inline void EncodeTopic(const HELPTOPIC& t, uint8_t out[HELPTOPIC_FIXED]) {
    le_put32(out, uint32_t(t.Offset));
    le_put16(out + 4, uint16_t(t.Lines));
    le_put16(out + 6, uint16_t(t.Width));
}

// An entry of an index block. The caller has checked that the name's NUL
// lies inside the block.
inline HELPTOPIC DecodeTopic(const uint8_t* in) {
    HELPTOPIC t;
    t.Offset = int32_t(le_get32(in));
    t.Lines = int16_t(le_get16(in + 4));
    t.Width = int16_t(le_get16(in + 6));
    t.Name = reinterpret_cast<const char*>(in + HELPTOPIC_FIXED);
    return t;
}

}  // namespace helpformat
