// Text output: where strings land, where they are cut, where the window
// cursor ends, centring, padded fields, single cells and recolouring.
#include <gtest/gtest.h>

#include "screen_fixture.h"
#include "winlib/wnopen.h"
#include "winlib/wnputs.h"
#include "winlib/wnvideo.h"

namespace {

// The question window of the quiz: rows 3 to 20, interior 78 x 16 from (4, 1).
WINDOW* QuestionWindow() {
    // The arguments after the page are the top left corner of the frame, then the interior width
    // and height, then the text and border attributes. Interior cell (r, c) is therefore screen
    // cell (4 + r, 1 + c), which the expected positions below rely on.
    return WnOpen(0, 3, 0, 78, 16, 7, 7);
}

// Neighbouring letters differ, so text that lands one column off or is cut at the wrong end does
// not compare equal.
std::string Letters(int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += static_cast<char>('A' + i % 26);
    return s;
}

// The window cursor ends at the number of characters written, whatever column the text began in:
// five letters at column 10 leave it at 5, not 15. It stops at the last interior column, so 78
// letters leave it at 77.
TEST(Text, StringLandsInTheInteriorAndIsCutAtTheEdge) {
    struct Case {
        const char* name;
        int16_t row, col;
        int length;
        int written;      // characters on the screen
        int16_t cur_col;  // window cursor column afterwards
    } const cases[] = {
        {"at the origin", 0, 0, 5, 5, 5},
        {"cursor counts from column 0", 2, 10, 5, 5, 5},
        {"cut at 80, then at the edge", 0, 70, 100, 8, 8},
        {"full width", 1, 0, 100, 78, 77},
        {"at the edge writes nothing", 3, 78, 4, 0, 0},
        {"past the edge writes nothing", 3, 90, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc_start_script(Script{});
        WINDOW* w = QuestionWindow();
        Snapshot empty = pc_snapshot();
        std::string s = Letters(c.length);
        // The result is 1 even when the column is outside the interior and nothing is written, so
        // it cannot be used to detect cut text.
        EXPECT_EQ(WnPuts(w, c.row, c.col, s.c_str()), 1);
        Snapshot after = pc_snapshot();
        int row = 4 + c.row, col = 1 + c.col;
        EXPECT_EQ(after.At(row, col, c.written), s.substr(0, c.written));
        // Nothing beyond the text changed, the right border included.
        for (int x = 0; x < 80; x++) {
            // When nothing is written this skips no column, and the whole row must equal the empty
            // window.
            if (x >= col && x < col + c.written) continue;
            EXPECT_EQ(after.chars[row][x], empty.chars[row][x]) << "column " << x;
        }
        int16_t r, cc;
        WnCpos(w, &r, &cc);
        EXPECT_EQ(r, c.row);
        EXPECT_EQ(cc, c.cur_col);
        WnClose(w);
    }
}

TEST(Text, ControlBytesAreGlyphsOfOneCell) {
    pc_start_script(Script{});
    WINDOW* w = QuestionWindow();
    WnPuts(w, 0, 0, "a\tb\r\n");
    Snapshot s = pc_snapshot();
    EXPECT_EQ(s.chars[4][2], 9);
    EXPECT_EQ(s.chars[4][3], 'b');
    EXPECT_EQ(s.chars[4][4], 13);
    EXPECT_EQ(s.chars[4][5], 10);
    // The line feed took a cell of its own on row 4 and did not move the output down to row 5.
    EXPECT_EQ(s.chars[5][1], ' ');
    WnClose(w);
}

// Columns are cut at the edge but rows are not. With two interior rows the bottom border is on
// screen row 6, and interior row 3 maps to 4 + 3 = 7, just outside the window. Callers have to
// keep the row in range.
TEST(Text, RowOutsideTheInteriorWritesBelowTheWindow) {
    pc_start_script(Script{});
    WINDOW* w = WnOpen(0, 3, 0, 20, 2, 7, 7);
    WnPuts(w, 3, 0, "below");
    EXPECT_EQ(pc_snapshot().At(7, 1, 5), "below");
    WnClose(w);
}

TEST(Text, CursorShowsAfterTheTextWhenTheWindowShowsIt) {
    pc_start_script(Script{});
    WINDOW* w = QuestionWindow();
    WnCursor(w, 1);
    WnPuts(w, 2, 0, "abc");
    Snapshot s = pc_snapshot();
    // Interior (2, 3), the cell after the text, is screen (6, 4).
    EXPECT_EQ(s.cursor_row, 6);
    EXPECT_EQ(s.cursor_col, 4);
    WnCursor(w, 0);
    WnPuts(w, 2, 0, "abc");
    EXPECT_FALSE(pc_snapshot().cursor_visible);
    WnClose(w);
}

// The start column is half the spare width, rounded down: (78 - 11) / 2 is 33. Text of 78 or more
// starts at 0 and is cut to the interior, and empty text counts as starting at 39.
TEST(Text, CentredOnTheRow) {
    struct Case {
        int length;
        int16_t col;
    } const cases[] = {{10, 34}, {11, 33}, {78, 0}, {90, 0}, {0, 39}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        pc_start_script(Script{});
        WINDOW* w = QuestionWindow();
        std::string s = Letters(c.length);
        WnCputs(w, 1, s.c_str());
        Snapshot after = pc_snapshot();
        int shown = c.length > 78 ? 78 : c.length;
        EXPECT_EQ(after.At(5, 1 + c.col, shown), s.substr(0, shown));
        // This is the cell just left of the text. At column 0 that cell is the border, which is
        // not blank.
        if (c.col > 0) {
            EXPECT_EQ(after.At(5, c.col, 1), " ");
        }
        EXPECT_EQ(after.At(5, 79, 1), "\u2551");
        WnClose(w);
    }
}

TEST(Text, AttributeVariantsMapTheirAttributeAndKeepTheWindows) {
    pc_start_script(Script{}, {}, true);
    WINDOW* w = QuestionWindow();
    EXPECT_EQ(WnPutsa(w, 0, 0, "bright", 0x1F), 1);
    EXPECT_EQ(WnCputsa(w, 1, "rev", 0x71), 1);
    EXPECT_EQ(w->Atrib, 7);
    Snapshot s = pc_snapshot();
    EXPECT_TRUE(AllAttrs(s, 4, 1, 4, 6, 0x0F));
    EXPECT_TRUE(AllAttrs(s, 5, 38, 5, 40, 0x70));
    EXPECT_EQ(s.At(5, 38, 3), "rev");
    WnPuts(w, 2, 0, "plain");
    EXPECT_TRUE(AllAttrs(pc_snapshot(), 6, 1, 6, 5, 7));
    WnClose(w);
}

// The left side gets half the spare, rounded down, and the right side the rest: "abc" in 10 has 3
// before and 4 after. Text longer than the field is not cut to it, and the same halving goes
// negative: 12 letters in 10 give -1, so text meant for column 1 starts at column 0.
TEST(Text, FieldIsPaddedOnBothSidesInTheWindowAttribute) {
    struct Case {
        const char* name;
        int16_t col;
        const char* text;
        int16_t width;
        const char* row;      // interior columns 0..13 of row 1 afterwards
        const char* reverse;  // 'r' where the cell has the text's attribute
    } const cases[] = {
        {"short text", 0, "abc", 10, "   abc    xxxx", "...rrr........"},
        {"odd spare", 0, "ab", 5, " ab  xxxxxxxxx", ".rr..........."},
        {"text longer than the field", 1, "ABCDEFGHIJKL", 10, "ABCDEFGHIJKLxx",
         "rrrrrrrrrrrr.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc_start_script(Script{}, {}, true);
        WINDOW* w = WnOpen(0, 3, 0, 78, 4, 0x17, 7);
        // Fills the row with x first, so the cells the field blanks can be told from those it
        // never touches.
        WnPuts(w, 1, 0, "xxxxxxxxxxxxxxxxxxxx");
        EXPECT_EQ(WnPutfa(w, 1, c.col, c.text, c.width, 0x71), 1);
        Snapshot s = pc_snapshot();
        std::string row, reverse;
        for (int x = 0; x < 14; x++) {
            row += static_cast<char>(s.chars[5][1 + x]);
            // The window's 0x17 shows as 0x07 and the text's 0x71 as 0x70 after mapping; a third
            // value becomes '?' and fails the comparison.
            reverse += s.attrs[5][1 + x] == 0x70 ? 'r' : s.attrs[5][1 + x] == 0x07 ? '.' : '?';
        }
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(reverse, c.reverse);
        EXPECT_EQ(w->Atrib, 0x07);
        WnClose(w);
    }
}

TEST(Text, SingleCellsAndCharacters) {
    pc_start_script(Script{}, {}, true);
    WINDOW* w = WnOpen(0, 3, 0, 20, 3, 0x17, 7);
    WnPutChar(w, 0, 0, 0xC4);
    WnPutChara(w, 0, 1, 'h', 0x1F);   // used as given, not mapped
    // The word has the attribute in its high byte and the character in its low byte, so 0x7041 is
    // 'A' in 0x70. Unlike the two calls above, it comes before the row and column.
    WnPutca(w, static_cast<int16_t>(0x7041), 1, 2);
    Snapshot s = pc_snapshot();
    EXPECT_EQ(s.chars[4][1], 0xC4);
    EXPECT_EQ(s.attrs[4][1], 0x07);
    EXPECT_EQ(s.chars[4][2], 'h');
    EXPECT_EQ(s.attrs[4][2], 0x1F);
    EXPECT_EQ(s.chars[5][3], 'A');
    EXPECT_EQ(s.attrs[5][3], 0x70);
    EXPECT_FALSE(s.cursor_visible);
    WnClose(w);
}

TEST(Text, ColourChangesLaterOutputOnly) {
    pc_start_script(Script{}, {}, true);
    WINDOW* w = WnOpen(0, 3, 0, 20, 3, 7, 7);
    WnPuts(w, 0, 0, "old");
    // Both attributes are mapped before they are stored in the window. Nothing is redrawn, so the
    // old text and the border keep 7.
    WnColor(w, 0x1F, 0x71);
    EXPECT_EQ(w->Atrib, 0x0F);
    EXPECT_EQ(w->BAtrib, 0x70);
    WnPuts(w, 1, 0, "new");
    Snapshot s = pc_snapshot();
    EXPECT_EQ(s.attrs[4][1], 7);
    EXPECT_EQ(s.attrs[5][1], 0x0F);
    EXPECT_EQ(s.attrs[3][0], 7);
    WnClose(w);
}

TEST(Text, RecolouringTheInteriorKeepsCharactersAndBorder) {
    pc_start_script(Script{});
    WINDOW* w = QuestionWindow();
    // Fills the interior, so a character moved or lost by the recolouring shows in the comparison
    // of the whole screen.
    for (int16_t r = 0; r < 16; r++) WnPuts(w, r, 0, Letters(78).c_str());
    Snapshot before = pc_snapshot();
    WnNatrib(w, 112);
    Snapshot s = pc_snapshot();
    EXPECT_EQ(std::memcmp(s.chars, before.chars, sizeof s.chars), 0);
    EXPECT_TRUE(AllAttrs(s, 4, 1, 19, 78, 112));
    EXPECT_TRUE(AllAttrs(s, 3, 0, 3, 79, 7));
    EXPECT_TRUE(AllAttrs(s, 20, 0, 20, 79, 7));
    EXPECT_TRUE(AllAttrs(s, 4, 0, 19, 0, 7));
    EXPECT_TRUE(AllAttrs(s, 4, 79, 19, 79, 7));
    // Only the cells on screen change. The window keeps its own attribute, so later output is in
    // 7, not 112.
    EXPECT_EQ(w->Atrib, 7);
    WnClose(w);
}

// The given 0x1F is mapped to 0x0F before it reaches the cells; the top border, two columns wider
// than the interior, stays at 7.
TEST(Text, RecolouringOnMonochromeMapsTheAttribute) {
    pc_start_script(Script{}, {}, true);
    WINDOW* w = WnOpen(0, 3, 0, 20, 2, 7, 7);
    WnNatrib(w, 0x1F);
    Snapshot s = pc_snapshot();
    EXPECT_TRUE(AllAttrs(s, 4, 1, 5, 20, 0x0F));
    EXPECT_TRUE(AllAttrs(s, 3, 0, 3, 21, 7));
    WnClose(w);
}

}  // namespace
