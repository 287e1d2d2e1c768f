// The help windows: paging through a topic, the control lines, the lookup,
// the help index with its grid and pages, F1 nesting, and help files that
// are damaged.
#include <cstring>

#include "platform/scripted.h"
#include "tests/help/helptest.h"
#include "tests/screen/screen_fixture.h"
#include "winlib/winlib.h"

namespace {

class Help : public HelpScratch {
protected:
    // Writes LEXOR.HLP, loads it as the quiz program does (14 text lines a
    // page) and runs body on the scripted PC.
    void run(const std::vector<TestTopic>& topics, Script script, const std::function<void()>& body) {
        scratch.Write("LEXOR.HLP", helpimage(topics));
        pc_start_script(std::move(script));
        pc_run_scripted([&] {
            ASSERT_EQ(WnHelpInit("LEXOR", 17), 1);
            body();
        });
    }
};

std::string row(int r) {
    return pc_snapshot().text[r];
}

bool has(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}

// The paged topics here are 48 wide: the window's interior spans screen
// columns 15 to 64 and its text starts at column 16. With 14 lines a page the
// window starts on row 3, the text on row 5, the key hints on row 20.
std::string textat(int r) {
    return pc_snapshot().At(r, 16, 8);
}

TEST_F(Help, TopicOfTwoFullPages) {
    Script s;
    s.Check([] {
        EXPECT_EQ(textat(5), "line 1  ");
        EXPECT_EQ(textat(18), "line 14 ");
        EXPECT_EQ(textat(19), "        ");   // the empty row above the key hints
        EXPECT_TRUE(has(row(20), " F1 = Help Index │ Esc │ PgDn │ End ")) << row(20);
        EXPECT_FALSE(has(row(20), "PgUp"));
        EXPECT_EQ(pc_snapshot().chars[3][14], 0xC9);   // double-line box
        EXPECT_EQ(pc_snapshot().chars[3][65], 0xBB);
        EXPECT_TRUE(has(row(3), " Help "));
    });
    s.Key(K_PGDN).Check([] {
        EXPECT_EQ(textat(5), "line 15 ");
        EXPECT_EQ(textat(18), "line 28 ");
        EXPECT_TRUE(has(row(20), " F1 = Help Index │ Esc │ PgUp │ Home "));
        EXPECT_FALSE(has(row(20), "PgDn"));
    });
    s.Key(K_PGDN).Key(K_DOWN).Check([] { EXPECT_EQ(textat(5), "line 15 "); });
    s.Key(K_UP).Check([] { EXPECT_EQ(textat(5), "line 1  "); });
    s.Key(K_PGUP).Key(K_HOME).Check([] { EXPECT_EQ(textat(5), "line 1  "); });
    s.Key(K_DOWN).Key(K_HOME).Check([] { EXPECT_EQ(textat(18), "line 14 "); });
    s.Key(K_ESC);
    run({{"Two", numberedlines(28), 48}}, s, [] {
        static const uint8_t own[6] = {'+', '+', '+', '+', '-', '|'};   // neither of the library's sets
        WnBoxset(own);
        Snapshot before = pc_snapshot();
        EXPECT_EQ(WnHelp("~~Two"), 1);
        EXPECT_EQ(pc_snapshot().Dump(), before.Dump());
        EXPECT_EQ(WnGetBoxset(0), own);   // the box set is the caller's again
    });
}

TEST_F(Help, PagesAroundOneAndTwoWindowsFull) {
    // 14 lines a page: where End lands, what the first page offers, and that
    // PgDn and End on the last page and PgUp on the first change nothing.
    const struct {
        int lines;
        const char* last;   // first line of the last page
        int hintrow;
    } cases[] = {
        {13, "line 1  ", 19}, {14, "line 1  ", 20}, {15, "line 15 ", 20},
        {28, "line 15 ", 20}, {29, "line 29 ", 20}, {42, "line 29 ", 20},
    };
    for (const auto& c : cases) {
        bool paged = c.lines > 14;
        Script s;
        s.Key(K_PGUP).Check([&] {
            EXPECT_EQ(textat(5), "line 1  ") << c.lines;
            EXPECT_EQ(has(row(c.hintrow), "│ PgDn │ End "), paged) << c.lines;
        });
        s.Key(K_END).Key(K_PGDN).Key(K_END).Check([&] {
            EXPECT_EQ(textat(5), c.last) << c.lines;
            EXPECT_FALSE(has(row(c.hintrow), "PgDn")) << c.lines;
            EXPECT_EQ(has(row(c.hintrow), "│ PgUp │ Home "), paged) << c.lines;
        });
        s.Key(K_ESC);
        run({{"T", numberedlines(c.lines), 48}}, s, [] { EXPECT_EQ(WnHelp("T"), 1); });
    }
}

// The help window of a program with fewer or more lines than the screen has
// for help: at least one text line a page, and never a window taller than
// the screen.
TEST_F(Help, TextLinesAPageFollowTheLinesGivenWithinTheScreen) {
    const struct {
        int16_t lines, page;
    } cases[] = {{2, 1}, {4, 1}, {5, 2}, {23, 20}, {24, 20}, {99, 20}};
    scratch.Write("LEXOR.HLP", helpimage({{"T", numberedlines(40), 48}}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        Script s;
        s.Check([&] {
            Snapshot v = pc_snapshot();
            int top = (25 - (c.page + 5)) / 2;
            EXPECT_EQ(v.chars[top][14], 0xC9);
            EXPECT_EQ(v.At(top + 2, 16, 8), "line 1  ");
            char last[16];
            std::snprintf(last, sizeof last, "line %-3d", c.page);
            EXPECT_EQ(v.At(top + 1 + c.page, 16, 8), last);
            EXPECT_EQ(v.chars[top + c.page + 4][14], 0xC8);
        });
        s.Key(K_ESC);
        pc_start_script(s);
        pc_run_scripted([&] {
            ASSERT_EQ(WnHelpInit("LEXOR", c.lines), 1);
            EXPECT_EQ(HelpPage, c.page);
            EXPECT_EQ(WnHelp("T"), 1);
        });
    }
}

TEST_F(Help, WindowColoursAndHiddenCursor) {
    // Three lines 32 wide: the border from (8, 22), the text from (10, 24).
    Script s;
    s.Key(K_F1).Check([] {
        Snapshot v = pc_snapshot();
        EXPECT_FALSE(v.cursor_visible);
        EXPECT_EQ(v.attrs[8][22], 15);    // border
        EXPECT_EQ(v.attrs[11][57], 15);
        EXPECT_EQ(v.At(8, 37, 6), " Help ");
        EXPECT_EQ(v.attrs[8][38], 15);    // title
        EXPECT_EQ(v.attrs[10][24], 7);    // text
        EXPECT_EQ(v.attrs[9][30], 7);     // the empty row above it
        EXPECT_EQ(v.attrs[14][28], 0x70); // key hints
        EXPECT_EQ(v.attrs[14][23], 7);
    });
    s.Key(K_F1).Check([] { EXPECT_FALSE(pc_snapshot().cursor_visible); });
    s.Key(K_ESC).Key(K_ESC).Check([] {
        Snapshot v = pc_snapshot();
        EXPECT_TRUE(v.cursor_visible);
        EXPECT_EQ(v.cursor_row, 2);
        EXPECT_EQ(v.cursor_col, 3);
    });
    s.Key('x');
    run({{"Short", numberedlines(3)}}, s, [] {
        v_locate(0, 2, 3);
        EXPECT_EQ(WnKeyHelp("Short"), 'x');
    });
}

TEST_F(Help, EndGoesStraightToTheLastPage) {
    Script s;
    s.Key(K_END).Check([] {
        EXPECT_EQ(textat(5), "line 29 ");
        EXPECT_EQ(textat(16), "line 40 ");
        EXPECT_EQ(textat(17), "        ");
        EXPECT_TRUE(has(row(20), "│ Esc │ PgUp │ Home "));
        EXPECT_FALSE(has(row(20), "PgDn"));
    });
    s.Key(K_END).Key(K_PGDN).Check([] { EXPECT_EQ(textat(5), "line 29 "); });
    s.Key(K_PGUP).Check([] {
        EXPECT_EQ(textat(5), "line 15 ");
        EXPECT_TRUE(has(row(20), "│ Esc │ PgUp │ Home │ PgDn │ End "));
    });
    s.Key(K_PGDN).Check([] { EXPECT_EQ(textat(16), "line 40 "); });
    s.Key(K_HOME).Check([] { EXPECT_EQ(textat(5), "line 1  "); });
    s.Key(K_ESC);
    run({{"Long", numberedlines(40), 48}}, s, [] { EXPECT_EQ(WnHelp("Long"), 1); });
}

TEST_F(Help, NarrowTopicOfSeveralPagesIsWidenedForItsHints) {
    // Width 10 and three pages: the widest hint line (50) sets the interior.
    auto inside = [](const char* hints) {
        return [=] {
            Snapshot v = pc_snapshot();
            EXPECT_EQ(v.chars[3][14], 0xC9);
            EXPECT_EQ(v.chars[20][14], 0xBA);
            EXPECT_EQ(v.chars[20][65], 0xBA);
            EXPECT_TRUE(has(v.text[20], hints)) << v.text[20];
        };
    };
    Script s;
    s.Check(inside(" F1 = Help Index │ Esc │ PgDn │ End "));
    s.Key(K_PGDN).Check(inside(" F1 = Help Index │ Esc │ PgUp │ Home │ PgDn │ End "));
    s.Key(K_END).Check(inside(" F1 = Help Index │ Esc │ PgUp │ Home "));
    s.Key(K_ESC);
    run({{"Narrow", numberedlines(40)}}, s, [] { EXPECT_EQ(WnHelp("Narrow"), 1); });
}

// Two pages show no middle page's hints, so the window is only as wide as
// the last page's (35): border columns 20 and 58.
TEST_F(Help, NarrowTopicOfTwoPagesIsWidenedForTheHintsItShows) {
    for (int lines : {15, 28}) {
        SCOPED_TRACE(lines);
        Script s;
        s.Key(K_END).Check([] {
            Snapshot v = pc_snapshot();
            EXPECT_EQ(v.chars[3][20], 0xC9);
            EXPECT_EQ(v.chars[3][58], 0xBB);
            EXPECT_EQ(v.At(20, 21, 37), " F1 = Help Index │ Esc │ PgUp │ Home ");
        });
        s.Key(K_ESC);
        run({{"Narrow", numberedlines(lines)}}, s, [] { EXPECT_EQ(WnHelp("Narrow"), 1); });
    }
}

TEST_F(Help, ShortTopicHasOnePageAndAWindowToFit) {
    // Three lines: the window starts on row 8 and ends on row 15.
    Script s;
    s.Keys({K_PGDN, K_DOWN, K_END, K_PGUP, K_UP, K_HOME}).Check([] {
        Snapshot v = pc_snapshot();
        EXPECT_EQ(v.At(10, 24, 6), "line 1");
        EXPECT_EQ(v.At(12, 24, 6), "line 3");
        EXPECT_EQ(v.At(14, 23, 34), std::string(5, ' ') + " F1 = Help Index │ Esc " + std::string(6, ' '));
        EXPECT_EQ(v.attrs[14][28], 0x70);
        EXPECT_EQ(v.attrs[14][23], 7);
        EXPECT_EQ(v.chars[15][22], 0xC8);
        EXPECT_EQ(v.attrs[8][22], 15);
    });
    s.Key(K_ESC);
    run({{"Short", numberedlines(3)}}, s, [] { EXPECT_EQ(WnHelp("Short"), 1); });
}

TEST_F(Help, ControlLines) {
    // Width 40: interior 42 wide from screen column 19.
    Script s;
    s.Check([] {
        Snapshot v = pc_snapshot();
        int top = (20 - 6) / 2 + 2;
        EXPECT_EQ(v.At(top, 37, 5), "Hello");
        EXPECT_EQ(v.attrs[top][37], 15);
        EXPECT_EQ(v.At(top + 1, 20, 6), "Strong");
        EXPECT_EQ(v.attrs[top + 1][20], 15);
        EXPECT_EQ(v.At(top + 2, 20, 7), "Inverse");
        EXPECT_EQ(v.attrs[top + 2][20], 0x70);
        EXPECT_EQ(v.attrs[top + 2][19], 7);
        EXPECT_EQ(v.At(top + 3, 36, 7), "Halfway");
        EXPECT_EQ(v.attrs[top + 3][36], 7);
        EXPECT_EQ(v.At(top + 4, 19, 42), std::string(42, ' '));
        EXPECT_EQ(v.At(top + 5, 20, 11), "plain ~B in");
    });
    s.Key(K_ESC);
    // Each text begins with a letter other than its code's.
    run({{"Lines", {"~THello", "~BStrong", "~RInverse", "~CHalfway", "~xgone", "plain ~B in"}, 40}},
        s, [] { EXPECT_EQ(WnHelp("Lines"), 1); });
}

TEST_F(Help, LookupSkipsTildesAndHonoursCase) {
    const struct {
        const char* asked;
        int16_t shown;
        const char* box;   // a line of the error box, or null
    } cases[] = {
        {"Two", 1, nullptr},
        {"~Two", 1, nullptr},
        {"~~~~Two", 1, nullptr},
        {"A b", 1, nullptr},
        {"two", 0, "two"},
        {"~~Missing", 0, "Missing"},
        {"", 0, "Sorry... No help available on"},
        {nullptr, 0, "Sorry... No help available"},
    };
    std::vector<TestTopic> topics = {{"A b", {"x"}}, {"Two", {"y"}}, {"Zed", {"z"}}};
    for (const auto& c : cases) {
        Script s;
        s.Check([&] {
            std::string screen = pc_snapshot().Dump();
            if (c.box) {
                EXPECT_TRUE(has(screen, "Problem")) << c.box;
                EXPECT_TRUE(has(screen, c.box)) << c.box;
            } else {
                EXPECT_TRUE(has(screen, " Help ")) << (c.asked ? c.asked : "null");
            }
        });
        s.Key(K_ESC);
        run(topics, s, [&] { EXPECT_EQ(WnHelp(c.asked), c.shown) << (c.asked ? c.asked : "null"); });
    }
}

TEST(HelpUnloaded, EveryTopicAnswersNoHelp) {
    pc_start_script(Script()
                        .Key(K_F1)
                        .Check([] {
                            std::string screen = pc_snapshot().Dump();
                            EXPECT_TRUE(has(screen, "Sorry... No help available on"));
                            EXPECT_TRUE(has(screen, "Answering"));
                            EXPECT_FALSE(has(screen, "~~Answering"));
                        })
                        .Key(K_ESC)
                        .Key('a'));
    pc_run_scripted([] { EXPECT_EQ(WnKeyHelp("~~Answering"), 'a'); });
}

TEST_F(Help, KeyHelpShowsTheTopicAndKeepsTheCursor) {
    Script s;
    s.Key(K_F1).Check([] { EXPECT_EQ(pc_snapshot().At(11, 24, 6), "line 1"); });
    s.Key(K_ESC).Check([] {
        Snapshot v = pc_snapshot();
        EXPECT_EQ(v.cursor_row, 7);
        EXPECT_EQ(v.cursor_col, 9);
    });
    s.Key('a');
    s.Key(K_F1).Key('b');   // a null topic: F1 is passed over
    run({{"Topic", numberedlines(2)}}, s, [] {
        v_locate(0, 7, 9);
        EXPECT_EQ(WnKeyHelp("~~Topic"), 'a');
        EXPECT_EQ(WnKeyHelp(nullptr), 'b');
    });
}

// --- The index --------------------------------------------------------------

// 40 topics whose longest name has 19 characters: cells of 20, three columns
// of 14 rows on one page, a window of width 61 at row 3, column 8. Cell (r, c)
// is at screen row 5 + r, column 9 + 20 c.
std::vector<TestTopic> fortytopics() {
    std::vector<TestTopic> v;
    for (int i = 0; i < 39; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "Topic %02d", i);
        v.push_back({name, {std::string("text of ") + name}});
    }
    v.push_back({"Topic 39 is longest", {"text of Topic 39"}});
    return v;
}

std::string cell(int r, int c) {
    return pc_snapshot().At(5 + r, 9 + 20 * c, 10);
}
bool lit(int r, int c) {
    return pc_snapshot().attrs[5 + r][9 + 20 * c] == 0x70;
}

TEST_F(Help, IndexGridOfFortyTopics) {
    Script s;
    s.Key(K_F1).Check([] {
        Snapshot v = pc_snapshot();
        EXPECT_TRUE(has(v.text[3], " Help Index "));
        EXPECT_EQ(v.chars[3][8], 0xC9);
        EXPECT_EQ(v.chars[3][70], 0xBB);
        EXPECT_EQ(cell(0, 0), " Topic 00 ");
        EXPECT_EQ(cell(13, 0), " Topic 13 ");
        EXPECT_EQ(cell(0, 1), " Topic 14 ");
        EXPECT_EQ(cell(0, 2), " Topic 28 ");
        EXPECT_EQ(v.At(16, 49, 21), " Topic 39 is longest ");
        EXPECT_EQ(cell(12, 2), "          ");
        EXPECT_EQ(v.attrs[17][49], 7);   // an empty cell has the window's colour
        EXPECT_TRUE(lit(0, 0));
        EXPECT_EQ(v.attrs[6][9], 7);
        EXPECT_EQ(v.attrs[3][8], 15);
        EXPECT_EQ(v.attrs[3][33], 15);   // " Help Index "
        EXPECT_TRUE(has(v.text[20], " F1 = Select │ Esc "));
        EXPECT_EQ(v.attrs[20][35], 0x70);
        EXPECT_FALSE(has(v.text[20], "PgDn"));
        EXPECT_EQ(HelpLevel, 1);
    });
    s.Keys({K_DOWN, K_UP}).Check([] {
        EXPECT_TRUE(lit(0, 0));   // back on the first topic
        EXPECT_EQ(pc_snapshot().attrs[6][9], 7);
    });
    s.Keys({K_RIGHT, K_RIGHT, K_RIGHT}).Check([] { EXPECT_TRUE(lit(0, 2)); });
    s.Keys({K_UP}).Check([] { EXPECT_TRUE(lit(0, 2)); });
    s.Keys({K_LEFT, K_LEFT});
    for (int i = 0; i < 14; i++) s.Key(K_DOWN);
    s.Check([] {
        EXPECT_TRUE(lit(13, 0));   // a full column ends at its last row
        EXPECT_EQ(pc_snapshot().At(19, 9, 10), "          ");
    });
    for (int i = 0; i < 13; i++) s.Key(K_UP);
    s.Keys({K_RIGHT, K_RIGHT});
    std::vector<int> down12(12, K_DOWN);
    for (int k : down12) s.Key(k);
    s.Check([] {
        EXPECT_TRUE(lit(11, 2));   // no topic below the last
        EXPECT_FALSE(lit(0, 2));
    });
    s.Key('t').Check([] { EXPECT_TRUE(lit(11, 2)); });   // no wrap-around
    s.Key(K_RIGHT).Check([] { EXPECT_TRUE(lit(11, 2)); });   // no column beyond the last
    s.Keys({K_LEFT, 'T'}).Check([] {
        EXPECT_TRUE(lit(12, 1));
        EXPECT_FALSE(lit(11, 1));
    });
    s.Key('t').Check([] { EXPECT_TRUE(lit(13, 1)); });
    s.Key('T').Check([] { EXPECT_TRUE(lit(0, 2)); });    // on into the next column
    s.Key('q').Check([] { EXPECT_TRUE(lit(0, 2)); });
    s.Key(K_F2).Check([] { EXPECT_TRUE(lit(0, 0)); });   // a key for the page loop
    s.Key(K_ESC).Check([] {
        EXPECT_EQ(HelpLevel, 0);
        EXPECT_TRUE(has(row(11), "text of Topic 05"));   // the topic beneath again
    });
    s.Key(K_ESC);
    run(fortytopics(), s, [] { EXPECT_EQ(WnHelp("Topic 05"), 1); });
}

// The index centred on the screen: one column of long names still makes it
// 51 wide (border columns 13 and 65); names of 12 make five cells of 13, an
// even interior of 66 (border columns 6 and 73).
TEST_F(Help, IndexIsCentredAtItsWidth) {
    struct Cell {
        int row, col;
        const char* text;
    };
    const struct {
        std::vector<TestTopic> topics;
        int left, right;
        Cell cells[2];
    } cases[] = {
        {{{"A topic whose name runs to forty letters", {"x"}}, {"Second", {"y"}}}, 13, 65,
         {{11, 14, " A topic whose name runs to forty letters "}, {12, 14, " Second "}}},
        {{{"B", {"x"}}, {"Twelve chars", {"y"}}}, 6, 73,
         {{11, 7, " B "}, {11, 20, " Twelve chars "}}},
    };
    for (const auto& c : cases) {
        Script s;
        s.Key(K_F1).Check([&] {
            Snapshot v = pc_snapshot();
            EXPECT_EQ(v.chars[9][c.left], 0xC9) << c.left;
            EXPECT_EQ(v.chars[9][c.right], 0xBB) << c.left;
            for (const Cell& e : c.cells) EXPECT_EQ(v.At(e.row, e.col, int(std::strlen(e.text))), e.text);
        });
        s.Keys({K_ESC, K_ESC});
        run(c.topics, s, [&] { EXPECT_EQ(WnHelp(c.topics[1].name.c_str()), 1); });
    }
}

// A name as long as names may be still has its cell: one across the screen.
TEST_F(Help, IndexTakesTheLongestName) {
    const std::string longest(HELP_NAME_MAX, 'L');
    Script s;
    s.Key(K_F1).Check([&] {
        Snapshot v = pc_snapshot();
        EXPECT_EQ(v.chars[9][0], 0xC9);
        EXPECT_EQ(v.chars[9][79], 0xBB);
        EXPECT_EQ(v.At(11, 1, 78), " " + longest + " ");
        EXPECT_EQ(v.attrs[11][1], 0x70);
    });
    s.Keys({K_ESC, K_ESC});
    run({{longest, {"x"}}, {"Short", {"y"}}}, s, [] { EXPECT_EQ(WnHelp("Short"), 1); });
}

TEST_F(Help, F1NestsTopicIndexTopic) {
    Script s;
    s.Key(K_F1).Keys({K_RIGHT, K_DOWN}).Key(K_ENTER).Check([] {
        EXPECT_EQ(HelpLevel, 2);
        EXPECT_TRUE(has(pc_snapshot().Dump(), "text of Topic 15"));
        EXPECT_TRUE(has(row(13), " F1 = Exit │ Esc "));
    });
    s.Key(K_F1).Check([] {   // closes the topic, not a second index
        EXPECT_EQ(HelpLevel, 1);
        EXPECT_FALSE(has(pc_snapshot().Dump(), "text of Topic 15"));
        EXPECT_TRUE(lit(1, 1));
    });
    s.Key(K_F1).Check([] { EXPECT_EQ(HelpLevel, 2); });   // F1 in the index opens a topic too
    s.Key(K_ESC).Check([] { EXPECT_EQ(HelpLevel, 1); });
    s.Key(K_ESC).Check([] { EXPECT_EQ(HelpLevel, 0); });
    s.Key(K_ESC);
    run(fortytopics(), s, [] {
        EXPECT_EQ(WnHelp("Topic 00"), 1);
        EXPECT_EQ(HelpLevel, 0);
    });
}

TEST_F(Help, IndexPages) {
    // 100 names of 19 characters: 34 rows spread over 3 pages of 12; a window
    // 15 high at row 4, so cell (r, c) is at screen row 6 + r.
    std::vector<TestTopic> topics;
    for (int i = 0; i < 100; i++) {
        char name[24];
        std::snprintf(name, sizeof name, "Subject %03d abcdefg", i);
        topics.push_back({name, {"x"}});
    }
    auto first = [](const char* name, const char* hints, const char* nothint) {
        return [=] {
            Snapshot v = pc_snapshot();
            EXPECT_EQ(v.At(6, 10, 11), name);
            EXPECT_EQ(v.attrs[6][9], 0x70);
            EXPECT_TRUE(has(v.text[19], hints)) << v.text[19];
            EXPECT_FALSE(has(v.text[19], nothint)) << v.text[19];
        };
    };
    Script s;
    s.Key(K_F1).Check(first("Subject 000", "│ Esc │ PgDn │ End ", "PgUp"));
    s.Check([] {
        EXPECT_EQ(pc_snapshot().At(17, 10, 11), "Subject 011");
        EXPECT_EQ(pc_snapshot().At(6, 30, 11), "Subject 012");
    });
    s.Key(K_PGUP).Check(first("Subject 000", "PgDn", "PgUp"));
    s.Keys({K_RIGHT, K_RIGHT, K_RIGHT}).Check([] {   // the next page's topics stay on it
        EXPECT_EQ(pc_snapshot().attrs[6][49], 0x70);
    });
    s.Key(K_PGDN).Check(first("Subject 036", "│ Esc │ PgUp │ Home │ PgDn │ End ", "xx"));
    s.Key(K_PGDN).Check(first("Subject 072", "│ Esc │ PgUp │ Home ", "PgDn"));
    s.Key(K_PGUP);
    s.Key(K_END).Check(first("Subject 072", "│ Esc │ PgUp │ Home ", "PgDn"));
    s.Check([] {
        EXPECT_EQ(pc_snapshot().At(9, 50, 11), "Subject 099");
        EXPECT_EQ(pc_snapshot().At(10, 50, 11), "           ");
    });
    s.Key(K_PGDN).Check(first("Subject 072", "PgUp", "PgDn"));
    s.Key(K_PGUP).Check(first("Subject 036", "PgUp", "xx"));
    s.Key(K_PGUP).Check(first("Subject 000", "PgDn", "PgUp"));
    s.Key(K_END);
    s.Key(K_HOME).Check(first("Subject 000", "PgDn", "PgUp"));
    s.Keys({K_ESC, K_ESC});
    run(topics, s, [] { EXPECT_EQ(WnHelp("Subject 050 abcdefg"), 1); });
}

// --- Damaged help files -----------------------------------------------------

std::string patched(std::string image, size_t at, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) image[at++] = char(b);
    return image;
}

std::string le32(uint32_t v) {
    std::string s;
    put32(s, v);
    return s;
}

TEST_F(Help, DamagedFileIsRefusedNamingTheCheck) {
    std::vector<TestTopic> good = {{"Alpha", {"a1", "a2"}}, {"Beta", {"b1", "b2"}}};
    std::string image = helpimage(good);
    // Index: 4 + N; entry 0 at 4 ("Alpha", 14 bytes), entry 1 at 18 ("Beta").
    const size_t n = 8 + 6 + 8 + 5;
    auto at = [&](size_t offset, const std::string& bytes) {
        return image.substr(0, offset) + bytes + image.substr(offset + bytes.size());
    };
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } files[] = {
        {"empty file", "", "file shorter than its header"},
        {"shorter than its header", image.substr(0, 3), "file shorter than its header"},
        {"negative topic count", patched(image, 2, {0xFF, 0xFF}), "negative topic count"},
        {"index larger than the file", patched(image, 0, {0xFF, 0xFF}), "index larger than the file"},
        {"index cut short", image.substr(0, 4 + n - 3), "index larger than the file"},
        {"more topics than entries can fit", patched(image, 2, {4, 0}),
         "more topics than the index holds"},
        {"a third entry past the index", patched(image, 2, {3, 0}), "entry runs past the index"},
        {"an index ending after the second entry's fixed fields", patched(image, 0, {14 + 8, 0}),
         "entry runs past the index"},
        {"last name runs out of the index", patched(image, 0, {uint8_t(n - 1), 0}),
         "name runs past the index"},
        {"no lines", patched(image, 8, {0, 0}), "topic without lines"},
        {"negative lines", patched(image, 22, {0xFF, 0xFF}), "topic without lines"},
        {"offset into the index", at(4, le32(4 + n - 1)), "text inside the index"},
        {"offset at the end of the file", at(18, le32(uint32_t(image.size()))),
         "text past the end of the file"},
        {"names out of order", helpimage({good[1], good[0]}), "names out of order or repeated"},
        {"the same name twice", helpimage({good[0], good[0]}), "names out of order or repeated"},
    };
    for (const auto& f : files) {
        scratch.Write("LEXOR.HLP", f.bytes);
        Script s;
        s.Check([&] {
            std::string screen = pc_snapshot().Dump();
            EXPECT_TRUE(has(screen, "Help file is damaged")) << f.what;
            EXPECT_TRUE(has(screen, "Help will not be available")) << f.what;
        });
        s.Key(K_ENTER);
        s.Check([] { EXPECT_TRUE(has(pc_snapshot().Dump(), "Sorry... No help available on")); });
        s.Key(K_ENTER);
        pc_start_script(s);
        pc_run_scripted([&] {
            EXPECT_EQ(WnHelpInit("LEXOR", 17), 0) << f.what;
            ASSERT_NE(HelpRefusal, nullptr) << f.what;
            EXPECT_STREQ(HelpRefusal, f.reason) << f.what;
            EXPECT_EQ(HelpIndexBlock, nullptr);
            EXPECT_EQ(HelpCount, 0) << f.what;
            EXPECT_EQ(WnHelp("Alpha"), 0);
        });
    }
}

TEST_F(Help, TextAtTheEdgesOfItsAreaIsAccepted) {
    // The first text byte right after the index, and a topic whose text is
    // the file's last byte.
    std::string image = helpimage({{"Alpha", {"a"}}, {"Beta", {"b"}}});
    image = image.substr(0, image.size() - 2);   // "b" without its line end
    scratch.Write("LEXOR.HLP", image);
    Script s;
    s.Check([] { EXPECT_EQ(pc_snapshot().At(11, 24, 2), "b "); });
    s.Key(K_ESC);
    pc_start_script(s);
    pc_run_scripted([] {
        ASSERT_EQ(WnHelpInit("LEXOR", 17), 1);
        EXPECT_EQ(HelpRefusal, nullptr);
        EXPECT_EQ(HelpCount, 2);
        EXPECT_EQ(WnHelp("Beta"), 1);
    });
}

// A help file of no topics is not damaged: it loads, and has no help.
TEST_F(Help, FileWithoutTopicsLoadsAndAnswersNoHelp) {
    scratch.Write("LEXOR.HLP", helpimage({}));
    Script s;
    s.Check([] { EXPECT_TRUE(has(pc_snapshot().Dump(), "Sorry... No help available on")); });
    s.Key(K_ENTER);
    pc_start_script(s);
    pc_run_scripted([] {
        ASSERT_EQ(WnHelpInit("LEXOR", 17), 1);
        EXPECT_EQ(HelpRefusal, nullptr);
        EXPECT_EQ(HelpCount, 0);
        EXPECT_EQ(WnHelp("Alpha"), 0);
    });
}

TEST_F(Help, NoMemoryForTheIndex) {
    scratch.Write("LEXOR.HLP", helpimage({{"Alpha", {"a"}}}));
    long made = SweepAllocations([](long n) {
        SCOPED_TRACE(n);
        long count = 0;
        Script s;
        s.Key(K_ENTER);   // closes "Insufficient memory"
        s.Check([] {
            std::string screen = pc_snapshot().Dump();
            EXPECT_TRUE(has(screen, "Insufficient memory for Help system"));
            EXPECT_TRUE(has(screen, "Help will not be available"));
        });
        s.Key(K_ENTER);
        pc_start_script(s);
        pc_run_scripted([&] {
            int16_t loaded = 0;
            count = WithFailingAllocation(n, [&] { loaded = WnHelpInit("LEXOR", 17); });
            EXPECT_EQ(loaded, count < n ? 1 : 0);
            EXPECT_EQ(HelpIndexBlock != nullptr, count < n);
            if (count >= n) {
                EXPECT_STREQ(HelpRefusal, "no memory for the index");
            }
        });
        return count;
    });
    EXPECT_EQ(made, 2);   // the index block and its pointers
}

TEST_F(Help, NoMemoryForAHelpWindowShowsNoHelp) {
    scratch.Write("LEXOR.HLP", helpimage({{"Alpha", numberedlines(20)}}));
    long made = SweepAllocations([](long n) {
        SCOPED_TRACE(n);
        long count = 0;
        bool sorry = false;
        pc_start_script(Script()
                            .Key(K_ENTER)
                            .Check([&] { sorry = has(pc_snapshot().Dump(), "Sorry... No help available on"); })
                            .Key(K_ENTER)
                            .Key(K_ESC));
        pc_run_scripted([&] {
            ASSERT_EQ(WnHelpInit("LEXOR", 17), 1);
            Snapshot before = pc_snapshot();
            int16_t shown = 0;
            count = WithFailingAllocation(n, [&] { shown = WnHelp("Alpha"); });
            EXPECT_EQ(shown, count < n ? 1 : 0);
            EXPECT_TRUE(SameCells(pc_snapshot(), before));
        });
        EXPECT_EQ(sorry, n == 1);   // without its page table the topic has no help either
        return count;
    });
    EXPECT_EQ(made, 3);   // the page table, the window's record and buffer
}

TEST_F(Help, TextShorterOrLongerThanItsEntrySays) {
    // Lines claims 30 but the file holds 2; one line is longer than a read,
    // and the width is beyond the screen's: shown 76 wide from column 0.
    TestTopic t{"Odd", {std::string(100, 'A') + "tail", "second"}, 200, 30};
    Script s;
    s.Check([] {
        Snapshot v = pc_snapshot();
        EXPECT_EQ(v.chars[3][0], 0xC9);
        EXPECT_EQ(v.chars[3][79], 0xBB);
        EXPECT_EQ(v.At(5, 2, 3), "AAA");
        EXPECT_EQ(v.At(6, 2, 6), "second");
        EXPECT_FALSE(has(v.Dump(), "tail"));
    });
    s.Key(K_END).Check([] {
        Snapshot v = pc_snapshot();
        EXPECT_EQ(v.At(5, 2, 6), "      ");
        EXPECT_TRUE(has(v.text[20], "PgUp"));
    });
    s.Key(K_ESC);
    run({t}, s, [] { EXPECT_EQ(WnHelp("Odd"), 1); });
}

}  // namespace
