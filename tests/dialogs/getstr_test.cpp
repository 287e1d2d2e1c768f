// The line editor: what each key does to the field, what the caller gets
// back, and how the field and the cursor look.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scripted.h"
#include "winlib/winlib.h"

namespace {

// The field's window: borderless, screen row 5, columns 10 on.
constexpr int ROW = 5, COL = 10;

// What one run of the editor gave: the key WnGetStr returned and the caller's buffer afterwards.
// edit() starts key at -1, so a run that never reached the call is not mistaken for one that ended
// on a key.
struct Edit {
    int16_t key;
    std::string text;
};

Edit edit(const char* initial, int16_t width, Script script, const char* exitset = nullptr,
          const char* topic = nullptr) {
    Edit out{-1, ""};
    pc_start_script(std::move(script));
    pc_run_scripted([&] {
        WINDOW* w = WnOpen(1000, ROW, COL, 60, 1, 7, 7);
        char buf[80];
        std::snprintf(buf, sizeof buf, "%s", initial);
        out.key = WnGetStr(w, 0, 0, buf, width, topic, exitset);
        out.text = buf;
        WnClose(w);
    });
    return out;
}

struct Case {
    const char* what;
    const char* initial;
    int16_t width;
    std::vector<int> keys;
    const char* result;
};

TEST(GetStr, KeysAsTheyChangeTheField) {
    std::vector<int> right5(5, K_RIGHT);
    right5.push_back('x');
    const Case cases[] = {
        {"Enter keeps the text without trailing blanks", "abc  ", 10, {}, "abc"},
        {"typing overwrites from the end of the text", "ab", 10, {'c', 'd'}, "abcd"},
        {"a full field: the last cell is overwritten again and again", "abcde", 5, {'x', 'y'}, "abcdy"},
        {"insert into a full field drops the last character", "abcde", 5, {K_HOME, K_INS, 'z'}, "zabcd"},
        {"insert in the middle", "abd", 10, {K_LEFT, K_INS, 'c'}, "abcd"},
        {"Ins twice is overwrite again", "abd", 10, {K_LEFT, K_INS, K_INS, 'c'}, "abc"},
        {"Backspace blanks the cell before, nothing shifts", "abcd", 10, {K_LEFT, K_BS}, "ab d"},
        {"Backspace at position 0 does nothing", "abc", 10, {K_HOME, K_BS}, "abc"},
        {"Backspace at position 1 blanks the first cell", "abc", 10, {K_HOME, K_RIGHT, K_BS}, " bc"},
        {"Del pulls the rest left", "abcde", 10, {K_HOME, K_DEL}, "bcde"},
        {"Del at the last cell blanks it", "abcde", 5, {K_DEL}, "abcd"},
        {"Home", "abc", 10, {K_HOME, 'X'}, "Xbc"},
        {"End is the last cell of the field", "ab", 6, {K_END, 'z'}, "ab   z"},
        {"Left stops at 0", "ab", 10, {K_LEFT, K_LEFT, K_LEFT, K_LEFT, 'x'}, "xb"},
        {"Right stops at the last cell", "", 3, right5, "  x"},
        {"Tab to the next stop of 8", "", 20, {K_TAB, 'x'}, "        x"},
        {"Tab past the field does not move", "", 10, {K_TAB, K_TAB, 'x'}, "        x"},
        {"Tab from one stop to the next", "", 20, {K_TAB, K_TAB, 'x'}, "                x"},
        {"Tab onto the field's end does not move", "", 16, {K_TAB, K_TAB, 'x'}, "        x"},
        {"a field of one cell", "a", 1, {'b', 'c'}, "c"},
        {"a text longer than the field is cut to it", "abcdefgh", 5, {}, "abcde"},
        {"Shift+Tab from 12 goes to 0", "abcdefghijkl", 20, {K_STAB, 'X'}, "Xbcdefghijkl"},
        {"Shift+Tab from 5 does not move", "abcde", 20, {K_STAB, 'X'}, "abcdeX"},
        {"Shift+Tab from 17 goes to 8", "abcdefghijklmnopq", 20, {K_STAB, 'X'}, "abcdefghXjklmnopq"},
        {"Ctrl+End clears to the end", "abcdef", 10, {K_HOME, K_RIGHT, K_RIGHT, K_CTRLEND}, "ab"},
        {"Ctrl+End twice clears the field", "abcdef", 10, {K_LEFT, K_CTRLEND, K_CTRLEND}, ""},
        {"Ctrl+End, Left, Ctrl+End clears from the new place", "abcdef", 10,
         {K_HOME, K_RIGHT, K_RIGHT, K_RIGHT, K_CTRLEND, K_LEFT, K_CTRLEND}, "ab"},
        {"Ctrl+End ends insert mode", "abc", 10, {K_HOME, K_INS, K_CTRLEND, 'x', 'y'}, "xy"},
        {"leading and inner blanks stay", "", 10, {' ', 'a', ' ', ' ', 'b'}, " a  b"},
        {"F1 without a topic is ignored", "", 10, {K_F1, 'a'}, "a"},
    };
    for (const Case& c : cases) {
        Script s;
        for (int k : c.keys) s.Key(k);
        s.Key(K_ENTER);
        Edit e = edit(c.initial, c.width, s);
        EXPECT_EQ(e.key, K_ENTER) << c.what;
        EXPECT_EQ(e.text, c.result) << c.what;
    }
}

TEST(GetStr, KeysThatEndTheEdit) {
    // Every key the editor does not use ends it and comes back to the caller,
    // with the text as edited; only Esc leaves the caller's string alone.
    const struct {
        int16_t key;
        const char* result;
    } ends[] = {
        {K_ESC, "old"}, {K_UP, "oldx"}, {K_DOWN, "oldx"}, {K_PGUP, "oldx"}, {K_F2, "oldx"},
        {0x121, "oldx"} /* Alt+F */, {1, "oldx"},
    };
    for (auto [key, result] : ends) {
        // x goes in before the ending key so that the outcomes differ: a stored edit reads oldx, a
        // dropped one still reads old.
        Edit e = edit("old", 10, Script().Key('x').Key(key));
        EXPECT_EQ(e.key, key);
        EXPECT_EQ(e.text, result) << key;
    }
    // A field without a cell is no edit at all.
    Edit e = edit("old", 0, Script());
    // The script is empty, so Esc here is what the editor returns by itself without reading a key.
    EXPECT_EQ(e.key, K_ESC);
    EXPECT_EQ(e.text, "old");
}

TEST(GetStr, PrintableRangeHasCodePage437sLettersButNotItsEdges) {
    // Typed: ASCII's printable characters and code page 437's accented
    // letters and symbols; the edit ends on the control characters, DEL and
    // 0xFF, returning the key with the text typed so far.
    const struct {
        int16_t key;
        bool typed;
    } edges[] = {
        {0x1F, false}, {0x20, true}, {0x7E, true}, {0x7F, false}, {0x80, true},
        {0x81, true} /* u-umlaut */, {0x82, true} /* e-acute */, {0xFE, true}, {0xFF, false},
    };
    for (auto [key, typed] : edges) {
        // One script serves both outcomes. A typed key is followed by c and Enter, which ends the
        // edit; a key that ends the edit leaves c and Enter unread and the text at ab.
        Edit e = edit("ab", 10, Script().Key(key).Key('c').Key(K_ENTER));
        if (typed) {
            EXPECT_EQ(e.key, K_ENTER) << key;
            EXPECT_EQ(e.text, std::string("ab") + char(key) + "c") << key;
        } else {
            EXPECT_EQ(e.key, key);
            EXPECT_EQ(e.text, "ab") << key;
        }
    }
}

TEST(GetStr, AccentedAnswerIsTypedAndShown) {
    // "café" and "über" as the terminal front delivers them, then an Alt key,
    // which still ends the edit.
    Script s;
    // The literal is split after \x81 because a hex escape takes all hex digits that follow, and
    // the b and e of ber are such digits.
    s.Text("caf\x82 \x81" "ber").Check([] {
        Snapshot v = pc_snapshot();
        EXPECT_EQ(v.At(ROW, COL, 9), "café über");
        // At() gives the row as UTF-8 text, while chars holds the code page 437 byte of the cell,
        // so the é is checked both ways.
        EXPECT_EQ(v.chars[ROW][COL + 3], 0x82);
        EXPECT_EQ(v.attrs[ROW][COL + 3], 0x70);
    });
    s.Key(pc_altkey('F'));
    Edit e = edit("", 20, s, "/");
    EXPECT_EQ(e.key, pc_altkey('F'));
    EXPECT_EQ(e.text, "caf\x82 \x81" "ber");
}

TEST(GetStr, ExitSetEndsTheEditWithoutStoringTheCharacter) {
    Edit e = edit("", 20, Script().Text("ab/"), "/");
    EXPECT_EQ(e.key, '/');
    EXPECT_EQ(e.text, "ab");
    // Without an exit set "/" is typed.
    e = edit("", 20, Script().Text("ab/").Key(K_ENTER));
    EXPECT_EQ(e.text, "ab/");
}

TEST(GetStr, FieldIsReverseWhileEditedAndNormalAfterwards) {
    Script s;
    s.Key('x').Check([] {
        Snapshot v = pc_snapshot();
        EXPECT_EQ(v.At(ROW, COL, 8), "abx     ");
        for (int c = COL; c < COL + 8; c++) EXPECT_EQ(v.attrs[ROW][c], 0x70);
        EXPECT_EQ(v.attrs[ROW][COL + 8], 7);
        EXPECT_TRUE(v.cursor_visible);
        EXPECT_EQ(v.cursor_row, ROW);
        EXPECT_EQ(v.cursor_col, COL + 3);
        EXPECT_EQ(v.shape_start, 12);
        EXPECT_EQ(v.shape_end, 13);
    });
    s.Key(K_INS).Check([] {
        Snapshot v = pc_snapshot();
        EXPECT_EQ(v.shape_start, 10);
        EXPECT_EQ(v.shape_end, 13);
    });
    s.Key(K_CTRLEND).Check([] {   // which ends insert mode
        EXPECT_EQ(pc_snapshot().shape_start, 12);
    });
    s.Key(K_ESC);
    pc_start_script(s);
    pc_run_scripted([] {
        WINDOW* w = WnOpen(1000, ROW, COL, 60, 1, 7, 7);
        v_sctype(1, 0, 13);   // a block before the edit
        char buf[16] = "ab";
        EXPECT_EQ(WnGetStr(w, 0, 0, buf, 8, nullptr, nullptr), K_ESC);
        EXPECT_STREQ(buf, "ab");
        Snapshot v = pc_snapshot();
        // Esc: the screen shows the edited text in the normal attribute.
        EXPECT_EQ(v.At(ROW, COL, 8), "abx     ");
        for (int c = COL; c < COL + 8; c++) EXPECT_EQ(v.attrs[ROW][c], 7);
        EXPECT_EQ(v.shape_start, 12);
        EXPECT_EQ(v.shape_end, 13);
        EXPECT_TRUE(v.cursor_visible);
        WnClose(w);
    });
}

TEST(GetStr, F1ShowsHelpAndEditingGoesOn) {
    Script s;
    s.Text("ab").Key(K_F1).Check([] {
        EXPECT_NE(pc_snapshot().Dump().find("Answering"), std::string::npos);
    });
    s.Key(K_ESC);   // closes the box
    s.Check([] {
        Snapshot v = pc_snapshot();
        // Closing the box must give the cursor back to its place behind ab, so the c that follows
        // continues the text to abc.
        EXPECT_EQ(v.cursor_row, ROW);
        EXPECT_EQ(v.cursor_col, COL + 2);
    });
    s.Text("c").Key(K_ENTER);
    Edit e = edit("", 20, s, nullptr, "~~Answering");
    EXPECT_EQ(e.key, K_ENTER);
    EXPECT_EQ(e.text, "abc");
}

TEST(GetStr, NoMemoryForTheBufferIsLikeEsc) {
    pc_start_script(Script().Key(K_ENTER));   // closes the "Insufficient memory" box
    pc_run_scripted([] {
        WINDOW* w = WnOpen(1000, ROW, COL, 60, 1, 7, 7);
        char buf[16] = "keep";
        // Set after WnOpen, so the window has its memory and the failure falls on the editor's own
        // allocation. Enter then goes to the box, which is why the result is Esc and not Enter.
        WnMallocFailAt(1);
        EXPECT_EQ(WnGetStr(w, 0, 0, buf, 8, nullptr, nullptr), K_ESC);
        EXPECT_STREQ(buf, "keep");
        WnClose(w);
    });
}

}  // namespace
