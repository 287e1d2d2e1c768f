// Windows: what opening covers and closing gives back, borders and titles,
// the window cursor, box sets, saved areas, moving and block scrolls.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "screen_fixture.h"
#include "winlib/wnmalloc.h"
#include "winlib/wnopen.h"
#include "winlib/wnputs.h"
#include "winlib/wnvideo.h"

namespace {

// Drives the window calls on a scripted screen and compares snapshots taken before and after. A
// test starts with pc_start_script, mostly fills the screen with a pattern so that a lost or stray
// cell shows, then opens, writes, moves or closes windows and looks at characters, attributes and
// cursor. Positions in a window count from its interior, which a border shifts by one row and one
// column from the window's corner. Glyph passes a box character through Snapshot::At, so expected
// text gets the same conversion as text read off the screen.
std::string Glyph(uint8_t ch) {
    Snapshot s{};
    s.chars[0][0] = ch;
    return s.At(0, 0, 1);
}

TEST(Window, OpenedAndClosedInReverseOrderLeaveTheScreenAsBefore) {
    pc_start_script(Script{});
    FillPattern();
    v_locate(0, 7, 9);
    Snapshot before = pc_snapshot();
    WINDOW* question = WnOpen(0, 3, 0, 78, 16, 7, 7);
    WINDOW* box = WnOpen(0, 10, 30, 20, 5, 15, 15);
    WINDOW* line = WnOpen(1000, 18, 1, 78, 1, 0x70, 0x70);
    ASSERT_TRUE(question && box && line);
    WnPuts(box, 0, 0, "over the top");
    WnCursor(line, 1);
    WnCursor(box, 1);
    WnCursor(question, 1);
    EXPECT_EQ(WnClose(line), 1);
    EXPECT_EQ(WnClose(box), 1);
    EXPECT_EQ(WnClose(question), 1);
    EXPECT_TRUE(SameScreen(pc_snapshot(), before));
}

TEST(Window, ClosingHidesTheCursorUnlessTheWindowShowsIt) {
    pc_start_script(Script{});
    v_locate(0, 7, 9);
    WINDOW* w = WnOpen(0, 3, 0, 78, 16, 7, 7);
    EXPECT_FALSE(pc_snapshot().cursor_visible);   // hidden after opening
    WnClose(w);
    EXPECT_FALSE(pc_snapshot().cursor_visible);

    // The position is set again because the second opening has to remember it. While the window
    // shows its cursor, interior (0, 0) is screen (4, 1), so finding (7, 9) afterwards proves that
    // the close moved it back.
    v_locate(0, 7, 9);
    w = WnOpen(0, 3, 0, 78, 16, 7, 7);
    WnCursor(w, 1);
    WnClose(w);
    Snapshot s = pc_snapshot();
    EXPECT_EQ(s.cursor_row, 7);
    EXPECT_EQ(s.cursor_col, 9);
}

// Window a covers rows 2 to 8 and columns 2 to 13, b covers rows 4 to 10 and columns 6 to 17. They
// share rows 4 to 8, columns 6 to 13, and those cells are the ones that go wrong when a is closed
// first.
TEST(Window, ClosedInOpeningOrderLeavesStaleCellsOfTheFirst) {
    pc_start_script(Script{});
    FillPattern();
    Snapshot before = pc_snapshot();
    WINDOW* a = WnOpen(0, 2, 2, 10, 5, 7, 7);
    WINDOW* b = WnOpen(0, 4, 6, 10, 5, 7, 7);
    WnClose(a);
    WnClose(b);
    Snapshot after = pc_snapshot();
    // b saved a's cells where they overlapped and writes them back last.
    EXPECT_EQ(after.At(4, 6, 1), " ");
    // Row 8 is a's bottom border and column 13 its right border, so both glyphs reappear although
    // a is gone.
    EXPECT_EQ(after.At(8, 6, 1), Glyph(0xCD));
    EXPECT_EQ(after.At(5, 13, 1), Glyph(0xBA));
    // Outside the overlap the pattern is back: row 2 belonged to a alone, row 9 and columns 14 to
    // 17 of row 5 to b alone.
    EXPECT_EQ(after.At(2, 2, 12), before.At(2, 2, 12));
    EXPECT_EQ(after.At(9, 6, 12), before.At(9, 6, 12));
    EXPECT_EQ(after.At(5, 14, 4), before.At(5, 14, 4));
}

TEST(Window, BorderedWindowCoversItsRectangleWithTheCurrentSet) {
    pc_start_script(Script{});
    FillPattern();
    // Width and height count the interior only: 78 by 16 plus the border takes 80 columns and rows
    // 3 to 20.
    WINDOW* w = WnOpen(0, 3, 0, 78, 16, 7, 0x0F);
    Snapshot s = pc_snapshot();
    EXPECT_EQ(s.At(3, 0, 2), Glyph(0xC9) + Glyph(0xCD));
    EXPECT_EQ(s.At(3, 78, 2), Glyph(0xCD) + Glyph(0xBB));
    EXPECT_EQ(s.At(12, 0, 1), Glyph(0xBA));
    EXPECT_EQ(s.At(12, 79, 1), Glyph(0xBA));
    EXPECT_EQ(s.At(20, 0, 2), Glyph(0xC8) + Glyph(0xCD));
    EXPECT_EQ(s.At(20, 79, 1), Glyph(0xBC));
    // The last argument of WnOpen colours the border and the one before it the interior; the two
    // differ here so that a mix-up would show.
    EXPECT_TRUE(AllAttrs(s, 3, 0, 3, 79, 0x0F));
    EXPECT_TRUE(AllAttrs(s, 4, 1, 19, 78, 7));
    EXPECT_EQ(s.At(4, 1, 78), std::string(78, ' '));
    EXPECT_EQ(s.At(19, 1, 78), std::string(78, ' '));
    EXPECT_NE(s.At(2, 0, 1), " ");    // rows outside untouched
    EXPECT_NE(s.At(21, 0, 1), " ");
    // The box set is compared as six bytes with an explicit length, since nothing here relies on a
    // zero byte ending it.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(w->Box), 6),
              std::string(reinterpret_cast<const char*>(WnBoxDouble), 6));
    EXPECT_EQ(w->Border, 1);
    WnClose(w);
}

TEST(Window, BorderlessWindowStartsAtItsCorner) {
    pc_start_script(Script{});
    FillPattern();
    WINDOW* w = WnOpen(1000, 18, 1, 78, 1, 7, 7);
    // The 1000 in the first argument asks for no border and still leaves the window on page 0; its
    // box set is then six blanks.
    EXPECT_EQ(w->Border, 0);
    EXPECT_EQ(w->Page, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(w->Box), 6), "      ");
    WnPuts(w, 0, 0, "X");
    Snapshot s = pc_snapshot();
    EXPECT_EQ(s.At(18, 1, 2), "X ");
    // The window takes columns 1 to 78 of row 18, so the cells at both ends and the row above must
    // still hold the pattern.
    EXPECT_NE(s.At(18, 0, 1), " ");
    EXPECT_NE(s.At(18, 79, 1), " ");
    EXPECT_NE(s.At(17, 1, 1), " ");
    WnClose(w);
}

TEST(Window, ScreenWideBorderlessWindowUsesEveryColumnAndNoMore) {
    // 80 columns on the last row: text, clearing and recolouring reach
    // column 79 and never wrap onto another row.
    pc_start_script(Script{});
    FillPattern();
    Snapshot before = pc_snapshot();
    WINDOW* w = WnOpen(WN_NOBORDER, 23, 0, SCREEN_COLS, 2, 0x1E, 0x1E);
    ASSERT_NE(w, nullptr);
    Snapshot s = pc_snapshot();
    EXPECT_TRUE(AllAttrs(s, 23, 0, 24, 79, 0x1E));
    EXPECT_EQ(s.At(24, 0, 80), std::string(80, ' '));
    EXPECT_EQ(s.At(22, 0, 80), before.At(22, 0, 80));
    // Ten characters more than the row holds: if the text wrapped instead of being cut, row 24
    // would no longer be blank.
    std::string text(90, 'x');
    WnPuts(w, 0, 0, text.c_str());
    // Recolouring changes the attributes of cells already drawn and keeps their characters, so the
    // row of x is still there afterwards.
    WnNatrib(w, 0x70);
    s = pc_snapshot();
    EXPECT_EQ(s.At(23, 0, 80), std::string(80, 'x'));
    EXPECT_EQ(s.At(24, 0, 80), std::string(80, ' '));
    EXPECT_TRUE(AllAttrs(s, 23, 0, 24, 79, 0x70));
    WnClose(w);
    // Only the cells are compared, because this window never showed its cursor and closing leaves
    // it hidden.
    EXPECT_TRUE(SameCells(pc_snapshot(), before));
}

TEST(Window, MonochromeAttributesAreStoredMapped) {
    pc_start_script(Script{}, {}, true);
    WINDOW* w = WnOpen(0, 0, 0, 10, 2, 0x1F, 0x71);
    // The record holds the mapped values, 0x1F as 0x0F and 0x71 as 0x70, and the screen cells
    // carry the same ones: (0, 0) is the border's corner, (1, 1) the first interior cell.
    EXPECT_EQ(w->Atrib, 0x0F);
    EXPECT_EQ(w->BAtrib, 0x70);
    Snapshot s = pc_snapshot();
    EXPECT_EQ(s.attrs[0][0], 0x70);
    EXPECT_EQ(s.attrs[1][1], 0x0F);
    WnClose(w);
}

// A title is drawn with a blank on either side, so in a width of 10 it may have at most 8
// characters. The rest of the border is split around it, with the odd column on the right: "abc"
// takes 5 columns, leaving 2 before and 3 after. An empty title still draws its two blanks.
TEST(Window, TitleFitsWithABlankOnEachSide) {
    struct Case {
        const char* title;
        int16_t drawn;
        const char* top;   // columns 0..11 of the top line afterwards
    } const cases[] = {
        {"12345678", 1, "+ 12345678 +"},
        {"123456789", 0, "+=== zz ===+"},
        {"abc", 1, "+== abc ===+"},
        {"", 1, "+====  ====+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        pc_start_script(Script{});
        WINDOW* w = WnOpen(0, 5, 0, 10, 3, 7, 7);
        WnTitle(w, "zz");   // an earlier title: replaced, or kept by a refusal
        EXPECT_EQ(WnTitle(w, c.title), c.drawn);
        std::string top;
        Snapshot s = pc_snapshot();
        for (int col = 0; col < 12; col++) {
            uint8_t ch = s.chars[5][col];
            // Border glyphs become plain '=' and '+' so that the expected lines can be read in the
            // table.
            top += ch == 0xCD ? '=' : (ch == 0xC9 || ch == 0xBB) ? '+' : static_cast<char>(ch);
        }
        EXPECT_EQ(top, c.top);
        EXPECT_FALSE(s.cursor_visible);
        WnClose(w);
    }
}

TEST(Window, TitleInItsOwnAttributeKeepsTheBorderAttribute) {
    pc_start_script(Script{}, {}, true);
    WINDOW* w = WnOpen(0, 5, 0, 20, 3, 7, 7);
    EXPECT_EQ(WnTitla(w, "Help", 0x71), 1);
    Snapshot s = pc_snapshot();
    // The title's attribute, mapped from 0x71 to 0x70, covers the whole top line between the
    // corners and not just the title's letters. The corner and the window's stored border
    // attribute stay at 7.
    EXPECT_TRUE(AllAttrs(s, 5, 1, 5, 20, 0x70));
    EXPECT_EQ(s.attrs[5][0], 7);
    EXPECT_EQ(w->BAtrib, 7);
    // A borderless window's title overwrites its first row.
    WINDOW* b = WnOpen(1000, 12, 0, 10, 2, 7, 7);
    // The title and its blanks take 4 of 10 columns, so they start at column 3.
    WnTitle(b, "ab");
    EXPECT_EQ(pc_snapshot().At(12, 3, 4), " ab ");
    WnClose(b);
    WnClose(w);
}

// Positions are cut to the last interior row and column, here 15 and 77, but nothing is done about
// negative ones: (-2, -1) comes back as given. Callers that compute a position must keep it from
// going below zero themselves.
TEST(Window, CursorIsLimitedToTheInteriorFromAbove) {
    pc_start_script(Script{});
    WINDOW* w = WnOpen(0, 3, 0, 78, 16, 7, 7);
    struct Case {
        int16_t row, col, want_row, want_col;
    } const cases[] = {{50, 200, 15, 77}, {16, 78, 15, 77}, {15, 77, 15, 77}, {-2, -1, -2, -1}};
    for (const Case& c : cases) {
        WnLocate(w, c.row, c.col);
        int16_t row, col;
        WnCpos(w, &row, &col);
        EXPECT_EQ(row, c.want_row);
        EXPECT_EQ(col, c.want_col);
    }
    // Moving the window cursor while it is turned off must not make it appear.
    EXPECT_FALSE(pc_snapshot().cursor_visible);
    WnLocate(w, 2, 5);
    WnCursor(w, 1);
    Snapshot s = pc_snapshot();
    // Interior (2, 5) is row 3 + 1 + 2 = 6 and column 0 + 1 + 5 = 6 on the screen.
    EXPECT_EQ(s.cursor_row, 6);
    EXPECT_EQ(s.cursor_col, 6);
    WnCursor(w, 0);
    EXPECT_FALSE(pc_snapshot().cursor_visible);
    WnClose(w);
}

// Number 0 stands for the current set, 1 for the single and 2 for the double one; 7 gives the
// double set here. WnBoxset changes the current set, which later openings use, while WnBorder
// changes the border of one open window.
TEST(Window, BoxSetSelection) {
    pc_start_script(Script{});
    EXPECT_EQ(WnGetBoxset(0), WnBoxDouble);
    EXPECT_EQ(WnGetBoxset(1), WnBoxSingle);
    EXPECT_EQ(WnGetBoxset(2), WnBoxDouble);
    EXPECT_EQ(WnGetBoxset(7), WnBoxDouble);
    WnBoxset(WnBoxSingle);
    EXPECT_EQ(WnGetBoxset(0), WnBoxSingle);
    // An interior of 4 by 1 puts the bottom right corner at row 2, column 5.
    WINDOW* w = WnOpen(0, 0, 0, 4, 1, 7, 7);
    EXPECT_EQ(pc_snapshot().At(0, 0, 2), Glyph(0xDA) + Glyph(0xC4));
    EXPECT_EQ(pc_snapshot().At(2, 5, 1), Glyph(0xD9));
    // The window is redrawn at once and its record takes the new set, whose entry 4 is the
    // horizontal line.
    WnBorder(w, WnBoxDouble);
    EXPECT_EQ(pc_snapshot().At(0, 0, 1), Glyph(0xC9));
    EXPECT_EQ(w->Box[4], 0xCD);
    // A null set makes the double one current again, so the single set chosen above does not stay
    // in force.
    WnBoxset(nullptr);
    EXPECT_EQ(WnGetBoxset(0), WnBoxDouble);
    WnClose(w);
}

TEST(Window, SavedWholeScreenComesBackWithTheCursor) {
    pc_start_script(Script{});
    FillPattern();
    v_locate(0, 12, 34);
    Snapshot before = pc_snapshot();
    // An interior of 78 by 23 plus the border position on all sides is the full 80 by 25 screen.
    WINDOW* all = WnSave(0, 0, 0, 78, 23);
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(SameScreen(pc_snapshot(), before));   // saving changes nothing
    // Both the cells and the cursor are disturbed, so that a restore which forgot either would
    // fail.
    v_cls(7);
    v_locate(0, 1, 1);
    EXPECT_EQ(WnRestore(all), 1);
    EXPECT_TRUE(SameScreen(pc_snapshot(), before));
}

// The record of a saved area is a bordered window over it: text lands in
// its interior in the normal attribute, its cursor starts at the corner.
TEST(Window, SavedAreaServesAsABorderedWindow) {
    pc_start_script(Script{});
    FillPattern();
    Snapshot before = pc_snapshot();
    WINDOW* area = WnSave(0, 4, 6, 10, 3);
    ASSERT_NE(area, nullptr);
    int16_t row, col;
    WnCpos(area, &row, &col);
    // Row and column are joined into one number, so a single check covers both; 507 below is row
    // 5, column 7, one down and one right of the corner (4, 6).
    EXPECT_EQ(row * 100 + col, 0);
    WnCursor(area, area->Cursor);
    Snapshot s = pc_snapshot();
    EXPECT_TRUE(s.cursor_visible);
    EXPECT_EQ(s.cursor_row * 100 + s.cursor_col, 507);
    WnPuts(area, 0, 0, "ab");
    s = pc_snapshot();
    EXPECT_EQ(s.At(5, 7, 2), "ab");
    EXPECT_EQ(s.attrs[5][7], 7);
    EXPECT_EQ(s.At(4, 6, 12), before.At(4, 6, 12));   // no border drawn
    WnRestore(area);
    EXPECT_TRUE(SameCells(pc_snapshot(), before));
}

// A window with no interior columns still opens and closes; one of
// negative size cannot be had, and the screen stays as it was.
TEST(Window, SizesAtAndBelowNothing) {
    // Bordered sizes are judged with the border included: 0 by 0 is still a 2 by 2 frame, while a
    // width of -3 makes -3 + 2 = -1 columns and is refused.
    struct Case {
        const char* what;
        int16_t page, width, height;
        bool opens;
    } const cases[] = {
        {"borderless, no columns", WN_NOBORDER, 0, 2, true},
        {"borderless, no rows", WN_NOBORDER, 5, 0, true},
        {"bordered, no interior", 0, 0, 0, true},
        {"negative width", WN_NOBORDER, -1, 2, false},
        {"negative height", WN_NOBORDER, 3, -1, false},
        {"bordered, width below the border", 0, -3, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pc_start_script(Script{});
        FillPattern();
        Snapshot before = pc_snapshot();
        WINDOW* w = WnOpen(c.page, 6, 8, c.width, c.height, 0x70, 0x70);
        EXPECT_EQ(w != nullptr, c.opens);
        if (w) WnClose(w);
        // This holds for both outcomes: an opened window has been closed again, and a refused one
        // must not have touched a cell.
        EXPECT_TRUE(SameCells(pc_snapshot(), before));
    }
}

TEST(Window, ClearingKeepsTheBorder) {
    // The same steps run with direct screen writes and through the BIOS, and must give the same
    // picture.
    for (int16_t dma : {1, 0}) {
        SCOPED_TRACE(dma ? "direct" : "BIOS");
        pc_start_script(Script{});
        WnDMA(dma);
        WINDOW* w = WnOpen(0, 2, 3, 6, 2, 0x1E, 0x0F);
        Snapshot empty = pc_snapshot();
        WnPuts(w, 0, 0, "abcdef");
        WnPuts(w, 1, 2, "gh");
        WnClr(w);
        Snapshot s = pc_snapshot();
        EXPECT_TRUE(SameScreen(s, empty));
        EXPECT_FALSE(s.cursor_visible);
        WnCursor(w, 1);
        // This puts the visible cursor at screen (4, 5), so finding it at (3, 4) afterwards shows
        // that clearing sent it home to interior (0, 0).
        WnLocate(w, 1, 1);
        WnClr(w);
        s = pc_snapshot();
        EXPECT_EQ(s.cursor_row, 3);
        EXPECT_EQ(s.cursor_col, 4);
        WnCursor(w, 1);   // the window cursor itself went back to (0, 0)
        s = pc_snapshot();
        EXPECT_EQ(s.cursor_row, 3);
        EXPECT_EQ(s.cursor_col, 4);
        WnClose(w);
    }
}

TEST(Window, SopenReusesCallerStorage) {
    pc_start_script(Script{});
    FillPattern();
    v_hidec();   // a window without cursor leaves it hidden
    Snapshot before = pc_snapshot();
    WINDOW w;
    // Two bytes, character and attribute, for each covered cell, border included: 10 + 2 columns
    // by 3 + 2 rows. The caller owns this buffer and the record, and both must last until WnSclose
    // has put the cells back.
    uint8_t save[2 * 12 * 5];
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(WnSopen(&w, save, 0, 10, 10, 10, 3, 7, 7), &w);
        WnPuts(&w, 1, 1, "inside");
        WnSclose(&w);
        EXPECT_TRUE(SameScreen(pc_snapshot(), before)) << "round " << i;
    }
}

TEST(Window, MoveShowsTheWindowAtItsNewPlace) {
    pc_start_script(Script{});
    FillPattern();
    v_hidec();   // a window without cursor leaves it hidden
    Snapshot before = pc_snapshot();
    WINDOW* w = WnOpen(0, 2, 2, 8, 2, 7, 7);
    WnPuts(w, 0, 0, "moveme");
    WnLocate(w, 1, 3);
    Snapshot drawn = pc_snapshot();
    WINDOW* moved = WnMove(w, 12, 40);
    ASSERT_NE(moved, nullptr);
    Snapshot s = pc_snapshot();
    for (int r = 0; r < 4; r++) {
        EXPECT_EQ(s.At(2 + r, 2, 10), before.At(2 + r, 2, 10)) << "old place, row " << r;
        EXPECT_EQ(s.At(12 + r, 40, 10), drawn.At(2 + r, 2, 10)) << "new place, row " << r;
    }
    int16_t row, col;
    WnCpos(moved, &row, &col);
    EXPECT_EQ(row * 100 + col, 103);
    EXPECT_EQ(moved->Row, 12);
    EXPECT_EQ(moved->Col, 40);
    WnTitle(moved, "T");   // drawn with the box the window had
    EXPECT_EQ(pc_snapshot().chars[12][41], 0xCD);
    WnClose(moved);
    EXPECT_TRUE(SameScreen(pc_snapshot(), before));
}

// The move leaves the cursor hidden; the window keeps its own cursor,
// which shows again at the new place.
TEST(Window, MoveHidesTheCursorAndTheWindowKeepsIts) {
    pc_start_script(Script{});
    WINDOW* w = WnOpen(0, 2, 2, 8, 2, 7, 7);
    WnCursor(w, 1);
    WnLocate(w, 1, 3);
    ASSERT_TRUE(pc_snapshot().cursor_visible);
    WINDOW* moved = WnMove(w, 12, 40);
    ASSERT_NE(moved, nullptr);
    EXPECT_FALSE(pc_snapshot().cursor_visible);
    WnCursor(moved, moved->Cursor);
    Snapshot s = pc_snapshot();
    EXPECT_TRUE(s.cursor_visible);
    // Row 12 + 1 + 1 = 14 and column 40 + 1 + 3 = 44, for interior (1, 3).
    EXPECT_EQ(s.cursor_row * 100 + s.cursor_col, 1444);
    WnClose(moved);
}

TEST(Window, MoveOfABorderlessWindowMovesItsOwnCells) {
    pc_start_script(Script{});
    FillPattern();
    v_hidec();   // a window without cursor leaves it hidden
    Snapshot before = pc_snapshot();
    WINDOW* w = WnOpen(1000, 5, 5, 4, 1, 0x70, 0x70);
    WnPuts(w, 0, 0, "abcd");
    WINDOW* moved = WnMove(w, 20, 60);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->Border, 0);
    Snapshot s = pc_snapshot();
    EXPECT_EQ(s.At(5, 4, 6), before.At(5, 4, 6));
    // One column is read on either side of the four moved cells. Treating the window as bordered
    // would disturb these neighbours or the row above.
    EXPECT_EQ(s.At(20, 59, 6), before.At(20, 59, 1) + "abcd" + before.At(20, 64, 1));
    EXPECT_EQ(s.At(19, 60, 4), before.At(19, 60, 4));
    WnPuts(moved, 0, 0, "z");
    EXPECT_EQ(pc_snapshot().At(20, 60, 1), "z");
    WnClose(moved);
    EXPECT_TRUE(SameScreen(pc_snapshot(), before));
}

TEST(BlockScroll, ScrollsUpAndDownOrClears) {
    struct Case {
        const char* name;
        bool up;
        int16_t lines;
        const char* rows;   // column 2 of rows 0..4 afterwards; rows 0..3 scroll
        long blocks;        // allocated: a block moved takes a record and its buffer
    } const cases[] = {
        {"up one", true, 1, "bcd e", 2},
        {"down two", false, 2, "  abe", 2},
        {"zero clears", true, 0, "    e", 0},
        {"as many lines as rows clears", true, 4, "    e", 0},
        {"more lines than rows clears", false, 9, "    e", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc_start_script(Script{});
        for (int r = 0; r < 5; r++) {
            pc_poke(SEG_COLOUR, (r * 80 + 2) * 2, static_cast<uint8_t>('a' + r));
            pc_poke(SEG_COLOUR, (r * 80 + 4) * 2, 'k');
        }
        long before = WnMallocCount();
        if (c.up)
            w_sapu(c.lines, 0, 1, 3, 3, 0x70);
        else
            w_sapd(c.lines, 0, 1, 3, 3, 0x70);
        EXPECT_EQ(WnMallocCount() - before, c.blocks);
        Snapshot s = pc_snapshot();
        std::string rows;
        for (int r = 0; r < 5; r++) rows += static_cast<char>(s.chars[r][2]);
        EXPECT_EQ(rows, c.rows);
        for (int r = 0; r < 4; r++) {
            EXPECT_EQ(s.attrs[r][2], rows[r] == ' ' ? 0x70 : 7) << "row " << r;
        }
        for (int r = 0; r < 5; r++) EXPECT_EQ(s.At(r, 4, 1), "k");   // right of the rectangle
        EXPECT_EQ(s.attrs[4][2], 7);
    }
}

TEST(BlockScroll, BlankRowsTakeTheAttributeUnmapped) {
    pc_start_script(Script{}, {}, true);
    // The screen is monochrome, where WnOpen would turn 0x1F into 0x0F; a direct scroll writes it
    // as given. The call blanks rows 1 and 2, and rows 0 and 3 must stay as they were.
    w_scroll(1, 0, 80, 2, 0, 0, 0, 0x1F);
    Snapshot s = pc_snapshot();
    EXPECT_TRUE(AllAttrs(s, 1, 0, 2, 79, 0x1F));
    EXPECT_TRUE(AllAttrs(s, 0, 0, 0, 79, 7));
    EXPECT_TRUE(AllAttrs(s, 3, 0, 3, 79, 7));
    // Wider than a screen row: one row's worth is blanked, nothing more.
    w_scroll(5, 0, 300, 1, 0, 0, 0, 0x70);
    s = pc_snapshot();
    EXPECT_TRUE(AllAttrs(s, 5, 0, 5, 79, 0x70));
    EXPECT_TRUE(AllAttrs(s, 6, 0, 6, 79, 7));
}

// Clearing rows that run past the largest 16-bit row number ends with the
// last one; the child process gives up if it does not.
TEST(BlockScroll, RowsNearTheLargestRowNumberEnd) {
    // Starting at 32760, 20 rows run past 32767, where a 16-bit counter would wrap and might never
    // reach its end. An endless loop cannot be broken off from within, hence the child process,
    // whose exit code tells what happened: 2 for time run out, 3 for a refused window, 4 for
    // changed cells.
    EXPECT_EXIT(
        {
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::seconds(10));
                std::_Exit(2);
            }).detach();
            pc_start_script(Script{});
            FillPattern();
            Snapshot before = pc_snapshot();
            w_scroll(32760, 0, 80, 20, 0, 0, 0, 0x70);
            WINDOW* w = WnOpen(1000, 32767, 6, 14, 15, 0x70, 0x70);
            if (!w) std::_Exit(3);
            WnClose(w);
            Snapshot after = pc_snapshot();
            bool same = std::memcmp(after.chars, before.chars, sizeof after.chars) == 0 &&
                        std::memcmp(after.attrs, before.attrs, sizeof after.attrs) == 0;
            std::_Exit(same ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

// An allocation-failure sweep over the test pattern, the cursor hidden as a
// window without cursor leaves it: run(n, before) does the operation with its
// n-th allocation failing and returns how many it made.
long SweepOverPattern(const std::function<long(long, const Snapshot&)>& run) {
    return SweepAllocations([&](long n) {
        SCOPED_TRACE(n);
        long count = 0;
        pc_start_script(Script{}.Key(13));   // closes the "Insufficient memory" box
        pc_run_scripted([&] {
            FillPattern();
            v_hidec();
            count = run(n, pc_snapshot());
        });
        return count;
    });
}

TEST(Window, OpeningWithoutMemoryLeavesTheScreen) {
    long made = SweepOverPattern([](long n, const Snapshot& before) {
        WINDOW* w = nullptr;
        long count = WithFailingAllocation(n, [&] { w = WnOpen(0, 3, 0, 78, 16, 7, 7); });
        if (w) {
            WnClose(w);
        } else {
            EXPECT_TRUE(SameScreen(pc_snapshot(), before));
        }
        return count;
    });
    EXPECT_GT(made, 0);
}

// Short of memory, a move leaves the window where it was, or nothing when
// the memory ran out once the window was taken down; none is lost either way.
TEST(Window, MovingWithoutMemoryLeavesTheWindowOrNothing) {
    long made = SweepOverPattern([](long n, const Snapshot& before) {
        WINDOW* w = WnOpen(0, 2, 2, 8, 2, 7, 7);
        EXPECT_NE(w, nullptr);
        WINDOW* moved = nullptr;
        long count = WithFailingAllocation(n, [&] { moved = WnMove(w, 12, 40); });
        if (moved) {
            WnClose(moved);
        } else if (pc_snapshot().chars[2][2] == 0xC9) {
            WnClose(w);
        } else {
            EXPECT_TRUE(SameScreen(pc_snapshot(), before));
        }
        return count;
    });
    EXPECT_GT(made, 0);
}

}  // namespace
