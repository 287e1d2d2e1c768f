// Code page 437: the glyph of every byte, and the byte of a Unicode character.
#include "platform/cp437.h"

#include <cstring>
#include <iterator>

#include "platform/pcdefs.h"

namespace {

// Control bytes have glyphs too, as on the PC screen; NUL shows as a blank.
const char32_t kGlyph[] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
static_assert(std::size(kGlyph) == 256);

// Every glyph lies in the Basic Multilingual Plane: three bytes at most, and the NUL.
char utf8[std::size(kGlyph)][4];
bool utf8_ready = false;

// Splits each glyph's code into groups of six bits. Byte 0x80 is U+00C7 and becomes C3 87; byte
// 0xB0 is U+2591 and becomes E2 96 91.
void BuildUtf8() {
    for (int b = 0; b < 256; b++) {
        char32_t c = kGlyph[b];
        char* p = utf8[b];
        if (c < 0x80) {
            *p++ = char(c);
        } else if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
        *p = 0;
    }
    // Set last, when every entry is complete.
    utf8_ready = true;
}

}  // namespace

char32_t cp437_unicode(uint8_t byte) {
    return kGlyph[byte];
}

// The pointer leads into the static table: it stays valid, and the caller must not free it. Byte 0
// gives a blank, not an empty string.
const char* cp437_utf8(uint8_t byte) {
    if (!utf8_ready) BuildUtf8();
    return utf8[byte];
}

// The lenient lookup: a capital that the code page lacks falls back to its small letter, so À
// gives the byte of à, 0x85. The result is -1 when neither exists, as for Ý.
int cp437_from_unicode(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return int(c);
    // The search starts at 128, so control characters and the glyphs of the low bytes, such as
    // U+263A, give -1. It runs before the fallback, so É keeps its own byte 0x90.
    for (int b = 128; b < 256; b++)
        if (kGlyph[b] == c) return b;
    // Latin-1's capitals lie 0x20 below their small letters (× and ß
    // excepted); Ÿ's small letter is ÿ.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return cp437_from_unicode(c + 0x20);
    if (c == 0x0178) return cp437_from_unicode(0xFF);
    return -1;
}

// The small letters lie at no fixed distance from their capitals here, so each pair outside ASCII
// is listed.
int cp437_tolower(uint8_t byte) {
    switch (byte) {
        case 0x80: return 0x87;   // Ç ç
        case 0x9A: return 0x81;   // Ü ü
        case 0x90: return 0x82;   // É é
        case 0x8E: return 0x84;   // Ä ä
        case 0x8F: return 0x86;   // Å å
        case 0x92: return 0x91;   // Æ æ
        case 0x99: return 0x94;   // Ö ö
        case 0xA5: return 0xA4;   // Ñ ñ
        default: return ascii_tolower(byte);
    }
}

// Both texts must end in NUL. The order is that of the folded byte values, not of an alphabet: é,
// 0x82, comes after z, 0x7A.
int cp437_casecmp(const char* a, const char* b) {
    for (;; a++, b++) {
        // The casts keep bytes from 0x80 up positive where char is signed; otherwise they would
        // miss their cases and sort before ASCII.
        int ca = cp437_tolower(uint8_t(*a)), cb = cp437_tolower(uint8_t(*b));
        if (ca != cb || !ca) return ca - cb;
    }
}

// Returns the number of bytes used, or 0 for empty, cut short or malformed input, and then *out is
// not written. A loop must stop on 0, since it would not advance.
size_t utf8_decode(const char* s, size_t n, char32_t* out) {
    const auto* p = reinterpret_cast<const uint8_t*>(s);
    if (n == 0) return 0;
    if (p[0] < 0x80) {
        *out = p[0];
        return 1;
    }
    size_t len;
    char32_t c, min;
    // The lead byte gives the length, its own share of the bits and the smallest value that needs
    // that length. C3 87 gives 3, then 3 * 64 + 7 = 0xC7. C0 80 gives 0, below the minimum of
    // 0x80, and is refused.
    if ((p[0] & 0xE0) == 0xC0) len = 2, c = p[0] & 0x1F, min = 0x80;
    else if ((p[0] & 0xF0) == 0xE0) len = 3, c = p[0] & 0x0F, min = 0x800;
    else if ((p[0] & 0xF8) == 0xF0) len = 4, c = p[0] & 0x07, min = 0x10000;
    else return 0;
    // Must come before the loop, which reads up to p[len - 1].
    if (n < len) return 0;
    for (size_t i = 1; i < len; i++) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode are not UTF-8.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    *out = c;
    return len;
}

bool utf8_has_multibyte(const char* s, size_t n) {
    // Plain ASCII, the common case, is told in one pass without branches.
    uint8_t any = 0;
    for (char c : std::string_view(s, n)) any |= uint8_t(c);
    if (!(any & 0x80)) return false;
    // A byte from 0x80 up decodes only as part of a longer character.
    for (size_t i = 0; i < n;) {
        char32_t c;
        size_t len = utf8_decode(s + i, n - i, &c);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

// The strict lookup: control characters keep their value and no capital falls back to a small
// letter, so a text is converted exactly or refused.
int cp437_from_char(char32_t c) {
    if (c < 0x80) return int(c);
    for (int b = 128; b < 256; b++)
        if (kGlyph[b] == c) return b;
    return -1;
}

std::string cp437_to_utf8(std::string_view s, bool control_glyphs) {
    std::string out;
    out.reserve(s.size());
    // Unchanged bytes are copied as runs. In "A", 0x82, "B", the "A" is appended when 0x82 is met,
    // then é, and the "B" after the loop.
    size_t same = 0;   // where the run of bytes that stay as they are begins
    for (size_t i = 0; i < s.size(); i++) {
        auto b = uint8_t(s[i]);
        // Without control_glyphs these bytes stay as they are, so tabs and line ends survive.
        bool control = b < 0x20 || b == 0x7F;
        if (b >= 0x80 || (control && control_glyphs)) {
            out.append(s.substr(same, i - same));
            out += cp437_utf8(b);
            same = i + 1;
        }
    }
    out.append(s.substr(same));
    return out;
}

// Stops at the first character it cannot convert, and *out then holds the part before it. s must
// not view *out, which is cleared first.
bool utf8_to_cp437(std::string_view s, std::string* out, char32_t* bad) {
    out->clear();
    for (size_t i = 0; i < s.size();) {
        char32_t c;
        size_t len = utf8_decode(s.data() + i, s.size() - i, &c);
        if (len == 0) {
            // Malformed input has no character to name, so U+FFFD, the replacement character,
            // stands for it. bad may be null.
            if (bad) *bad = 0xFFFD;
            return false;
        }
        int b = cp437_from_char(c);
        if (b < 0) {
            if (bad) *bad = c;
            return false;
        }
        *out += char(b);
        i += len;
    }
    return true;
}
