// The menu bar: bar mode and shortcut mode, hot letters, the bar's width
// limit and where pull-downs appear on the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/scripted.h"
#include "tests/screen/screen_fixture.h"
#include "winlib/winlib.h"

namespace {

// Alt+letter codes are 0x100 plus the key's scan code, so they follow the rows of the keyboard and
// not the alphabet: A is 0x1E and S, next to it, 0x1F.
constexpr int ALT_A = 0x11E, ALT_F = 0x121, ALT_M = 0x132, ALT_N = 0x131, ALT_Q = 0x110,
              ALT_S = 0x11F, ALT_X = 0x12D;

// The quiz program's menus.
const MENUITEM FileMenu[] = {{"File", 'F', 0, "~~File Operations"},
                             {"Select Database", 'S', 1, "~~Select Database"},
                             {"Directory", 'D', 2, "~~Set Directory"},
                             {"Exit", 'X', 3, "~~Exit to DOS"},
                             {nullptr, 0, 0, nullptr}};
// The first item of each array is the bar entry, the rest its pull-down, and an item with a null
// text ends the array. The fields are text, hot letter, command and help topic. The hot letter
// need not be the first one: Random answers to A.
const MENUITEM ModeMenu[] = {{"Mode", 'M', 0, "~~Mode Selection"},
                             {"Sequential", 'S', 4, "~~Sequential"},
                             {"Random", 'A', 5, "~~Random"},
                             {"Clear", 'C', 6, "~~Clear"},
                             {nullptr, 0, 0, nullptr}};
// No item stands between the entry and the end mark, so Name has no pull-down and choosing the
// entry itself gives its command, 7.
const MENUITEM NameMenu[] = {{"Name", 'N', 7, "~~The Name Command"}, {nullptr, 0, 0, nullptr}};
const MENUITEM ScreenMenu[] = {{"Screen", 'S', 0, "~~Screen Updating"},
                               {"Fast (default)", 'F', 8, "~~Screen Fast"},
                               {"Medium", 'M', 9, "~~Screen Medium"},
                               {"Slow", 'S', 10, "~~Screen Slow"},
                               {nullptr, 0, 0, nullptr}};
const MENUITEM* const QuizMenus[] = {FileMenu, ModeMenu, NameMenu, ScreenMenu, nullptr};

// Starts the scripted PC, makes the single-line set current (as the quiz
// does), creates the quiz bar with a title and runs body with it.
void withbar(Script script, const std::function<void(MENU*)>& body, const char* title = "Lexor") {
    pc_start_script(std::move(script));
    pc_run_scripted([&] {
        WnBoxset(WnGetBoxset(1));
        MENU* m = MenuCreate(QuizMenus, title, '/');
        // A failed assertion leaves just this lambda, so body is never run with a null menu.
        ASSERT_NE(m, nullptr);
        body(m);
        MenuKill(m);
    });
}

int16_t selectwith(int16_t key, Script script) {
    // -2 is none of the results expected in these tests, so a body that did not run cannot pass
    // for -1, no choice, or 0, Esc.
    int16_t result = -2;
    withbar(std::move(script), [&](MENU* m) { result = MenuSelect(key, m, "~~Using the Menu System"); });
    return result;
}

TEST(Menu, KeysNotForTheMenuReturnAtOnceAndDrawNothing) {
    // The script is empty, so MenuSelect must decide on the key alone. F without Alt is no
    // shortcut, and X belongs to an item inside File, not to a bar entry, so Alt+X opens nothing
    // from outside.
    for (int key : std::vector<int>{0, 'a', 'F', K_ENTER, K_ESC, K_DOWN, K_F2, ALT_Q, ALT_X}) {
        withbar(Script(), [&](MENU* m) {
            Snapshot before = pc_snapshot();
            EXPECT_EQ(MenuSelect(int16_t(key), m, nullptr), -1) << "key " << key;
            Snapshot after = pc_snapshot();
            EXPECT_EQ(std::memcmp(before.chars, after.chars, sizeof before.chars), 0);
            EXPECT_EQ(std::memcmp(before.attrs, after.attrs, sizeof before.attrs), 0);
        });
    }
}

struct MenuCase {
    const char* what;
    int16_t first;
    std::vector<int> keys;
    int16_t result;
};

TEST(Menu, ShortcutModeChoosesAtOnce) {
    const MenuCase cases[] = {
        {"item letter", ALT_F, {'x'}, 3},
        {"item letter in lower case", ALT_M, {'a'}, 5},
        {"Alt+letter inside the pull-down", ALT_F, {ALT_X}, 3},
        {"entry without pull-down", ALT_N, {}, 7},
        {"same letter as a bar entry", ALT_S, {'s'}, 10},
        {"Enter ignored until something is highlighted", ALT_F, {K_ENTER, K_DOWN, K_ENTER}, 1},
        {"Up from nothing highlights the last", ALT_M, {K_UP, K_ENTER}, 6},
        {"Up from the second highlights the first", ALT_M, {K_DOWN, K_DOWN, K_UP, K_ENTER}, 4},
        {"Down wraps to the first", ALT_M, {K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_ENTER}, 4},
        {"Right opens the next pull-down", ALT_F, {K_RIGHT, 's'}, 4},
        {"Right onto an entry without pull-down chooses it", ALT_M, {K_RIGHT}, 7},
        {"Left wraps from the first to the last", ALT_F, {K_LEFT, 'm'}, 9},
        {"Esc", ALT_F, {K_DOWN, K_ESC}, 0},
        {"a letter no item has is ignored", ALT_F, {'q', 'd'}, 2},
    };
    for (const MenuCase& c : cases) {
        Script s;
        for (int k : c.keys) s.Key(k);
        EXPECT_EQ(selectwith(c.first, s), c.result) << c.what;
    }
}

TEST(Menu, BarModeWaitsForEnter) {
    const MenuCase cases[] = {
        {"menu key again", '/', {'/'}, -1},
        {"Esc", '/', {K_ESC}, 0},
        {"a letter no bar entry has", '/', {'q'}, -1},
        {"Enter, Down, digits and function keys are ignored", '/',
         {K_ENTER, K_DOWN, '1', K_F2, K_ESC}, 0},
        {"an item letter only highlights", '/', {'f', 'x', K_ENTER}, 3},
        {"Enter with nothing highlighted is ignored", '/', {'f', K_ENTER, K_DOWN, K_ENTER}, 1},
        {"Up from the first item goes round to the last", '/', {'f', K_DOWN, K_UP, K_ENTER}, 3},
        {"Left opens the leftmost entry", '/', {K_LEFT, K_DOWN, K_ENTER}, 1},
        {"Right opens the rightmost entry", '/', {K_RIGHT, K_DOWN, K_ENTER}, 8},
        {"an entry without pull-down waits for Enter", '/', {'n', K_ENTER}, 7},
        {"... or Esc", '/', {'n', K_ESC}, 0},
        {"... with nothing there to highlight", '/', {'n', K_DOWN, K_UP, 'x', K_ENTER}, 7},
        {"Right passes over it to the next", '/', {'m', K_RIGHT, K_RIGHT, K_DOWN, K_ENTER}, 8},
        {"Alt+letter in a pull-down highlights", '/', {'m', 0x12E, K_ENTER}, 6},
    };
    for (const MenuCase& c : cases) {
        Script s;
        for (int k : c.keys) s.Key(k);
        EXPECT_EQ(selectwith(c.first, s), c.result) << c.what;
    }
}

// Leaving bar mode, whichever way, puts the bar back as it was.
TEST(Menu, BarModeEndsWithTheBarAsBefore) {
    for (int key : {int(K_ESC), int('/')}) {
        withbar(Script().Key(key), [&](MENU* m) {
            Snapshot before = pc_snapshot();
            MenuSelect('/', m, nullptr);
            EXPECT_TRUE(SameCells(pc_snapshot(), before)) << "key " << key;
        });
    }
}

// Highlighting a pull-down's first item, or pressing a key that changes
// nothing, leaves its top edge (row 2, columns 2 on) as it was drawn.
TEST(Menu, HighlightingLeavesThePullDownsEdge) {
    Script s;
    s.Key('q').Key(K_DOWN).Check([] {
        Snapshot v = pc_snapshot();
        EXPECT_EQ(v.chars[2][2], 0xC4);
        EXPECT_EQ(v.chars[2][3], 0xC4);
    });
    s.Key(K_ESC);
    EXPECT_EQ(selectwith(ALT_F, s), 0);
}

// A pull-down of one item: Down, Up and its letter all land on it.
TEST(Menu, PullDownOfOneItem) {
    const MENUITEM Tools[] = {{"Tools", 'T', 0, nullptr}, {"Only", 'O', 11, nullptr}, {nullptr, 0, 0, nullptr}};
    const MENUITEM* const menus[] = {FileMenu, Tools, nullptr};
    for (int move : {int(K_DOWN), int(K_UP), int('o')}) {
        int16_t result = -2;
        pc_start_script(Script().Key(move).Key(K_ENTER));
        pc_run_scripted([&] {
            MENU* m = MenuCreate(menus, "Lexor", '/');
            ASSERT_NE(m, nullptr);
            result = MenuSelect(MenuAltKey('T'), m, nullptr);
            MenuKill(m);
        });
        EXPECT_EQ(result, 11) << "key " << move;
    }
}

TEST(Menu, BarModeMarksHotLettersAndShowsTheIndicator) {
    Script s;
    s.Check([] {
        Snapshot v = pc_snapshot();
        EXPECT_EQ(v.At(1, 73, 7), " MENU │");
        for (int c = 73; c < 79; c++) EXPECT_EQ(v.attrs[1][c], 0x70);
        EXPECT_EQ(v.At(1, 2, 25), " File  Mode  Name  Screen");
        EXPECT_EQ(v.attrs[1][3], 15);   // F
        EXPECT_EQ(v.attrs[1][4], 7);    // i
        // Each entry takes its text and two blanks. From column 2, three entries of 6 cells put
        // Screen's leading blank at 20 and its S here.
        EXPECT_EQ(v.attrs[1][21], 15);  // S of Screen
        EXPECT_EQ(v.attrs[0][0], 7);    // the bar's frame
        EXPECT_EQ(v.attrs[2][79], 7);
        EXPECT_EQ(v.attrs[1][60], 7);
    });
    s.Key(K_ESC);
    s.Check([] {
        Snapshot v = pc_snapshot();
        EXPECT_EQ(v.At(1, 73, 6), "      ");
        for (int c = 2; c < 27; c++) EXPECT_EQ(v.attrs[1][c], 7) << c;   // the whole bar plain again
        EXPECT_EQ(v.attrs[1][73], 7);
    });
    s.Key('/');
    EXPECT_EQ(selectwith('/', s), 0);
}

TEST(Menu, PullDownHangsFromTheBarWithTees) {
    Script s;
    s.Check([] {
        Snapshot v = pc_snapshot();
        // The open entry in reverse, the pull-down under it: interior from
        // the entry's leading blank, texts under the entry's text.
        for (int c = 2; c < 8; c++) EXPECT_EQ(v.attrs[1][c], 0x70);
        // The longest item, Select Database, has 15 characters; with a blank on each side the
        // interior is 17 wide, columns 2 to 18, so the borders stand at 1 and 19. The 0xC2 tees
        // join them to the bar's lower frame line.
        EXPECT_EQ(v.chars[2][1], 0xC2);
        EXPECT_EQ(v.chars[2][19], 0xC2);
        EXPECT_EQ(v.chars[3][1], 0xB3);
        EXPECT_EQ(v.At(3, 2, 17), " Select Database ");
        EXPECT_EQ(v.At(5, 2, 17), " Exit            ");
        // Hot letters are attribute 1 in a pull-down where the bar uses 15. The mark goes on the
        // letter itself, so Exit has it on its second character.
        EXPECT_EQ(v.attrs[3][3], 1);   // S
        EXPECT_EQ(v.attrs[3][4], 7);
        EXPECT_EQ(v.attrs[5][4], 1);   // the x of Exit
        EXPECT_EQ(v.attrs[5][3], 7);
        EXPECT_EQ(v.attrs[5][18], 7);  // past a short item's text
        EXPECT_EQ(v.chars[6][1], 0xC0);
        EXPECT_EQ(v.attrs[2][1], 7);   // the frame
        EXPECT_EQ(v.attrs[6][19], 7);
        EXPECT_FALSE(v.cursor_visible);
    });
    s.Key(K_DOWN);
    s.Check([] {
        Snapshot v = pc_snapshot();
        for (int c = 2; c <= 18; c++) EXPECT_EQ(v.attrs[3][c], 0x70) << c;
        EXPECT_FALSE(v.cursor_visible);
    });
    s.Key(K_DOWN);
    s.Check([] {
        Snapshot v = pc_snapshot();
        // The item left behind is drawn as before, its hot letter marked.
        EXPECT_EQ(v.attrs[3][3], 1);
        EXPECT_EQ(v.attrs[3][18], 7);
        EXPECT_EQ(v.attrs[4][3], 0x70);
    });
    s.Key(K_UP);
    // Up returns to Select Database; Right then closes File and opens Mode, whose interior starts
    // at column 8, right where File's entry ends. Its second item has the R at 9 and the a at 10.
    s.Key(K_RIGHT);
    s.Check([] {
        Snapshot v = pc_snapshot();
        for (int c = 2; c < 8; c++) EXPECT_EQ(v.attrs[1][c], 7) << c;   // File no longer open
        EXPECT_EQ(v.chars[3][1], ' ');        // its pull-down gone
        EXPECT_EQ(v.At(4, 8, 8), " Random ");
        EXPECT_EQ(v.attrs[4][10], 1);         // the a of Random
        EXPECT_EQ(v.attrs[4][9], 7);
    });
    s.Key(K_ESC);
    EXPECT_EQ(selectwith(ALT_F, s), 0);
}

TEST(Menu, PullDownNearTheRightEdgeIsShiftedInside) {
    // A text of 60 and its blanks push Z's entry to column 64. The pull-down needs an interior of
    // 22, which would run to 85, past the screen, so it moves left to columns 56 to 77 with its
    // right border at 78, just inside the bar's frame.
    std::string wide(60, 'W');
    const MENUITEM first[] = {{wide.c_str(), 'W', 1, nullptr}, {nullptr, 0, 0, nullptr}};
    const MENUITEM last[] = {{"Z", 'Z', 0, nullptr},
                             {"Zebra crossing lines", 'Z', 2, nullptr},
                             {nullptr, 0, 0, nullptr}};
    const MENUITEM* const def[] = {first, last, nullptr};
    pc_start_script(Script()
                        .Check([] {
                            Snapshot v = pc_snapshot();
                            EXPECT_EQ(v.chars[2][55], 0xC2);
                            EXPECT_EQ(v.chars[2][78], 0xC2);
                            EXPECT_EQ(v.chars[3][78], 0xB3);
                            EXPECT_EQ(v.At(3, 56, 22), " Zebra crossing lines ");
                        })
                        .Key(K_ESC));
    pc_run_scripted([&] {
        WnBoxset(WnGetBoxset(1));
        MENU* m = MenuCreate(def, "T", '/');
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(MenuSelect(0x12C, m, nullptr), 0);   // Alt+Z
        MenuKill(m);
    });
}

TEST(Menu, BarWithoutTitleHasALineUnderItAndDoubleTees) {
    Script s;
    s.Check([] {
        Snapshot v = pc_snapshot();
        EXPECT_EQ(v.At(0, 1, 5), " File");
        EXPECT_EQ(v.chars[1][40], 0xC4);
        EXPECT_EQ(v.attrs[1][40], 7);
        EXPECT_EQ(v.attrs[0][60], 7);
        EXPECT_EQ(v.chars[1][0], 0xCB);   // pull-down of File, double-line tees
        EXPECT_EQ(v.chars[2][0], 0xBA);
        EXPECT_EQ(v.At(2, 1, 17), " Select Database ");
    });
    s.Key(K_ESC);
    pc_start_script(s);
    pc_run_scripted([] {
        WnBoxset(WnGetBoxset(2));
        MENU* m = MenuCreate(QuizMenus, nullptr, '/');
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(MenuSelect(ALT_F, m, nullptr), 0);
        EXPECT_EQ(WnGetBoxset(0), WnBoxDouble);   // the pull-down's set is put back
        MenuKill(m);
    });
}

TEST(Menu, FirstHotLetterWinsOnEachLevel) {
    // Hot letters match without regard to case: A and a clash on the bar, O and o in the
    // pull-down, and in both places the earlier entry gets the key.
    const MENUITEM alpha[] = {{"Alpha", 'A', 0, nullptr},
                              {"One", 'O', 1, nullptr},
                              {"Other", 'o', 2, nullptr},
                              {nullptr, 0, 0, nullptr}};
    const MENUITEM apple[] = {{"Apple", 'a', 9, nullptr}, {nullptr, 0, 0, nullptr}};
    const MENUITEM* const def[] = {alpha, apple, nullptr};
    // One script feeds both calls: the Alt+A call takes the first o and returns at once, and bar
    // mode takes a, o and Enter.
    pc_start_script(Script().Key('o').Key('a').Key('o').Key(K_ENTER));
    pc_run_scripted([&] {
        MENU* m = MenuCreate(def, "T", '/');
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(MenuSelect(ALT_A, m, nullptr), 1);
        EXPECT_EQ(MenuSelect('/', m, nullptr), 1);
        MenuKill(m);
    });
}

// Only letters choose an item: a digit, even an item's own key, is ignored.
TEST(Menu, ItemsAreChosenByLettersOnly) {
    const MENUITEM alpha[] = {{"Alpha", 'A', 0, nullptr}, {"2nd", '2', 1, nullptr}, {nullptr, 0, 0, nullptr}};
    const MENUITEM* const def[] = {alpha, nullptr};
    pc_start_script(Script().Key('2').Key(K_ESC));
    pc_run_scripted([&] {
        MENU* m = MenuCreate(def, "T", '/');
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(MenuSelect(ALT_A, m, nullptr), 0);
        MenuKill(m);
    });
}

TEST(Menu, BarWidthLimit) {
    // Widths count each text plus its two blanks: 73 fits beside " MENU ", 74 does not.
    for (auto [len, fits] : {std::pair{71, true}, std::pair{72, false}}) {
        std::string text(size_t(len), 'x');
        const MENUITEM entry[] = {{text.c_str(), 'X', 1, nullptr}, {nullptr, 0, 0, nullptr}};
        const MENUITEM* const def[] = {entry, nullptr};
        pc_start_script(Script());
        pc_run_scripted([&] {
            // A bar refused for its width must leave the count where it stood, so nothing is kept
            // for a menu the caller never gets.
            long before = WnMallocCount();
            MENU* m = MenuCreate(def, "T", '/');
            EXPECT_EQ(m != nullptr, fits) << len;
            if (m) MenuKill(m);
            else EXPECT_EQ(WnMallocCount(), before);
        });
    }
}

TEST(Menu, BarOfSpacersOnlyGivesNoCommand) {
    const MENUITEM spacer[] = {{"", 0, 5, nullptr}, {nullptr, 0, 0, nullptr}};
    const MENUITEM* const def[] = {spacer, spacer, nullptr};
    // Each call takes one key. Left and Right find no entry with text to go to, and the menu ends
    // with 0 instead of searching on.
    pc_start_script(Script().Key(K_LEFT).Key(K_RIGHT));
    pc_run_scripted([&] {
        MENU* m = MenuCreate(def, nullptr, '/');
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(MenuSelect('/', m, nullptr), 0);
        EXPECT_EQ(MenuSelect('/', m, nullptr), 0);
        MenuKill(m);
    });
}

TEST(Menu, SpacersArePassedOverByLeftAndRight) {
    const MENUITEM one[] = {{"One", 'O', 1, nullptr}, {nullptr, 0, 0, nullptr}};
    const MENUITEM gap[] = {{"", 0, 99, nullptr}, {nullptr, 0, 0, nullptr}};
    const MENUITEM two[] = {{"Two", 'T', 2, nullptr}, {nullptr, 0, 0, nullptr}};
    // Gaps stand at both ends and in the middle, so Left from One passes the first gap, wraps,
    // passes the last one and reaches Two. Command 99 would show a gap being chosen.
    const MENUITEM* const def[] = {gap, one, gap, two, gap, nullptr};
    pc_start_script(Script()
                        .Key(K_LEFT).Key(K_ENTER)                 // leftmost with text
                        .Key(K_RIGHT).Key(K_ENTER)                // rightmost with text
                        .Key('o').Key(K_RIGHT).Key(K_ENTER)       // over the gap to Two
                        .Key('o').Key(K_LEFT).Key(K_ENTER));      // round the end to Two
    pc_run_scripted([&] {
        MENU* m = MenuCreate(def, "T", '/');
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(MenuSelect('/', m, nullptr), 1);
        EXPECT_EQ(MenuSelect('/', m, nullptr), 2);
        EXPECT_EQ(MenuSelect('/', m, nullptr), 2);
        EXPECT_EQ(MenuSelect('/', m, nullptr), 2);
        MenuKill(m);
    });
}

// With the only entry among spacers, Left and Right go round to it again.
TEST(Menu, TheOnlyEntryAmongSpacersStaysOpen) {
    const MENUITEM one[] = {{"One", 'O', 1, nullptr}, {nullptr, 0, 0, nullptr}};
    const MENUITEM gap[] = {{"", 0, 99, nullptr}, {nullptr, 0, 0, nullptr}};
    const MENUITEM* const def[] = {gap, one, gap, nullptr};
    pc_start_script(Script().Key('o').Key(K_RIGHT).Key(K_ENTER).Key('o').Key(K_LEFT).Key(K_ENTER));
    pc_run_scripted([&] {
        MENU* m = MenuCreate(def, "T", '/');
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(MenuSelect('/', m, nullptr), 1);
        EXPECT_EQ(MenuSelect('/', m, nullptr), 1);
        MenuKill(m);
    });
}

// An entry without pull-down, open in bar mode, shows nothing under the bar.
TEST(Menu, EntryWithoutPullDownOpensNoWindow) {
    Script s;
    s.Key('n').Check([] {
        Snapshot v = pc_snapshot();
        for (int c = 1; c < 79; c++) EXPECT_EQ(v.chars[2][c], 0xC4) << c;
        EXPECT_EQ(v.At(3, 0, 80), std::string(80, ' '));
    });
    s.Key(K_ENTER);
    EXPECT_EQ(selectwith('/', s), 7);
}

// A bar without title takes the top two rows, the second a line, and no more.
TEST(Menu, BarWithoutTitleCoversTwoRows) {
    pc_start_script(Script());
    pc_run_scripted([] {
        FillPattern();
        Snapshot before = pc_snapshot();
        MENU* m = MenuCreate(QuizMenus, nullptr, '/');
        ASSERT_NE(m, nullptr);
        Snapshot v = pc_snapshot();
        for (int c = 0; c < 80; c++) EXPECT_EQ(v.chars[1][c], 0xC4) << c;
        EXPECT_EQ(std::memcmp(v.chars[2], before.chars[2], sizeof v.chars[2]), 0);
        EXPECT_EQ(std::memcmp(v.attrs[2], before.attrs[2], sizeof v.attrs[2]), 0);
        MenuKill(m);
    });
}

// An item is drawn between two blanks, only its first hot letter marked,
// and takes two columns more than its text.
TEST(Menu, ItemBetweenBlanksWithItsHotLetter) {
    pc_start_script(Script());
    pc_run_scripted([] {
        WINDOW* w = WnOpen(WN_NOBORDER, 0, 0, 80, 1, 7, 7);
        EXPECT_EQ(MenuPutItem(w, 0, 10, "Mama", 'm', 0x0F, 0x07), 6);
        EXPECT_EQ(MenuPutItem(w, 0, 20, "Mama", 0, 0x0F, 0x07), 6);
        Snapshot v = pc_snapshot();
        EXPECT_EQ(v.At(0, 10, 6), " Mama ");
        const uint8_t marked[] = {7, 15, 7, 7, 7, 7};
        for (int i = 0; i < 6; i++) {
            EXPECT_EQ(v.attrs[0][10 + i], marked[i]) << i;
            EXPECT_EQ(v.attrs[0][20 + i], 7) << i;
        }
        WnClose(w);
    });
}

TEST(Menu, KillGivesTheScreenBack) {
    pc_start_script(Script());
    pc_run_scripted([] {
        // The window covers the three rows the bar will take, in an attribute other than the
        // bar's, so both characters and colours left behind would be noticed.
        WINDOW* w = WnOpen(1000, 0, 0, 80, 3, 0x1E, 0x1E);
        WnPuts(w, 1, 0, "underneath");
        Snapshot before = pc_snapshot();
        MENU* m = MenuCreate(QuizMenus, "Lexor", '/');
        ASSERT_NE(m, nullptr);
        // Makes sure the bar really covered the text; otherwise the comparison after MenuKill
        // would prove nothing.
        EXPECT_NE(pc_snapshot().At(1, 0, 10), "underneath");
        EXPECT_EQ(MenuKill(m), 1);
        Snapshot after = pc_snapshot();
        EXPECT_EQ(std::memcmp(before.chars, after.chars, sizeof before.chars), 0);
        EXPECT_EQ(std::memcmp(before.attrs, after.attrs, sizeof before.attrs), 0);
        WnClose(w);
    });
}

// Without a help file every F1 names its topic in the error box, on the
// row under "No help available on".
TEST(Menu, F1NamesTheTopicOfEachStep) {
    auto expectbox = [](const char* topic) {
        return [topic] {
            Snapshot v = pc_snapshot();
            int r = 0;
            while (r < 24 && v.text[r].find("No help available on") == std::string::npos) r++;
            ASSERT_LT(r, 24) << v.Dump();
            EXPECT_NE(v.text[r + 1].find(topic), std::string::npos) << topic << "\n" << v.Dump();
        };
    };
    Script s;
    s.Key(K_F1).Check(expectbox("Using the Menu System")).Key(K_ESC);
    s.Key('f').Key(K_F1).Check(expectbox("File Operations")).Key(K_ESC);
    s.Key(K_DOWN).Key(K_F1).Check(expectbox("Select Database")).Key(K_ESC);
    s.Key(K_ENTER);
    EXPECT_EQ(selectwith('/', s), 1);
}

TEST(Menu, NoMemoryAtAnyStepLeavesTheScreenAsItWas) {
    // The bar and then a pull-down, with each allocation failing in turn:
    // no bar, or a pull-down that behaves as Esc, and nothing left drawn.
    long made = SweepAllocations([](long n) {
        SCOPED_TRACE(n);
        long count = 0;
        // The two keys suit both outcomes. When memory fails, Enter closes the error box. When the
        // pull-down opens, Enter is ignored because nothing is highlighted, and X chooses Exit,
        // command 3.
        pc_start_script(Script().Key(K_ENTER).Key('X'));
        pc_run_scripted([&] {
            Snapshot before = pc_snapshot();
            MENU* m = nullptr;
            int16_t cmd = -2;
            Snapshot bar;
            count = WithFailingAllocation(n, [&] {
                m = MenuCreate(QuizMenus, "Lexor", '/');
                // Kept before MenuSelect runs, as the screen to return to whether the pull-down
                // opened or not.
                bar = pc_snapshot();
                if (m) cmd = MenuSelect(ALT_F, m, nullptr);
            });
            if (!m) {
                EXPECT_TRUE(SameScreen(pc_snapshot(), before));
                return;
            }
            EXPECT_TRUE(cmd == 0 || cmd == 3) << cmd;
            EXPECT_TRUE(SameScreen(pc_snapshot(), bar));
            MenuKill(m);
        });
        return count;
    });
    EXPECT_GE(made, 4);   // the bar's record and window, the pull-down's buffer and window
}

TEST(Menu, AltKeyTable) {
    EXPECT_EQ(MenuAltKey('a'), 0x11E);
    EXPECT_EQ(MenuAltKey('Q'), 0x110);
    EXPECT_EQ(MenuAltKey('m'), 0x132);
    EXPECT_EQ(MenuAltKey('Z'), 0x12C);
    EXPECT_EQ(MenuAltKey('1'), 0);
    EXPECT_EQ(MenuAltKey(0x11E), 0);
    // Round trip for the 26 letters: MenuAltLetter gives the capital back.
    for (char c = 'A'; c <= 'Z'; c++) EXPECT_EQ(MenuAltLetter(MenuAltKey(c)), c);
    EXPECT_EQ(MenuAltLetter('A'), 0);
    EXPECT_EQ(MenuAltLetter(K_F1), 0);
}

}  // namespace
