// Code page 437 against UTF-8: decoding, the test for UTF-8 text, and the
// conversions both ways.
#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"

TEST(Utf8, DecodesValidSequencesAndRefusesTheRest) {
    struct {
        std::string bytes;
        size_t len;
        char32_t c;
    } cases[] = {
        {"A", 1, 'A'},
        {"\x7F", 1, 0x7F},
        {"\xC3\xA9", 2, 0xE9},
        {"\xDF\xBF", 2, 0x7FF},
        {"\xE2\x82\xAC", 3, 0x20AC},
        {"\xEF\xBB\xBF", 3, 0xFEFF},
        {"\xF0\x9F\x98\x80", 4, 0x1F600},
        {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"\xC2\x80", 2, 0x80},               // the least of each length
        {"\xE0\xA0\x80", 3, 0x800},
        {"\xF0\x90\x80\x80", 4, 0x10000},
        {"\xED\x9F\xBF", 3, 0xD7FF},          // either side of the surrogates
        {"\xEE\x80\x80", 3, 0xE000},
        {"\xED\xBF\xBF", 0, 0},
        {"\xC3\xA9x", 2, 0xE9},              // only the first sequence
        {"\x80", 0, 0},                      // a continuation byte alone
        {"\xC0\xAF", 0, 0},                  // overlong '/'
        {"\xE0\x9F\xBF", 0, 0},              // overlong below U+0800
        {"\xF0\x8F\xBF\xBF", 0, 0},          // overlong below U+10000
        {"\xED\xA0\x80", 0, 0},              // a surrogate
        {"\xF4\x90\x80\x80", 0, 0},          // past U+10FFFF
        {"\xC3", 0, 0},                      // cut short
        {"\xE2\x82", 0, 0},
        {"\xC3(", 0, 0},                     // not a continuation
        {"\xF8\x88\x80\x80\x80", 0, 0},      // five-byte form
        {"\xFF", 0, 0},
    };
    for (auto& k : cases) {
        char32_t c = 0xDEAD;
        EXPECT_EQ(utf8_decode(k.bytes.data(), k.bytes.size(), &c), k.len) << k.bytes;
        if (k.len) {
            EXPECT_EQ(c, k.c) << k.bytes;
        }
    }
    char32_t c;
    EXPECT_EQ(utf8_decode("", 0, &c), 0u);
}

TEST(Utf8, TextIsUtf8WhenValidAndBeyondAscii) {
    struct {
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"", false},
        {"plain ASCII\n", false},
        {"caf\xC3\xA9", true},
        {"\xEF\xBB\xBF" "ASCII after a byte order mark", true},
        {"caf\xC3\xA9 and caf\xE9", false},   // one Latin-1 byte spoils it
        {"\x84pfel", false},                  // code page 437
        {"end cut \xE2\x82", false},
    };
    for (auto& k : cases) EXPECT_EQ(utf8_has_multibyte(k.bytes.data(), k.bytes.size()), k.utf8) << k.bytes;
}

TEST(Cp437, CharactersToBytes) {
    struct {
        char32_t c;
        int byte;
    } cases[] = {
        {'A', 'A'},    {0x09, 0x09},   {0x7F, 0x7F},   {0xC7, 0x80},  {0xE9, 0x82},
        {0xC4, 0x8E},  {0xDF, 0xE1},   {0xB0, 0xF8},   {0xBD, 0xAB},  {0x2592, 0xB1},
        {0x25A0, 0xFE}, {0xA0, 0xFF},  {0x20AC, -1},   {0x2014, -1},  {0x1F600, -1},
        {0xFEFF, -1},   {0x80, -1},     {0x9F, -1},
    };
    for (auto& k : cases) EXPECT_EQ(cp437_from_char(k.c), k.byte) << std::hex << uint32_t(k.c);
}

// A capital the code page lacks is typed as its small letter; any other
// character as its own byte, or none.
TEST(Cp437, TypedCharactersToBytes) {
    struct {
        char32_t c;
        int byte;
    } cases[] = {
        {'A', 'A'},    {0xE9, 0x82},  {0xC9, 0x90},  {0xC0, 0x85},  {0xC2, 0x83},  {0xC8, 0x8A},
        {0xCA, 0x88},  {0xCB, 0x89},  {0xCE, 0x8C},  {0xCF, 0x8B},  {0xD4, 0x93},  {0xDB, 0x96},
        {0xD9, 0x97},  {0x178, 0x98}, {0xC1, 0xA0},  {0xCD, 0xA1},  {0xD3, 0xA2},  {0xDA, 0xA3},
        {0xC3, -1},    {0xD7, -1},    {0xD8, -1},    {0xDE, -1},    {0x09, -1},    {0x20AC, -1},
        {0x20, 0x20},  {0x7E, 0x7E},  {0x1F, -1},    {0x7F, -1},    {0xBF, 0xA8},  {0xE0, 0x85},
        {0xC7, 0x80},  // the first of the upper half
    };
    for (auto& k : cases) EXPECT_EQ(cp437_from_unicode(k.c), k.byte) << std::hex << uint32_t(k.c);
}

TEST(Cp437, CaseFoldsAToZAndTheLetterPairs) {
    EXPECT_EQ(cp437_casecmp("LE CAF\x90", "le caf\x82"), 0);
    EXPECT_EQ(cp437_casecmp("\x80\x9A\x90\x8E\x8F\x92\x99\xA5", "\x87\x81\x82\x84\x86\x91\x94\xA4"), 0);
    EXPECT_NE(cp437_casecmp("caf\x82", "cafe"), 0);
    EXPECT_NE(cp437_casecmp("\x85", "a"), 0);
    EXPECT_LT(cp437_casecmp("ab", "abc"), 0);
    // Only the eight capitals fold: every other byte from 0x80 up is its own.
    std::string folded;
    for (int b = 0x80; b < 0x100; b++)
        if (cp437_tolower(uint8_t(b)) != b) folded += char(b);
    EXPECT_EQ(folded, "\x80\x8E\x8F\x90\x92\x99\x9A\xA5");
}

TEST(Cp437, BytesToUtf8WithOrWithoutControlGlyphs) {
    struct {
        std::string text;
        bool glyphs;
        std::string utf8;
    } cases[] = {
        {"Paris", true, "Paris"},
        {"caf\x82", false, "caf\xC3\xA9"},
        {"\xB0\xDB\xFE", false, "\xE2\x96\x91\xE2\x96\x88\xE2\x96\xA0"},
        {"a\x1B[2Jb\x07", false, "a\x1B[2Jb\x07"},
        {"a\x1B[2Jb\x07", true, "a\xE2\x86\x90[2Jb\xE2\x80\xA2"},
        {"\x7F\x01", true, "\xE2\x8C\x82\xE2\x98\xBA"},
        {std::string("\0", 1), true, " "},
    };
    for (auto& k : cases) EXPECT_EQ(cp437_to_utf8(k.text, k.glyphs), k.utf8) << k.text;
}

TEST(Cp437, Utf8ToBytesNamesWhatItCannotHold) {
    struct {
        std::string utf8;
        bool ok;
        std::string text;
        char32_t bad;
    } cases[] = {
        {"caf\xC3\xA9 \xC2\xBD", true, "caf\x82 \xAB", 0},
        {"", true, "", 0},
        {"5 \xE2\x82\xAC", false, "", 0x20AC},
        {"x\xE9y", false, "", 0xFFFD},
        {std::string("a\0b", 3), true, std::string("a\0b", 3), 0},
    };
    for (auto& k : cases) {
        std::string out = "left over";
        char32_t bad = 0;
        EXPECT_EQ(utf8_to_cp437(k.utf8, &out, &bad), k.ok) << k.utf8;
        if (k.ok) {
            EXPECT_EQ(out, k.text);
        }
        EXPECT_EQ(bad, k.bad) << k.utf8;
    }
}

// Every byte from 0x80 up has a glyph of its own, so it comes back as itself.
TEST(Cp437, TheUpperHalfSurvivesTheRoundTrip) {
    for (int b = 0x80; b <= 0xFF; b++) {
        std::string out;
        ASSERT_TRUE(utf8_to_cp437(cp437_to_utf8(std::string(1, char(b)), false), &out, nullptr)) << b;
        EXPECT_EQ(out, std::string(1, char(b))) << b;
    }
}
