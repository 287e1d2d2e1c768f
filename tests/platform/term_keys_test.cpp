// The key decoder: the bytes a terminal sends become PC key codes; control
// sequences, however long or slow, never become typed text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/term.h"

namespace {

TermKeyMap XtermMap() {
    TermKeyMap map;
    map.seqs.push_back({"\033Ot", K_F5});   // a description's own key comes before the built-ins
    term_builtin_keys(&map);
    return map;
}

// Every key the bytes make, the held part given up at the end as a pause would.
std::vector<int> Decode(const TermKeyMap& map, const std::string& bytes) {
    KeyDecoder d(&map, 100);
    std::vector<int> keys;
    int16_t out[2];
    for (char c : bytes)
        for (int i = 0, n = d.Feed(uint8_t(c), out); i < n; i++) keys.push_back(out[i]);
    for (int i = 0, n = d.Expire(out); i < n; i++) keys.push_back(out[i]);
    return keys;
}

TEST(KeyDecoder, BytesBecomeKeyCodes) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<int> keys;
    };
    const std::string many_params = "\033[" + std::string(200, '1') + "~";
    const Case cases[] = {
        {"Enter, Ctrl-J, DEL, BS, Tab, Ctrl-C", "\r\n\x7f\b\t\x03", {13, 13, 8, 8, 9, 3}},
        {"NUL is no key", std::string("\0a", 2), {'a'}},
        {"UTF-8 e acute, then a letter", "\xc3\xa9x", {130, 'x'}},
        {"no code page form", "\xe2\x82\xac" "a", {'a'}},
        {"a character cut short", "\xc3" "a", {'a'}},
        {"a stray continuation byte", "\x80" "a", {'a'}},
        {"Esc alone", "\033", {27}},
        {"Esc twice", "\033\033", {27, 27}},
        {"Esc then a digit", "\0331", {27, '1'}},
        {"Alt-A, Alt-X", "\033a\033X", {pc_altkey('A'), pc_altkey('X')}},
        {"cursor keys both modes", "\033[A\033OB", {K_UP, K_DOWN}},
        {"Ctrl-End", "\033[1;5F", {K_CTRLEND}},
        {"F1 and F10", "\033OP\033[21~", {K_F1, K_F10}},
        {"Linux console F1", "\033[[A", {K_F1}},
        {"the description's own key wins", "\033Ot", {K_F5}},
        {"keypad in application mode", "\033Oq\033OM", {'1', 13}},
        {"unknown sequence dropped whole", "\033[99~b", {'b'}},
        {"ten parameters, none typed", "\033[1;2;3;4;5;6;7;8;9;10~z", {'z'}},
        {"a sequence longer than any kept", many_params + "z", {'z'}},
        {"unknown SS3 key dropped whole", "\033Oz" "b", {'b'}},
        {"Esc O then Enter is Alt-O, Enter", "\033O\r", {pc_altkey('O'), 13}},
        {"Esc O alone is Alt-O", "\033O", {pc_altkey('O')}},
        {"a sequence cut by a control byte", "\033[1\r", {13}},
        {"a cut sequence is dropped", "\033[12", {}},
    };
    TermKeyMap map = XtermMap();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode(map, c.bytes), c.keys);
    }
}

// A lone Esc waits the Esc delay; a started sequence waits far longer for
// its rest, so pieces that come apart over a network still make one key.
TEST(KeyDecoder, SequenceInPiecesIsOneKey) {
    TermKeyMap map = XtermMap();
    KeyDecoder d(&map, 40);
    int16_t out[2];
    EXPECT_EQ(d.PendingWait(), -1);
    EXPECT_EQ(d.Feed(0x1B, out), 0);
    EXPECT_EQ(d.PendingWait(), 40);
    EXPECT_EQ(d.Feed('[', out), 0);
    EXPECT_EQ(d.Feed('1', out), 0);
    EXPECT_GT(d.PendingWait(), 40);
    EXPECT_EQ(d.Feed('5', out), 0);
    ASSERT_EQ(d.Feed('~', out), 1);
    EXPECT_EQ(out[0], K_F5);
    EXPECT_EQ(d.PendingWait(), -1);
    EXPECT_EQ(d.Expire(out), 0);
}

TEST(KeyDecoder, OneByteLocaleUsesItsTable) {
    TermKeyMap map = XtermMap();
    map.utf8 = false;
    map.high[0xE9 - 0x80] = 130;   // e acute in Latin-1
    EXPECT_EQ(Decode(map, "\xe9\xc3"), (std::vector<int>{130}));
    EXPECT_EQ(Decode(map, "\033\xe9"), (std::vector<int>{27, 130}));
}

}  // namespace
