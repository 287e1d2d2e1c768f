// The renderer: the page as terminal bytes, only where it changed, with the
// cursor and its shape; the rows a short terminal shows; the notice for a
// terminal too small.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/term.h"

namespace {

// Hands pages of characters and attributes to term_render and compares the terminal bytes it
// appends with the sequences of a fixed set of capabilities. TermShown carries what the terminal
// already shows from one call to the next, so a fresh one brings a full draw that clears, and a
// second call with the same one sends just the differences. Many tests therefore draw once, change
// a cell and look at the second output. The last tests cover padding in capabilities, the choice
// of rows for a short terminal and the notice for a small one.
TermCaps Xterm() {
    TermCaps c;
    // The %i makes row and column count from 1, so cell (5, 10) of the page is sent as 6;11.
    c.cup = "\033[%i%p1%d;%p2%dH";
    c.sgr0 = "\033[m";
    c.setaf = "\033[3%p1%dm";
    c.setab = "\033[4%p1%dm";
    c.bold = "\033[1m";
    c.blink = "\033[5m";
    c.rev = "\033[7m";
    c.smul = "\033[4m";
    c.smacs = "\033(0";
    c.rmacs = "\033(B";
    // Pairs of a VT100 line letter and the terminal's own character for it; here the two are the
    // same.
    c.acsc = "qqxxllkkmmjj";
    c.civis = "\033[?25l";
    c.cnorm = "\033[?12l\033[?25h";
    c.cvvis = "\033[?12;25h";
    c.clear = "\033[H\033[2J";
    return c;
}

struct Page {
    // Row by row, two bytes a cell, the character first and then its attribute, as in video
    // memory.
    uint8_t cells[SCREEN_ROWS * SCREEN_COLS * 2];
    Page() {
        for (int i = 0; i < SCREEN_ROWS * SCREEN_COLS; i++) {
            cells[i * 2] = ' ';
            cells[i * 2 + 1] = 7;
        }
    }
    // Text past column 79 runs on into the next row. Nothing is clipped, so the caller has to keep
    // it within the last cell of the page.
    void Put(int row, int col, const std::string& text, uint8_t attr = 7) {
        for (size_t i = 0; i < text.size(); i++) {
            cells[(row * SCREEN_COLS + col + int(i)) * 2] = uint8_t(text[i]);
            cells[(row * SCREEN_COLS + col + int(i)) * 2 + 1] = attr;
        }
    }
};

// Row 25 and column 80 are both just off the screen, so the cursor stays hidden and adds nothing
// to the output of a second draw.
constexpr TermCursor kHidden{25, 80, 12, 13};

std::string Render(TermShown* shown, const Page& page, const TermView& view = {},
                   TermCursor cursor = kHidden, const TermCaps& caps = Xterm()) {
    // Starts empty at each call, so an empty result means that nothing was sent; what is
    // remembered between calls is in shown.
    std::string out;
    term_render(shown, page.cells, cursor, caps, view, &out);
    return out;
}

// What the terminal gets when the top left cell, drawn as 'x', becomes byte.
std::string RedrawnAs(uint8_t byte, const TermView& view, const TermCaps& caps = Xterm()) {
    TermShown shown;
    Page page;
    page.cells[0] = 'x';
    Render(&shown, page, view, kHidden, caps);
    page.cells[0] = byte;
    return Render(&shown, page, view, kHidden, caps);
}

TEST(Renderer, SendsOnlyTheCellsThatChanged) {
    TermShown shown;
    Page page;
    page.Put(5, 10, "Hi", 0x1E);
    std::string first = Render(&shown, page);
    EXPECT_NE(first.find("\033[H\033[2J"), std::string::npos) << "a first draw clears";
    // 0x1E is bright 6 on 1. Bright becomes bold, PC colour 6 is the terminal's 3 and PC colour 1
    // its 4.
    EXPECT_NE(first.find("\033[1m\033[33m\033[44mHi"), std::string::npos) << first;
    EXPECT_EQ(Render(&shown, page), "") << "an unchanged screen is sent again";
    page.Put(5, 11, "o", 0x1E);
    // The pen is set in full again because the first draw went on to the plain blanks after "Hi"
    // and ended with their attribute.
    EXPECT_EQ(Render(&shown, page), "\033[6;12H\033[1m\033[33m\033[44mo");
    page.Put(0, 0, "X", 0x0F);   // bright white: bold on an 8-colour terminal
    // Bold is still on from the 'o', so the colours are all that is sent.
    EXPECT_EQ(Render(&shown, page), "\033[1;1H\033[37m\033[40mX");
    page.Put(0, 1, "y", 0x07);   // bold off: only a reset does it
    // No cursor move is needed, as writing the X left the terminal at this cell. The reset drops
    // the colours too, so they are sent again.
    EXPECT_EQ(Render(&shown, page), "\033[m\033[37m\033[40my");
}

TEST(Renderer, CursorFollowsTheBiosCursorAndShape) {
    struct Case {
        const char* what;
        TermCursor cursor;
        const char* want;
    };
    const Case cases[] = {
        {"normal line", {3, 5, 12, 13}, "\033[4;6H\033[?12l\033[?25h"},
        {"first column", {3, 0, 12, 13}, "\033[4;1H"},
        {"top row", {0, 0, 12, 13}, "\033[1;1H"},
        {"three lines is tall", {3, 6, 11, 13}, "\033[4;7H\033[?12l\033[?25h\033[?12;25h"},
        {"tall insert cursor", {3, 6, 10, 13}, ""},
        {"off bit in the shape", {3, 6, 0x20 | 12, 13}, "\033[?25l"},
        {"back to the line", {3, 6, 12, 13}, "\033[?12l\033[?25h"},
        {"unchanged", {3, 6, 12, 13}, ""},
        {"last column is off the screen", {0, 80, 12, 13}, "\033[?25l"},
        {"on the bottom row", {24, 79, 12, 13}, "\033[25;80H\033[?12l\033[?25h"},
        {"off the bottom", {25, 0, 12, 13}, "\033[?25l"},
    };
    TermShown shown;
    Page page;
    Render(&shown, page);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Render(&shown, page, {}, c.cursor), c.want);
    }
}

// On a larger terminal the screen sits in the middle; on one of 24 rows the
// row left out moves everything, the cursor too, and hides a cursor there.
TEST(Renderer, ViewPlacesTheScreenAndTheCursor) {
    Page page;
    page.Put(0, 0, "A");
    TermView centred;
    centred.lines = 31;
    centred.cols = 100;
    centred.top = 3;
    centred.left = 10;
    TermShown shown;
    std::string out = Render(&shown, page, centred, {2, 4, 12, 13});
    EXPECT_NE(out.find("\033[4;11H\033[37m\033[40mA"), std::string::npos) << out;
    EXPECT_NE(out.find("\033[6;15H"), std::string::npos) << out;

    TermView short_view;
    short_view.lines = 24;
    short_view.first_row = 1;
    short_view.rows = 24;
    TermShown shown2;
    page.Put(24, 0, "Z");
    out = Render(&shown2, page, short_view, {0, 0, 12, 13});
    EXPECT_EQ(out.find('A'), std::string::npos) << "the row left out was drawn";
    EXPECT_NE(out.find("\033[24;1HZ"), std::string::npos) << out;
    EXPECT_NE(out.find("\033[?25l"), std::string::npos) << "a cursor on the row left out shows";

    // The bottom row left out instead: a cursor there is hidden too.
    short_view.first_row = 0;
    TermShown shown3;
    out = Render(&shown3, page, short_view, {24, 0, 12, 13});
    EXPECT_EQ(out.find("\033[25;1H"), std::string::npos) << out;
    EXPECT_NE(out.find("\033[?25l"), std::string::npos) << "a cursor on the row left out shows";
}

TEST(Renderer, GlyphsAtTheEdgesOfThePrintableRange) {
    struct Case {
        uint8_t byte;
        const char* utf8;
        const char* narrow;
    };
    const Case cases[] = {
        {0x00, " ", " "},         {0x1B, "\u2190", "?"},   {0x1F, "\u25bc", "?"},
        {0x20, " ", " "},         {0x7E, "~", "~"},        {0x7F, "\u2302", "?"},
        {0x80, "\u00c7", "C"},    {0xC4, "\u2500", "\033(0q"}, {0xFF, "\u00a0", " "},
    };
    for (bool utf8 : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (utf8 ? "utf8 " : "narrow ") << int(c.byte));
            TermView view;
            view.utf8 = utf8;
            EXPECT_EQ(RedrawnAs(c.byte, view), std::string("\033[1;1H") + (utf8 ? c.utf8 : c.narrow));
        }
    }
}

// The PC numbers its colours blue, green, red; the terminal red, green, blue.
TEST(Renderer, PcColoursBecomeTerminalColours) {
    // Bits 0 and 2 change places: 1 (001) becomes 4 (100), 3 (011) becomes 6 (110), while 0, 2, 5
    // and 7 stay.
    const int terminal[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int pc = 0; pc < 8; pc++) {
        SCOPED_TRACE(pc);
        TermShown shown;
        Page page;
        // The background runs up while the foreground runs down, so the eight values are tried in
        // both places and are never equal within a cell. For 1 the attribute is 0x16, sent as
        // foreground 3 on background 4.
        page.Put(0, 0, "a", uint8_t(pc << 4 | (7 - pc)));
        std::string out = Render(&shown, page);
        char want[32];
        std::snprintf(want, sizeof want, "\033[3%dm\033[4%dma", terminal[7 - pc], terminal[pc]);
        EXPECT_NE(out.find(want), std::string::npos) << out;
    }
}

TEST(Renderer, MonochromeShowsAttributesAsTheMonoAdapter) {
    struct Case {
        uint8_t attr;
        const char* want;
    };
    // The invisible case puts an 'x' on the page and expects a blank in its place.
    const Case cases[] = {
        {0x70, "\033[7mx"},            // reverse
        {0x01, "\033[4mx"},            // underline
        {0x0F, "\033[1mx"},            // bright
        {0x00, "\033[1;2H "},          // invisible: a blank
        {0x87, "\033[5mx"},            // blink
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.attr));
        TermView view;
        view.mono = true;
        TermShown shown;
        Page page;
        Render(&shown, page, view);
        page.Put(0, 1, "x", c.attr);
        std::string out = Render(&shown, page, view);
        EXPECT_NE(out.find(c.want), std::string::npos) << out;
        // Foreground colours start with these bytes. Backgrounds cannot be searched for in the
        // same way, because underline starts with a 4 as well.
        EXPECT_EQ(out.find("\033[3"), std::string::npos) << "a colour on a mono screen";
    }
}

// Without an acsc table the terminal takes the VT100's own letters; the
// line set is left again for the next plain character.
TEST(Renderer, BoxAndBlockGlyphsUseTheLineDrawingSet) {
    TermCaps caps = Xterm();
    caps.acsc = nullptr;
    TermView view;
    view.utf8 = false;
    // Bytes B0h to DFh, then other glyphs the line set has.
    const std::string letters = "aaaxuuukkuxkjjjk" "mvwtqnttmlvwtqnv" "vwwmmllnnjl00000";
    const std::pair<uint8_t, char> others[] = {
        {0x18, '-'}, {0x1E, '-'}, {0x19, '.'}, {0x1F, '.'}, {0x1A, '+'}, {0x10, '+'},
        {0x1B, ','}, {0x11, ','}, {0xF8, 'f'}, {0xF1, 'g'}, {0xF3, 'y'}, {0xF2, 'z'},
        {0xE3, '{'}, {0x9C, '}'}, {0x07, '~'}, {0xF9, '~'}, {0xFA, '~'}, {0x09, '~'},
        {0x04, '`'}, {0xFE, '0'},
    };
    std::vector<std::pair<uint8_t, char>> cases(std::begin(others), std::end(others));
    for (size_t i = 0; i < letters.size(); i++) cases.emplace_back(uint8_t(0xB0 + i), letters[i]);
    for (auto [byte, letter] : cases) {
        SCOPED_TRACE(int(byte));
        EXPECT_EQ(RedrawnAs(byte, view, caps), std::string("\033[1;1H\033(0") + letter);
    }

    TermShown shown;
    Page page;
    page.Put(2, 0, "\xc9\xcd" "A\xba");
    page.Put(24, 79, "\xc4");   // the last cell drawn leaves the line set on
    std::string out = Render(&shown, page, view, kHidden, caps);
    EXPECT_NE(out.find("\033(0lq\033(BA\033(0x"), std::string::npos) << out;
    // A screen drawn afresh leaves the line set before it clears.
    shown.valid = false;
    out = Render(&shown, page, view, kHidden, caps);
    EXPECT_EQ(out.rfind("\033(B\033[m\033[H\033[2J", 0), 0u) << out;
}

// A terminal's acsc table says which of its characters draws each line
// letter; a letter it leaves out (or names without a character) falls back to
// ASCII.
TEST(Renderer, LineDrawingTakesTheTerminalsOwnCharacters) {
    TermCaps caps = Xterm();
    caps.acsc = "q-x|j+l";
    TermView view;
    view.utf8 = false;
    const std::pair<uint8_t, const char*> cases[] = {
        {0xC4, "\033(0-"}, {0xB3, "\033(0|"}, {0xD9, "\033(0+"}, {0xDA, "#"}, {0xBF, "#"},
    };
    for (auto [byte, want] : cases) {
        SCOPED_TRACE(int(byte));
        EXPECT_EQ(RedrawnAs(byte, view, caps), std::string("\033[1;1H") + want);
    }
    // Without both switches of the line set there is no way into it and out.
    TermCaps only_on = Xterm(), only_off = Xterm();
    only_on.rmacs = nullptr;
    only_off.smacs = nullptr;
    for (const TermCaps& half : {only_on, only_off}) {
        EXPECT_EQ(RedrawnAs(0xC4, view, half), "\033[1;1H#");
        EXPECT_EQ(RedrawnAs('A', view, half), "\033[1;1HA");
    }
}

// The cell is sent again when its attribute alone changes, the blink bit too.
TEST(Renderer, RedrawsACellWhoseAttributeAloneChanged) {
    struct Case {
        uint8_t attr;
        const char* want;
    } const cases[] = {
        {0x87, "\033[1;1H\033[5mx"},
        {0x17, "\033[1;1H\033[44mx"},
        {0x0F, "\033[1;1H\033[1mx"},
        {0x06, "\033[1;1H\033[33mx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.attr));
        TermShown shown;
        Page page;
        page.Put(0, 0, "x");
        Render(&shown, page);
        page.Put(0, 0, "x", c.attr);
        EXPECT_EQ(Render(&shown, page), c.want);
    }
}

// A sixteen-colour terminal shows bright foregrounds as colours 8 to 15,
// where an eight-colour one needs bold.
TEST(Renderer, SixteenColoursNeedNoBold) {
    TermView view;
    // Foregrounds run from 0 to 15 here. A bright one is its terminal colour plus 8: PC 1 is
    // terminal 4, so 0x09 is sent as 12. Backgrounds still use setab.
    view.sixteen = true;
    TermCaps caps = Xterm();
    caps.setaf = "\033[38;5;%p1%dm";
    struct Case {
        uint8_t attr;
        const char* want;
    } const cases[] = {
        {0x0F, "\033[38;5;15m\033[40mx"},
        {0x09, "\033[38;5;12m\033[40mx"},
        {0x07, "\033[38;5;7m\033[40mx"},
        {0x1E, "\033[38;5;11m\033[44mx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.attr));
        TermShown shown;
        Page page;
        page.Put(0, 0, "x", c.attr);
        std::string out = Render(&shown, page, view, kHidden, caps);
        EXPECT_NE(out.find(std::string("\033[1;1H") + c.want), std::string::npos) << out;
        EXPECT_EQ(out.find("\033[1m"), std::string::npos) << out;
    }
}

// Attributes are turned off only by a reset of them all; one turned on is
// added to the pen.
TEST(Renderer, PenChangesBetweenNeighbouringCells) {
    struct Case {
        uint8_t first, second;
        // Without colours on a mono screen, nothing has to be sent again after a reset. Going from
        // plain to blink adds the one attribute, and equal neighbours have no bytes between them.
        const char* want;
    } const cases[] = {
        {0x87, 0x07, "\033[5ma\033[mb"},   // blink off
        {0x70, 0x07, "\033[7ma\033[mb"},   // reverse off
        {0x01, 0x07, "\033[4ma\033[mb"},   // underline off
        {0x0F, 0x07, "\033[1ma\033[mb"},   // bright off
        {0x07, 0x87, "\033[1;1Ha\033[5mb"},
        {0x07, 0x70, "\033[1;1Ha\033[7mb"},
        {0x0F, 0x0F, "\033[1mab"},
    };
    TermView view;
    view.mono = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.first) << " then " << int(c.second));
        TermShown shown;
        Page page;
        page.Put(0, 0, "a", c.first);
        page.Put(0, 1, "b", c.second);
        std::string out = Render(&shown, page, view);
        EXPECT_NE(out.find(c.want), std::string::npos) << out;
    }
}

TEST(Renderer, CapabilitiesLoseTheirPaddingRequests) {
    // A request is "$<", a number that may have a decimal part, then '*' or '/' or both, and ">".
    // Whatever does not fit that form, such as a missing number or a missing end, is sent as it
    // stands, and a null capability adds nothing.
    struct Case {
        const char* cap;
        const char* sent;
    } const cases[] = {
        {"\033[5m$<2>", "\033[5m"}, {"$<5*/>x", "x"}, {"a$<1.5>b", "ab"}, {"$<2*>$<3>", ""},
        {"$<0>$<9>x", "x"},         {"$<10/>", ""},
        {"$<x>", "$<x>"},           {"$<5", "$<5"},  {"a$b$", "a$b$"},  {"$", "$"},
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cap ? c.cap : "null");
        // Text already in the string shows that the function appends and does not replace.
        std::string out = "<";
        term_append_cap(&out, c.cap);
        EXPECT_EQ(out, std::string("<") + c.sent);
    }
}

TEST(Renderer, BottomRightCellNeverScrollsTheTerminal) {
    TermCaps caps = Xterm();
    Page page;
    TermShown shown;
    Render(&shown, page, {}, kHidden, caps);
    page.Put(24, 79, "D");
    EXPECT_EQ(Render(&shown, page, {}, kHidden, caps), "\033[25;80HD") << "a terminal that does not scroll";
    caps.last_cell_scrolls = true;
    page.Put(24, 79, "E");
    EXPECT_EQ(Render(&shown, page, {}, kHidden, caps), "") << "sent without rmam";
    caps.rmam = "\033[?7l";
    page.Put(24, 79, "F");
    EXPECT_EQ(Render(&shown, page, {}, kHidden, caps), "") << "wrapping turned off for good";
    caps.smam = "\033[?7h";
    TermShown shown2;
    page.Put(24, 78, "L");
    page.Put(23, 79, "U");
    std::string out = Render(&shown2, page, {}, kHidden, caps);
    EXPECT_NE(out.find("L\033[?7lF\033[?7h"), std::string::npos) << out;
    EXPECT_EQ(out.find("\033[?7l"), out.rfind("\033[?7l")) << "wrapping off for another cell";
}

TEST(ShortTerminal, LeavesOutARowThatHoldsOnlyBoxLines) {
    struct Case {
        const char* what;
        int lines;
        const char* top;
        std::string bottom;
        int first, rows;
    };
    const Case cases[] = {
        {"room for all", 25, "text", "text", 0, 25},
        {"bottom border", 24, "\xc9\xcd\xbb", "\xc8\xcd\xbc", 0, 24},
        {"text at the bottom, border on top", 24, "\xda\xc4\xbf", "Press", 1, 24},
        {"text on both", 24, "Menu", "Press", 0, 24},
        {"a letter alone at the left edge", 24, "M", "Press", 0, 24},
        {"edges of the box glyphs", 24, "", "\xb3\xda\xff", 0, 24},
        {"shade below the box glyphs", 24, "", "\xb2", 1, 24},
        {"block above them", 24, "", "\xdb", 1, 24},
        {"NULs are blanks", 24, "", std::string("\0\0", 2), 0, 24},
        {"glyph of byte 1", 24, "", "\x01", 1, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page page;
        page.Put(0, 0, c.top);   // from the first column, to the last
        page.Put(24, SCREEN_COLS - int(c.bottom.size()), c.bottom);
        int first = -1, rows = -1;
        term_fit_rows(page.cells, c.lines, &first, &rows);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(SmallTerminal, NoticeFitsInWholeWords) {
    const std::string words =
        "This terminal is 60 x 20. Lexora needs at least 80 x 24: please enlarge it, "
        "or press Ctrl-C to quit.";
    struct Case {
        int cols, lines;
        bool whole;   // the full text, else the short one
    };
    // The full text is about a hundred characters. 40 x 3 has 120 cells and holds it, while 20 x 3
    // and 12 x 5 have 60 and get the short one.
    for (Case c : {Case{79, 24, true}, Case{60, 20, true}, Case{30, 10, true}, Case{40, 3, true},
                   Case{20, 3, false}, Case{12, 5, false}}) {
        SCOPED_TRACE(testing::Message() << c.cols << " x " << c.lines);
        std::vector<std::string> notice = term_notice(c.cols, c.lines);
        ASSERT_FALSE(notice.empty());
        EXPECT_LE(int(notice.size()), c.lines);
        std::string joined;
        for (const std::string& l : notice) {
            EXPECT_LE(int(l.size()), c.cols) << l;
            // Joining with single spaces gives back the text just when the lines were broken at
            // spaces and carry none at their ends.
            joined += (joined.empty() ? "" : " ") + l;
        }
        if (c.whole) {
            char size[16];
            std::snprintf(size, sizeof size, "%d x %d", c.cols, c.lines);
            std::string want = words;
            // The 7 is the length of "60 x 20", which gives way to the size of this case.
            want.replace(want.find("60 x 20"), 7, size);
            EXPECT_EQ(joined, want);
        } else {
            EXPECT_EQ(joined, "Needs 80 x 24. Ctrl-C quits.");
        }
    }
}

// Lines are filled up to the last column; the rows are used up to the last.
TEST(SmallTerminal, NoticeFillsTheWidthExactly) {
    EXPECT_EQ(term_notice(40, 3), (std::vector<std::string>{"This terminal is 40 x 3. Lexora needs at",
                                                             "least 80 x 24: please enlarge it, or",
                                                             "press Ctrl-C to quit."}));
}

// Too narrow or too short for one word: the notice is cut to what fits.
TEST(SmallTerminal, NoticeIsCutToTheRoomThereIs) {
    EXPECT_EQ(term_notice(3, 1), std::vector<std::string>{"Nee"});
    EXPECT_EQ(term_notice(1, 2), (std::vector<std::string>{"N", "8"}));
    EXPECT_EQ(term_notice(80, 0), std::vector<std::string>{});
    EXPECT_EQ(term_notice(0, 2), (std::vector<std::string>{"", ""}));
}

}  // namespace
