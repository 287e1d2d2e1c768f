// What every layer shares: ASCII classes and case that stop at the ends of
// their ranges whatever the locale, Alt + letter key codes, and little-endian
// byte order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/pcdefs.h"

namespace {

// The classes of a byte as letters: u upper, l lower, d digit, s space, p printable.
std::string Classes(int c) {
    std::string s;
    if (ascii_isupper(c)) s += 'u';
    if (ascii_islower(c)) s += 'l';
    if (ascii_isalpha(c) != (ascii_isupper(c) || ascii_islower(c))) s += '!';
    if (ascii_isdigit(c)) s += 'd';
    if (ascii_isalnum(c) != (ascii_isalpha(c) || ascii_isdigit(c))) s += '!';
    if (ascii_isspace(c)) s += 's';
    if (ascii_isprint(c)) s += 'p';
    return s;
}

TEST(AsciiClasses, EachRangeStopsAtItsEnds) {
    const std::pair<int, const char*> cases[] = {
        {'@', "p"},   {'A', "up"},  {'Z', "up"},  {'[', "p"},   {'`', "p"},   {'a', "lp"},
        {'z', "lp"},  {'{', "p"},   {'/', "p"},   {'0', "dp"},  {'9', "dp"},  {':', "p"},
        {0x08, ""},   {'\t', "s"},  {'\r', "s"},  {0x0E, ""},   {' ', "sp"},  {0x1F, ""},
        {'~', "p"},   {0x7F, ""},   {0x84, ""},   {0xC4, ""},
    };
    for (auto [c, classes] : cases) EXPECT_EQ(Classes(c), classes) << c;
}

TEST(AsciiClasses, OnlyTheSevenBitLettersChangeCase) {
    const struct {
        int c, upper, lower;
    } cases[] = {
        {'a', 'A', 'a'}, {'z', 'Z', 'z'}, {'A', 'A', 'a'}, {'Z', 'Z', 'z'},
        {'@', '@', '@'}, {'[', '[', '['}, {'`', '`', '`'}, {'{', '{', '{'}, {0x84, 0x84, 0x84},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(ascii_toupper(k.c), k.upper) << k.c;
        EXPECT_EQ(ascii_tolower(k.c), k.lower) << k.c;
    }
    char text[] = "Mixed az AZ @[`{ \x84";
    EXPECT_STREQ(ascii_strupr(text), "MIXED AZ AZ @[`{ \x84");
}

TEST(AsciiClasses, CaseBlindComparisonTakesBytesUnsigned) {
    const struct {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"Quiz.LXD", "quiz.lxd", 0}, {"", "", 0},     {"a", "B", -1},      {"b", "A", 1},
        {"ab", "abc", -1},           {"abc", "AB", 1}, {"\x84", "z", 1},
    };
    for (const auto& k : cases) {
        int got = ascii_casecmp(k.a, k.b);
        EXPECT_EQ((got > 0) - (got < 0), k.sign) << k.a << " " << k.b;
    }
}

TEST(AltKeys, LettersOfEitherCaseAndBack) {
    for (int i = 0; i < 26; i++) {
        int16_t key = pc_altkey('A' + i);
        EXPECT_EQ(pc_altkey('a' + i), key) << i;
        EXPECT_EQ(pc_altletter(key), 'A' + i) << i;
    }
    EXPECT_EQ(pc_altkey('A'), pc_extkey(0x1E));
    EXPECT_EQ(pc_altkey('z'), pc_extkey(0x2C));
    for (int c : {int('@'), int('['), int('`'), int('{'), int('1'), 0x84})
        EXPECT_EQ(pc_altkey(c), 0) << c;
    for (int key : {int(K_F1), int('A'), 0}) EXPECT_EQ(pc_altletter(key), 0) << key;
}

TEST(ByteOrder, LittleEndianBothWays) {
    uint8_t b[6] = {};
    le_put16(b, 0xBEEF);
    le_put32(b + 2, 0x12345678);
    const uint8_t want[] = {0xEF, 0xBE, 0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(std::memcmp(b, want, sizeof want), 0);
    EXPECT_EQ(le_get16(b), 0xBEEF);
    EXPECT_EQ(le_get32(b + 2), 0x12345678u);
    const uint8_t high[] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(le_get32(high), 0xFFFFFFFFu);
}

}  // namespace
