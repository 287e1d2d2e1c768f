// The video layer: the hidden cursor, cursor shapes, the direct rectangle
// copies and their refusals, monochrome mapping and runs of one character.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "screen_fixture.h"
#include "winlib/wncrt.h"
#include "winlib/wnvideo.h"

namespace {

// Calls the video routines directly and reads the result back from snapshots or video memory. Each
// test starts a fresh script, whose third argument selects the monochrome mode; attributes are
// then mapped and cells live in SEG_MONO. A hidden cursor is represented as position (25, 80)
// together with CHidden, so saving and restoring a position carries the hidden state along.
// PushCRT copies a rectangle from the screen to a buffer and PopCRT copies it back; they share an
// argument order in which the bottom row is inclusive but the last number is a column count.
TEST(Cursor, OffScreenPositionHidesItUntilPlacedAgain) {
    struct Case {
        int16_t row, col;
    } const offscreen[] = {{25, 0}, {0, 80}, {30, 200}};
    for (const Case& c : offscreen) {
        SCOPED_TRACE(testing::Message() << c.row << ", " << c.col);
        pc_start_script(Script{});
        v_locate(0, 3, 5);
        v_locate(0, c.row, c.col);
        EXPECT_EQ(CHidden, 1);
        Snapshot s = pc_snapshot();
        EXPECT_EQ(s.cursor_row, 25);
        EXPECT_EQ(s.cursor_col, 80);
        // While hidden the position comes from the flag, not from the BIOS.
        bios_set_cursor(0, 7, 7);
        int16_t row, col;
        v_rcpos(0, &row, &col);
        EXPECT_EQ(row, 25);
        EXPECT_EQ(col, 80);
        v_locate(0, 3, 5);
        EXPECT_EQ(CHidden, 0);
        v_rcpos(0, &row, &col);
        EXPECT_EQ(row, 3);
        EXPECT_EQ(col, 5);
    }
}

// The position read while hidden is itself off the screen, so passing it back to v_locate hides
// the cursor again. Code that saves and restores the cursor needs no separate flag for this.
TEST(Cursor, HiddenPositionRestoredHidesAgain) {
    pc_start_script(Script{});
    v_hidec();
    int16_t row, col;
    v_rcpos(0, &row, &col);
    v_locate(0, 10, 10);
    v_locate(0, row, col);
    EXPECT_EQ(CHidden, 1);
    EXPECT_FALSE(pc_snapshot().cursor_visible);
}

// The start line is 12, or 0x0C. Type 0 adds 0x20, type 1 nothing, type 2 0x60 and type 3 0x80;
// the end line is passed through unchanged.
TEST(Cursor, ShapeTypesAddTheirBitsToTheStartLine) {
    struct Case {
        int16_t type;
        uint8_t start;
    } const cases[] = {{0, 0x2C}, {1, 0x0C}, {2, 0x6C}, {3, 0x8C}};
    for (const Case& c : cases) {
        pc_start_script(Script{});
        v_sctype(c.type, 12, 13);
        Snapshot s = pc_snapshot();
        EXPECT_EQ(s.shape_start, c.start) << "type " << c.type;
        EXPECT_EQ(s.shape_end, 13);
    }
    // A type outside 0 to 3 is ignored as a whole: the lines given with it are not taken either.
    for (int16_t type : {4, -1}) {
        pc_start_script(Script{});
        v_sctype(1, 10, 13);
        v_sctype(type, 0, 0);
        Snapshot s = pc_snapshot();
        EXPECT_EQ(s.shape_start, 10) << "type " << type;
        EXPECT_EQ(s.shape_end, 13);
    }
}

TEST(DirectCopy, BufferHoldsCharacterAndAttributeRowAfterRow) {
    pc_start_script(Script{});
    FillPattern();
    Snapshot s = pc_snapshot();
    // Room for four rows of three cells, though only two rows are copied; the 0xEE left in the
    // other half shows that the copy stops in time.
    std::vector<uint8_t> buf(2 * 3 * 4, 0xEE);
    PushCRT(0, 5, 10, 6, 3, 0, buf.data());
    std::vector<uint8_t> want;
    for (int r = 5; r <= 6; r++)
        for (int c = 10; c < 13; c++) {
            want.push_back(s.chars[r][c]);
            want.push_back(s.attrs[r][c]);
        }
    want.resize(buf.size(), 0xEE);
    EXPECT_EQ(buf, want);
}

TEST(DirectCopy, PopOfWhatWasPushedLeavesTheScreenAndWritesTheRectangle) {
    pc_start_script(Script{});
    FillPattern();
    Snapshot before = pc_snapshot();
    // Two bytes a cell for ten columns over the full 25 rows, the largest rectangle copied here.
    uint8_t buf[2 * 10 * 25];
    for (int16_t mask : {0, 1, 8}) {
        PushCRT(0, 0, 70, 24, 10, mask, buf);
        PopCRT(0, 0, 70, 24, 10, mask, buf);
        EXPECT_TRUE(SameScreen(pc_snapshot(), before)) << "mask " << mask;
    }
    // The rectangle moved elsewhere lands there and nowhere else.
    PushCRT(0, 0, 0, 1, 2, WnSbit, buf);
    PopCRT(0, 10, 40, 11, 2, WnSbit, buf);
    Snapshot after = pc_snapshot();
    EXPECT_EQ(after.At(10, 40, 2), before.At(0, 0, 2));
    EXPECT_EQ(after.At(11, 40, 2), before.At(1, 0, 2));
    // The last cell of the two by two block, so the attribute bytes keep their place in the second
    // row too.
    EXPECT_EQ(after.attrs[11][41], before.attrs[1][1]);
    EXPECT_EQ(after.At(10, 42, 1), before.At(10, 42, 1));
    EXPECT_EQ(after.At(12, 40, 2), before.At(12, 40, 2));
}

// The emulated status port turns its retrace bits over at every read, so the
// read after a copy shows the opposite of the last one the copy waited for:
// a retrace that had begun.
TEST(DirectCopy, EachRowWaitsForARetraceToBegin) {
    pc_start_script(Script{});
    uint8_t buf[2];
    for (int16_t mask : {1, 8}) {
        PushCRT(0, 0, 0, 0, 1, mask, buf);
        EXPECT_FALSE(pc_inport(0x3DA) & mask) << "mask " << mask;
    }
}

// A mask makes the copy wait for a bit of the display status. If that bit never comes, the wait
// has to give up and the cells still have to be copied, or the program would hang here.
TEST(DirectCopy, RetraceMaskWithoutARetraceBitStillEnds) {
    pc_start_script(Script{});
    FillPattern();
    Snapshot before = pc_snapshot();
    uint8_t buf[4];
    PushCRT(0, 0, 0, 0, 2, 0x02, buf);
    PopCRT(0, 1, 0, 1, 2, 0x02, buf);
    EXPECT_EQ(pc_snapshot().At(1, 0, 2), before.At(0, 0, 2));
}

// Page, rows and column are judged by their low byte: 260 counts as page 4 and -1 as row 255, and
// both are refused. The limits are pages 0 to 3, rows 0 to 24, at most 80 columns, and a bottom no
// higher than the top. Left may be 80 but not 81.
TEST(DirectCopy, RefusedRectanglesCopyNothing) {
    struct Case {
        const char* name;
        int16_t page, top, left, bottom, count;
    } const cases[] = {
        {"page 4", 4, 0, 0, 0, 1},
        {"page 260 is page 4 in the low byte", 260, 0, 0, 0, 1},
        {"top 25", 0, 25, 0, 25, 1},
        {"bottom 25", 0, 0, 0, 25, 1},
        {"negative top is 255", 0, -1, 0, 0, 1},
        {"81 columns", 0, 0, 0, 0, 81},
        {"left 81", 0, 0, 81, 0, 1},
        {"bottom above top", 0, 5, 0, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc_start_script(Script{});
        FillPattern();
        Snapshot before = pc_snapshot();
        // Large enough for two rows of 81 cells, so a copy that was not refused would show up as a
        // failed check and not as an overrun.
        std::vector<uint8_t> buf(2 * 81 * 2, 0xEE);
        PushCRT(c.page, c.top, c.left, c.bottom, c.count, 0, buf.data());
        EXPECT_EQ(std::count(buf.begin(), buf.end(), 0xEE), static_cast<long>(buf.size()));
        // The buffer still holds 0xEE, which FillPattern never writes, so a single cell copied
        // would make the screens differ.
        PopCRT(c.page, c.top, c.left, c.bottom, c.count, 0, buf.data());
        EXPECT_TRUE(SameScreen(pc_snapshot(), before));
    }
}

// Cells are addressed in one line, 80 to a row, without a check at the right edge. Row 2, column
// 80 is cell 2 * 80 + 80 = 240, the same cell as row 3, column 0.
TEST(DirectCopy, RectanglePastTheRightEdgeContinuesOnTheNextRow) {
    pc_start_script(Script{});
    FillPattern();
    Snapshot s = pc_snapshot();
    uint8_t buf[2 * 3];
    PushCRT(0, 2, 80, 2, 3, 0, buf);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(buf[2 * i], s.chars[3][i]);
        EXPECT_EQ(buf[2 * i + 1], s.attrs[3][i]);
    }
    const uint8_t x[4] = {'X', 0x70, 'Y', 0x70};
    PopCRT(0, 4, 79, 4, 2, 0, x);
    Snapshot after = pc_snapshot();
    EXPECT_EQ(after.At(4, 79, 1), "X");
    EXPECT_EQ(after.At(5, 0, 1), "Y");
}

TEST(DirectCopy, UsesThePageAndTheSegmentOfTheMode) {
    pc_start_script(Script{}, {}, true);
    const uint8_t cell[2] = {'m', 0x0F};
    PopCRT(2, 1, 1, 1, 1, 0, cell);
    // Cell (1, 1) is 81 cells into the page at two bytes each, behind the two pages before it. The
    // colour segment must still have its blank there.
    EXPECT_EQ(pc_peek(SEG_MONO, 2 * VIDEO_PAGE_BYTES + (80 + 1) * 2), 'm');
    EXPECT_EQ(pc_peek(SEG_COLOUR, 2 * VIDEO_PAGE_BYTES + (80 + 1) * 2), ' ');
    EXPECT_EQ(pc_snapshot(2).At(1, 1, 1), "m");
}

// The nibbles decide the result. Equal nibbles stay as they are. With a high nibble up to 6, low
// nibble 1 gives 0x01, other values below 8 give 0x07, and 8 or more give 0x0F. High nibble 7
// gives 0x70 or 0x79, and 8 or more gives 0x87 or 0x8F, split at the same point: 0x7A is 7 with a
// bright 10, hence 0x79.
TEST(MonoMapping, DefaultTableInMode7) {
    struct Case {
        int16_t in, out;
    } const cases[] = {
        {0x1F, 0x0F}, {0x17, 0x07}, {0x71, 0x70}, {0x70, 0x70}, {0x07, 0x07},
        {0x01, 0x01}, {0x4E, 0x0F}, {0xCE, 0x8F}, {0x33, 0x33}, {0x77, 0x77},
        {0x7A, 0x79}, {0x92, 0x87}, {0x10, 0x07}, {0x0F, 0x0F},
        // Either side of each bound: low nibble 8 is bright, 7 is the normal grey.
        {0x18, 0x0F}, {0x76, 0x70}, {0x78, 0x79}, {0x97, 0x87}, {0x98, 0x8F},
        // The edges of each rule: background 6 against 7 against 8,
        // foreground 7 against 8.
        {0x61, 0x01}, {0x67, 0x07}, {0x68, 0x0F}, {0x6F, 0x0F}, {0x76, 0x70},
        {0x78, 0x79}, {0x7F, 0x79}, {0x81, 0x87}, {0x87, 0x87}, {0x89, 0x8F},
        {0xF8, 0x8F}, {0xFF, 0xFF}, {0x88, 0x88},
    };
    pc_start_script(Script{}, {}, true);
    for (const Case& c : cases) {
        int16_t a = c.in;
        w_atrib(&a);
        EXPECT_EQ(a, c.out) << std::hex << "attribute 0x" << c.in;
    }
    // Mapping twice gives what mapping once gives, for every attribute.
    for (int16_t a = 0; a < 256; a++) {
        // An attribute that is already mapped may therefore pass through w_atrib again without
        // harm: 0x7A gives 0x79, and 0x79 stays.
        int16_t once = a, twice;
        w_atrib(&once);
        twice = once;
        w_atrib(&twice);
        ASSERT_EQ(once, twice) << "attribute " << a;
    }
}

TEST(MonoMapping, ColourModeLeavesAttributesAndTablesCanBeReplaced) {
    pc_start_script(Script{});
    int16_t a = 0x1F;
    w_atrib(&a);
    EXPECT_EQ(a, 0x1F);

    pc_start_script(Script{}, {}, true);
    uint8_t table[256];
    for (int i = 0; i < 256; i++) table[i] = 0x70;
    w_setbwpalette(table);
    // The default table maps 0x07 to itself, so 0x70 can only come from the replacement. Passing
    // nullptr afterwards brings the default back.
    a = 0x07;
    w_atrib(&a);
    EXPECT_EQ(a, 0x70);
    w_setbwpalette(nullptr);
    a = 0x1F;
    w_atrib(&a);
    EXPECT_EQ(a, 0x0F);
}

TEST(CharacterRun, WritesMappedRunAndCountZeroOnlyPlacesTheCursor) {
    pc_start_script(Script{}, {}, true);
    FillPattern(SEG_MONO);
    Snapshot before = pc_snapshot();
    // The last three arguments are row, column and count. The cursor moves even for a count of 0,
    // so characters and attributes are compared alone; SameScreen would fail on the cursor.
    w_putmc(0, 'z', 0x1F, 2, 78, 0);
    Snapshot s = pc_snapshot();
    EXPECT_EQ(s.cursor_row, 2);
    EXPECT_EQ(s.cursor_col, 78);
    EXPECT_EQ(std::memcmp(s.chars, before.chars, sizeof s.chars), 0);
    EXPECT_EQ(std::memcmp(s.attrs, before.attrs, sizeof s.attrs), 0);

    w_putmc(0, 'z', 0x1F, 2, 78, 3);
    s = pc_snapshot();
    // Two of the three characters fit on row 2 and the third wraps to the start of row 3. The
    // fourth cell compared must still have the pattern. The cursor stays where the run began.
    EXPECT_EQ(s.At(2, 78, 2) + s.At(3, 0, 2), "zzz" + before.At(3, 1, 1));
    EXPECT_EQ(s.attrs[3][0], 0x0F);
    EXPECT_EQ(s.cursor_col, 78);
}

TEST(CharacterRun, CellWriteAndClearScreen) {
    pc_start_script(Script{});
    FillPattern();
    v_putca(0, static_cast<int16_t>(0x70C4), 4, 4);
    Snapshot s = pc_snapshot();
    EXPECT_EQ(s.chars[4][4], 0xC4);
    EXPECT_EQ(s.attrs[4][4], 0x70);
    // This call takes no position: it writes at the cursor, which v_putca left at (4, 4), and so
    // replaces the cell just checked.
    v_wca(0, 'w', 0x0E, 2);
    s = pc_snapshot();
    EXPECT_EQ(s.At(4, 4, 2), "ww");
    v_cls(0x17);
    s = pc_snapshot();
    EXPECT_EQ(s.At(0, 0, 80), std::string(80, ' '));
    EXPECT_EQ(s.At(24, 0, 80), std::string(80, ' '));
    EXPECT_TRUE(AllAttrs(s, 0, 0, 24, 79, 0x17));
}

TEST(VideoState, ReportsPageModeAndColumns) {
    pc_start_script(Script{}, {}, true);
    // Selects a page other than 0 through the BIOS, so v_rcvs has to report the page in use and
    // not a default.
    bios_set_active_page(2);
    int16_t page, mode, cols;
    v_rcvs(&page, &mode, &cols);
    EXPECT_EQ(page, 2);
    EXPECT_EQ(mode, 7);
    EXPECT_EQ(cols, 80);
    EXPECT_EQ(WnSbit, 1);
    EXPECT_EQ(WnDmaflg, 1);
    WnDMA(0x100);
    // The flag was 1 before the call, so WnDMA(0x100) is what clears it.
    EXPECT_EQ(WnDmaflg, 0);
}

}  // namespace
