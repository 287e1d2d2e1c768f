// The key decoder: the bytes a terminal sends become PC key codes; control
// sequences, however long or slow, never become typed text.
#include <gtest/gtest.h>

#include <curses.h>
#include <fcntl.h>
#include <term.h>
#include <unistd.h>
#undef lines
#undef columns

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/term.h"

namespace {

// The built-in sequences behind a description's own keys.
TermKeyMap MapOf(const std::vector<TermKeyCap>& caps) {
    TermKeyMap map;
    term_load_keys(&map, caps);
    return map;
}

// Every key the pieces make, with a pause long enough to give up what is
// held after each piece, as the front would.
std::vector<int> Decode(const TermKeyMap& map, const std::vector<std::string>& pieces) {
    KeyDecoder d(&map, 100);
    std::vector<int> keys;
    // Each call gets a zeroed array, so that a key count read off what lies
    // past the keys shows.
    auto take = [&keys](int16_t* out, int n) { keys.insert(keys.end(), out, out + n); };
    for (const std::string& piece : pieces) {
        for (char c : piece) {
            int16_t out[KeyDecoder::kMaxKeys] = {};
            take(out, d.Feed(uint8_t(c), out));
        }
        int16_t out[KeyDecoder::kMaxKeys] = {};
        take(out, d.Expire(out));
    }
    return keys;
}

constexpr int16_t kShiftF1 = 256 + 0x54, kShiftF9 = 256 + 0x5C;

TEST(KeyDecoder, BytesBecomeKeyCodes) {
    struct Case {
        const char* what;
        std::vector<TermKeyCap> caps;   // the terminal's description
        std::vector<std::string> pieces;
        std::vector<int> keys;
    };
    const std::string many_params = "\033[" + std::string(200, '1') + "~";
    const TermKeyCap xfree86_sf1 = {"kf13", "\033O2P"};
    // The longest sequence the decoder keeps, and one a byte longer.
    const std::string longest = "\033[" + std::string(29, '1') + "~";
    const std::string too_long = "\033[" + std::string(30, '2') + "~";
    const Case cases[] = {
        {"Enter, Ctrl-J, DEL, BS, Tab, Ctrl-C", {}, {"\r\n\x7f\b\t\x03"}, {13, 13, 8, 8, 9, 3}},
        {"NUL is no key", {}, {std::string("\0a", 2)}, {'a'}},
        {"UTF-8 e acute, then a letter", {}, {"\xc3\xa9x"}, {130, 'x'}},
        {"UTF-8 pound, the least lead byte", {}, {"\xc2\xa3"}, {0x9C}},
        {"a box line of three bytes, then a letter", {}, {"\xe2\x95\x90x"}, {0xCD, 'x'}},
        {"no code page form", {}, {"\xe2\x82\xac" "a"}, {'a'}},
        {"a character cut short", {}, {"\xc3" "a"}, {'a'}},
        {"a stray continuation byte", {}, {"\x80" "a"}, {'a'}},
        {"a C1 control is no character", {}, {"\xc2\x80" "a"}, {'a'}},
        {"a surrogate is no character", {}, {"\xed\xa0\x80" "a"}, {'a'}},
        {"a character cut by a pause", {}, {"\xc3", "\xa9" "a"}, {'a'}},
        {"Esc alone", {}, {"\033"}, {27}},
        {"Esc twice", {}, {"\033\033"}, {27, 27}},
        {"Esc then a digit", {}, {"\0331"}, {27, '1'}},
        {"Esc then Tab where no key sends it", {}, {"\033\t"}, {27, 9}},
        {"Alt-A, Alt-X", {}, {"\033a\033X"}, {pc_altkey('A'), pc_altkey('X')}},
        {"a pause after Esc makes it a key", {}, {"\033", "[A"}, {27, '[', 'A'}},
        {"cursor keys both modes", {}, {"\033[A\033OB"}, {K_UP, K_DOWN}},
        {"Ctrl-End", {}, {"\033[1;5F"}, {K_CTRLEND}},
        {"F1 and F10", {}, {"\033OP\033[21~"}, {K_F1, K_F10}},
        {"Linux console F1, slow or not", {}, {"\033[[A\033[[", "B"}, {K_F1, K_F2}},
        {"the description's own key wins", {{"kf5", "\033Ot"}}, {"\033Ot"}, {K_F5}},
        {"keypad in application mode", {}, {"\033Oq\033OM"}, {'1', 13}},
        {"and where the description names it", {{"ka1", "\033Ow"}}, {"\033Ow"}, {'7'}},
        {"unknown sequence dropped whole", {}, {"\033[99~b"}, {'b'}},
        {"ten parameters, none typed", {}, {"\033[1;2;3;4;5;6;7;8;9;10~z"}, {'z'}},
        {"a sequence longer than any kept", {}, {many_params + "z"}, {'z'}},
        {"the longest kept is a key, one byte more none", {{"kf5", longest}, {"kf6", too_long}},
         {longest + "x" + too_long + "y"}, {K_F5, 'x', 'y'}},
        {"unknown SS3 key dropped whole", {}, {"\033Oz" "b"}, {'b'}},
        {"Esc O then Enter is Alt-O, Enter", {}, {"\033O\r"}, {pc_altkey('O'), 13}},
        {"Esc O alone is Alt-O", {}, {"\033O"}, {pc_altkey('O')}},
        {"a pause after Esc O", {}, {"\033O", "P"}, {pc_altkey('O'), 'P'}},
        {"a sequence cut by a control byte", {}, {"\033[1\rx"}, {13, 'x'}},
        {"the least final byte", {}, {"\033[@x\033[1@y"}, {'x', 'y'}},
        {"a whole sequence that the map's keys go on from, then a byte none has", {}, {"\033[[x"}, {'x'}},
        {"a cut sequence waits for its end", {}, {"\033[99", "~x"}, {'x'}},
        {"a pause inside a sequence types none of it", {}, {"\033[1;5", "D"}, {K_CTRLLEFT}},
        {"and once more", {}, {"\033[", "1;5", "D", "x"}, {K_CTRLLEFT, 'x'}},
        {"a parameter after an intermediate", {}, {"\033[1 2~x"}, {'x'}},
        {"a byte no sequence holds drops all of it", {}, {"\x50\x1b\x5b\xfe\x63x"}, {'P', 'x'}},
        {"and so does DEL", {}, {"\033[1\x7f" "5~x"}, {'x'}},
        {"and a blank after it", {}, {"\033[1\x7f 5~x"}, {'x'}},
        // xterm-xfree86's Shift-F1 is Esc O with a parameter.
        {"Esc O with a parameter", {xfree86_sf1}, {"\033O2Px"}, {kShiftF1, 'x'}},
        {"and in pieces", {xfree86_sf1}, {"\033O2", "P"}, {kShiftF1}},
        {"Esc O with a parameter no key sends", {}, {"\033O5Qx"}, {'x'}},
        {"Esc, then Esc O and an intermediate", {}, {"\x1b\x1bO(", "Px"}, {27, 'x'}},
        {"the first and last intermediates and parameters", {}, {"\033O P\033O/P\033O0P\033O?Px"}, {'x'}},
        // rxvt and Eterm end F21, F22 and their shifted keys with '$'.
        {"rxvt's F21 ends at '$'", {{"kf21", "\033[23$"}}, {"\033[23$x"}, {kShiftF9, 'x'}},
        {"a '$' no key sends ends it too", {}, {"\033[3$x"}, {'x'}},
        // The Linux console's Shift-Tab is Esc and Tab.
        {"a two-byte key", {{"kcbt", "\033\t"}}, {"\033\tx"}, {K_STAB, 'x'}},
        {"and one that a longer key goes on from, then a pause", {{"kcbt", "\033\t"}, {"kf5", "\033\tP"}},
         {"\033\t", "x"}, {K_STAB, 'x'}},
        // vt52's keys are Esc and a letter, or Esc ? and a letter.
        {"vt52", {{"kcuu1", "\033A"}, {"kf5", "\033?t"}},
         {"\033A\033?t\033?z\033?", "\033B"}, {K_UP, K_F5, 27, '?', 'z', 27, '?', pc_altkey('B')}},
        // Mach's Delete ends where no final byte does.
        {"a key the rules would not end", {{"kdch1", "\033[9"}}, {"\033[9x"}, {K_DEL, 'x'}},
        // cons25: a key of its own (Ctrl-Shift-F6) that a built-in one goes on
        // from, and Delete as DEL.
        {"a description keeps its own keys", {{"kf42", "\033[["}, {"kdch1", "\x7f"}, {"kbs", "\b"}},
         {"\033[[A\x7f\b"}, {'A', K_DEL, K_BS}},
        {"a mouse report is no key", {{"kmous", "\033[<"}}, {"\033[<0;10;5Mx"}, {'x'}},
        {"a key sending Esc alone takes no sequence away", {{"kcbt", "\033"}}, {"\033[A"}, {K_UP}},
        {"a control byte the PC has no key for stays itself", {{"kf37", "\x01"}}, {"\x01"}, {1}},
        {"an own key clashing before one that does not", {{"kf1", "\033[["}, {"kf2", "\033OQ"}},
         {"\033[[A"}, {K_F1, 'A'}},
        {"Esc and a byte from 0x80 up that a key goes on from", {{"kf5", "\033\xe9Z"}}, {"\033\xe9x"},
         {27, 'x'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode(MapOf(c.caps), c.pieces), c.keys);
    }
}

// terminfo's function keys come in sets of twelve (alone, Shift, Ctrl,
// Ctrl-Shift, Alt), of which the PC has all but Ctrl-Shift; its cursor keys
// take Alt as 3 and Ctrl as 5.
TEST(KeyDecoder, TerminfoNamesBecomePcKeys) {
    const std::pair<const char*, int> cases[] = {
        {"kf1", K_F1},         {"kf10", K_F10},       {"kf11", 256 + 0x85},  {"kf12", 256 + 0x86},
        {"kf13", kShiftF1},    {"kf23", 256 + 0x87},  {"kf24", 256 + 0x88},  {"kf25", 256 + 0x5E},
        {"kf36", 256 + 0x8A},  {"kf37", 0},           {"kf48", 0},           {"kf49", 256 + 0x68},
        {"kf60", 256 + 0x8C},  {"kf61", 0},           {"kf0", 0},            {"kf", 0},
        {"kfx", 0},            {"kf100", 0},          {"kUP", K_UP},         {"kUP3", 256 + 0x98},
        {"kUP5", 256 + 0x8D},  {"kUP2", 0},           {"kDC5", 256 + 0x93},  {"kri", K_UP},
        {"kcbt2", K_STAB},     {"kmous", 0},
    };
    for (auto [name, key] : cases) EXPECT_EQ(term_cap_key(name), key) << name;
}

// Where two keys of a description send the same bytes, a named key counts
// before a function key, that before a cursor key with Alt or Ctrl, and any
// of them before a key the PC has not.
TEST(KeyDecoder, KeysSendingTheSameBytesCountInOrder) {
    const struct {
        std::vector<TermKeyCap> caps;
        int key;
    } cases[] = {
        {{{"kf60", "\033[X"}, {"kcuu1", "\033[X"}}, K_UP},
        {{{"kUP3", "\033[X"}, {"kf1", "\033[X"}}, K_F1},
        {{{"kf40", "\033[X"}, {"kDC5", "\033[X"}}, 256 + 0x93},
        {{{"kf2", "\033[X"}, {"kf1", "\033[X"}}, K_F1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caps[0].name);
        EXPECT_EQ(Decode(MapOf(c.caps), {"\033[X"}), std::vector<int>{c.key});
    }
}

// Keys loaded again replace those loaded before.
TEST(KeyDecoder, LoadingKeysAgainReplacesThem) {
    TermKeyMap map;
    term_load_keys(&map, {{"kf5", "\033[A"}});
    term_load_keys(&map, {});
    EXPECT_EQ(Decode(map, {"\033[A"}), std::vector<int>{K_UP});
}

// A lone Esc waits the Esc delay; a control sequence waits for its final
// byte without a clock.
TEST(KeyDecoder, OnlyEscWaitsOnTheClock) {
    TermKeyMap map = MapOf({});
    KeyDecoder d(&map, 40);
    int16_t out[KeyDecoder::kMaxKeys];
    EXPECT_EQ(d.PendingWait(), -1);
    EXPECT_EQ(d.Feed(0x1B, out), 0);
    EXPECT_EQ(d.PendingWait(), 40);
    EXPECT_EQ(d.Feed('[', out), 0);
    EXPECT_EQ(d.Feed('1', out), 0);
    EXPECT_EQ(d.PendingWait(), -1);
    EXPECT_EQ(d.Expire(out), 0);
    EXPECT_EQ(d.Feed('5', out), 0);
    ASSERT_EQ(d.Feed('~', out), 1);
    EXPECT_EQ(out[0], K_F5);
    EXPECT_EQ(d.Feed(0x1B, out), 0);
    EXPECT_EQ(d.Feed('O', out), 0);
    EXPECT_EQ(d.PendingWait(), 40);
    EXPECT_EQ(d.Expire(out), 1);
    // A character's first bytes wait a second for the rest, and its last
    // byte ends the wait: characters of three and four bytes, the last lead
    // byte among them.
    for (const std::string c : {"\xe0\xa0\x80", "\xf0\x9f\x98\x80", "\xf4\x8f\xbf\xbf"}) {
        for (size_t i = 0; i < c.size(); i++) {
            EXPECT_EQ(d.PendingWait(), i ? 1000 : -1) << i;
            d.Feed(uint8_t(c[i]), out);
        }
        EXPECT_EQ(d.PendingWait(), -1);
    }
}

TEST(KeyDecoder, OneByteLocaleUsesItsTable) {
    TermKeyMap map = MapOf({});
    map.utf8 = false;
    map.high[0xE9 - 0x80] = 130;   // e acute in Latin-1
    map.high[0] = 0xC4;            // a box line in KOI8-R
    EXPECT_EQ(Decode(map, {"\xe9\xc3\x80"}), (std::vector<int>{130, 0xC4}));
    EXPECT_EQ(Decode(map, {"\033\xe9"}), (std::vector<int>{27, 130}));
}

// The names of the terminfo entries on this machine, where terminfo looks.
std::set<std::string> InstalledTerminals() {
    std::vector<std::string> dirs;
    if (const char* t = std::getenv("TERMINFO")) dirs.push_back(t);
    if (const char* h = std::getenv("HOME")) dirs.push_back(std::string(h) + "/.terminfo");
    std::string list = std::getenv("TERMINFO_DIRS") ? std::getenv("TERMINFO_DIRS") : "";
    list += ":/etc/terminfo:/lib/terminfo:/usr/share/terminfo:/usr/lib/terminfo";
    for (size_t at = 0, colon; at <= list.size(); at = colon + 1) {
        colon = std::min(list.find(':', at), list.size());
        if (colon > at) dirs.push_back(list.substr(at, colon - at));
    }
    namespace fs = std::filesystem;
    std::set<std::string> names;
    std::error_code ec;
    for (const std::string& dir : dirs)
        for (const fs::directory_entry& sub : fs::directory_iterator(dir, ec))
            if (sub.is_directory(ec))
                for (const fs::directory_entry& f : fs::directory_iterator(sub.path(), ec))
                    names.insert(f.path().filename().string());
    return names;
}

std::string Shown(const std::string& bytes) {
    std::string s;
    for (unsigned char c : bytes) {
        char hex[8];
        std::snprintf(hex, sizeof hex, c == 0x1B ? "\\E" : c < 0x20 || c >= 0x7F ? "\\x%02x" : "%c", c);
        s += hex;
    }
    return s;
}

// A description's extended keys count, each of them, after its standard
// ones; its other capabilities do not.
TEST(KeyDecoder, ExtendedKeysOfADescriptionCount) {
    char dir[] = "/tmp/lexora-terminfo-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string source = std::string(dir) + "/keys.src";
    FILE* f = std::fopen(source.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("lexora-ext|extended keys,\n\tXb, Xn#1, kcuu1=\\EOA, kDN5=\\E[1;5B, kUP5=\\E[1;5A, xs=x,\n", f);
    std::fclose(f);
    ASSERT_EQ(std::system(("tic -x -o " + std::string(dir) + " " + source).c_str()), 0);
    setenv("TERMINFO", dir, 1);
    int null = open("/dev/null", O_RDWR);
    int found = 0;
    ASSERT_EQ(setupterm("lexora-ext", null, &found), OK);
    std::vector<std::string> names;
    for (const TermKeyCap& c : term_key_caps()) names.push_back(c.name + "=" + Shown(c.bytes));
    del_curterm(cur_term);
    close(null);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(names, (std::vector<std::string>{"kcuu1=\\EOA", "kDN5=\\E[1;5B", "kUP5=\\E[1;5A"}));
}

// Every key of every terminal described on this machine decodes as its key
// (or as nothing, where the PC has no such key), leaves the next byte
// typed, and makes the same key when a pause comes anywhere inside its
// control sequence.
TEST(KeyDecoder, EveryKeyOfEveryInstalledTerminal) {
    int null = open("/dev/null", O_RDWR);
    ASSERT_GE(null, 0);
    int described = 0;
    for (const std::string& name : InstalledTerminals()) {
        SCOPED_TRACE(name);
        int found = 0;
        if (setupterm(name.c_str(), null, &found) != OK) {
            ADD_FAILURE() << "terminfo does not load it";
            continue;
        }
        std::vector<TermKeyCap> caps = term_key_caps();
        del_curterm(cur_term);
        TermKeyMap map = MapOf(caps);
        bool any = false;
        for (const TermKeyCap& c : caps) {
            bool control = c.bytes.size() == 1 && (uint8_t(c.bytes[0]) < 0x20 || c.bytes[0] == 0x7F);
            bool sequence = c.bytes.size() >= 2 && c.bytes[0] == '\033';
            if (c.name == "kmous" || !(control || sequence)) continue;
            any = true;
            SCOPED_TRACE(c.name + "=" + Shown(c.bytes));
            // Its key: that of any key of the terminal sending the same bytes.
            std::set<int> keys;
            for (const TermKeyCap& o : caps)
                if (o.bytes == c.bytes && term_cap_key(o.name)) keys.insert(term_cap_key(o.name));
            // Where the PC has none: what the common emulators mean by the
            // same bytes, or the character the byte is, or nothing.
            if (keys.empty())
                for (const TermKeySeq& k : MapOf({}).seqs)
                    if (k.bytes == c.bytes) keys.insert(k.key);
            if (keys.empty() && control) keys.insert(term_char_key(uint8_t(c.bytes[0])));
            // One press of it: its key, or nothing where the PC has none.
            std::vector<int> once;
            std::vector<int> twice = Decode(map, {c.bytes + c.bytes + "x"});
            if (!keys.empty() && !twice.empty()) {
                EXPECT_EQ(keys.count(twice[0]), 1u) << "decoded as " << twice[0];
                once = {twice[0]};
            }
            std::vector<int> typed = once;
            typed.push_back('x');
            std::vector<int> both = once;
            both.insert(both.end(), typed.begin(), typed.end());
            EXPECT_EQ(twice, both);
            for (size_t at = c.bytes[1] == '[' ? 2 : 3; sequence && at < c.bytes.size(); at++)
                EXPECT_EQ(Decode(map, {c.bytes.substr(0, at), c.bytes.substr(at) + "x"}), typed)
                    << "paused after " << at << " bytes";
        }
        described += any;
    }
    close(null);
    EXPECT_GT(described, 0) << "no terminfo entry with keys found";
}

}  // namespace
