// What the emulated PC defines and every layer above it uses: the text
// screen's size, the key codes of the keyboard, little-endian byte order and
// ASCII character classes that do not follow the host's locale.
#pragma once
#include <cstddef>
#include <cstdint>

// --- The text screen ---------------------------------------------------------
constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLS = 80;

// --- Key codes ---------------------------------------------------------------
// 1..255 a character (code page 437), 256 + scan code an extended key, 0 a
// wait ended by the background routine.
constexpr int16_t pc_extkey(uint8_t scan) {
    return int16_t(256 + scan);
}

enum : int16_t {
    K_BS = 8, K_TAB = 9, K_ENTER = 13, K_ESC = 27,
    K_STAB = pc_extkey(0x0F),
    K_F1 = pc_extkey(0x3B), K_F2 = pc_extkey(0x3C), K_F3 = pc_extkey(0x3D),
    K_F4 = pc_extkey(0x3E), K_F5 = pc_extkey(0x3F), K_F6 = pc_extkey(0x40),
    K_F7 = pc_extkey(0x41), K_F8 = pc_extkey(0x42), K_F9 = pc_extkey(0x43),
    K_F10 = pc_extkey(0x44),
    K_HOME = pc_extkey(0x47), K_UP = pc_extkey(0x48), K_PGUP = pc_extkey(0x49),
    K_LEFT = pc_extkey(0x4B), K_RIGHT = pc_extkey(0x4D), K_END = pc_extkey(0x4F),
    K_DOWN = pc_extkey(0x50), K_PGDN = pc_extkey(0x51),
    K_INS = pc_extkey(0x52), K_DEL = pc_extkey(0x53),
    K_CTRLLEFT = pc_extkey(0x73), K_CTRLRIGHT = pc_extkey(0x74), K_CTRLEND = pc_extkey(0x75),
    K_CTRLPGDN = pc_extkey(0x76), K_CTRLHOME = pc_extkey(0x77), K_CTRLPGUP = pc_extkey(0x84),
};

// Scan codes of the letter keys A..Z, as Alt + letter reports them.
constexpr uint8_t PC_LETTER_SCAN[] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};
static_assert(sizeof PC_LETTER_SCAN == 26);

// Alt + a letter (either case): its key code; 0 for anything but a letter.
constexpr int16_t pc_altkey(int c) {
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    return (c >= 'A' && c <= 'Z') ? pc_extkey(PC_LETTER_SCAN[c - 'A']) : int16_t(0);
}

// The upper-case letter of an Alt + letter key code; 0 for any other key.
constexpr int16_t pc_altletter(int key) {
    for (int i = 0; i < int(sizeof PC_LETTER_SCAN); i++)
        if (pc_extkey(PC_LETTER_SCAN[i]) == key) return int16_t('A' + i);
    return 0;
}

// --- Little-endian byte order --------------------------------------------------
inline void le_put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void le_put32(uint8_t* p, uint32_t v) {
    le_put16(p, uint16_t(v));
    le_put16(p + 2, uint16_t(v >> 16));
}
inline uint16_t le_get16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t le_get32(const uint8_t* p) {
    return uint32_t(le_get16(p)) | (uint32_t(le_get16(p + 2)) << 16);
}

// --- ASCII classes and case ------------------------------------------------------
// Only the 7-bit letters have a case: code page 437's accented letters are
// other characters, as the DOS run time saw them, whatever the host's locale.
constexpr bool ascii_isupper(int c) { return c >= 'A' && c <= 'Z'; }
constexpr bool ascii_islower(int c) { return c >= 'a' && c <= 'z'; }
constexpr bool ascii_isalpha(int c) { return ascii_isupper(c) || ascii_islower(c); }
constexpr bool ascii_isdigit(int c) { return c >= '0' && c <= '9'; }
constexpr bool ascii_isalnum(int c) { return ascii_isalpha(c) || ascii_isdigit(c); }
// Blank, tab, LF, VT, FF and CR, as isspace in the C locale.
constexpr bool ascii_isspace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool ascii_isprint(int c) { return c >= 0x20 && c <= 0x7E; }
constexpr int ascii_toupper(int c) { return ascii_islower(c) ? c - 'a' + 'A' : c; }
constexpr int ascii_tolower(int c) { return ascii_isupper(c) ? c - 'A' + 'a' : c; }

// Compares as the DOS run time's stricmp: both sides folded to lower case,
// bytes unsigned. <0, 0 or >0.
inline int ascii_casecmp(const char* a, const char* b) {
    for (;; a++, b++) {
        int ca = ascii_tolower(uint8_t(*a)), cb = ascii_tolower(uint8_t(*b));
        if (ca != cb || ca == 0) return ca - cb;
    }
}
// Upper-cases a string in place (strupr); returns it.
inline char* ascii_strupr(char* s) {
    for (char* p = s; *p; p++) *p = char(ascii_toupper(uint8_t(*p)));
    return s;
}
