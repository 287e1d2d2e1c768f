// The selection list (movement, scrolling, letter search, window size) and
// the file picker (which files it lists, in what order, how it shows long
// names and the folder, and that the name chosen opens the file).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/scripted.h"
#include "tests/screen/screen_fixture.h"
#include "tests/support/scratch.h"
#include "winlib/winlib.h"

namespace {

// The list window: row 2, column 10; interior row r is screen row 3 + r and
// an item's text starts at screen column 12.
constexpr int ROW = 2, COL = 10;

struct Chosen {
    int16_t key;
    std::string result;
};

Chosen choose(const std::vector<std::string>& items, Script script, int16_t height = 15,
              const char* title = "Pick") {
    Chosen out{-1, "untouched"};
    pc_start_script(std::move(script));
    pc_run_scripted([&] {
        LIST* list = ListCreate();
        for (const std::string& s : items) ListAppend(list, const_cast<char*>(s.c_str()));
        char result[64] = "untouched";
        out.key = WnSelect(result, list, title, ROW, COL, 20, height, nullptr);
        out.result = result;
        ListKill(list);
    });
    return out;
}

std::vector<std::string> numbered(int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; i++) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "item%02d", i);
        v.push_back(buf);
    }
    return v;
}

// The item on interior row r, and whether that row is highlighted.
std::string rowtext(const Snapshot& v, int r) {
    return v.At(ROW + 1 + r, COL + 2, 6);
}
bool highlighted(const Snapshot& v, int r) {
    return v.attrs[ROW + 1 + r][COL + 1] == 0x70;
}

struct Move {
    const char* what;
    std::vector<int> keys;
    const char* chosen;
};

TEST(Select, MovesThroughThreeItems) {
    const Move moves[] = {
        {"Enter at once", {}, "item00"},
        {"End", {K_END}, "item02"},
        {"PgDn", {K_PGDN}, "item02"},
        {"Home", {K_END, K_HOME}, "item00"},
        {"PgUp", {K_DOWN, K_PGUP}, "item00"},
        {"Down stops at the last", {K_DOWN, K_DOWN, K_DOWN, K_DOWN}, "item02"},
        {"Up stops at the first", {K_DOWN, K_UP, K_UP}, "item00"},
    };
    for (const Move& m : moves) {
        Script s;
        for (int k : m.keys) s.Key(k);
        s.Check([] {
            Snapshot v = pc_snapshot();
            EXPECT_EQ(v.chars[ROW + 4][COL], 0xC8);   // three rows, then the bottom border
            EXPECT_EQ(v.attrs[ROW + 4][COL], 15);
            EXPECT_FALSE(v.cursor_visible);
            int lit = 0;
            for (int r = 0; r < 3; r++) {
                // The highlight spans the whole row; the other rows are normal.
                uint8_t a = v.attrs[ROW + 1 + r][COL + 1];
                EXPECT_TRUE(a == 0x70 || a == 7) << int(a);
                EXPECT_EQ(v.attrs[ROW + 1 + r][COL + 8], a);
                lit += a == 0x70;
            }
            EXPECT_EQ(lit, 1);
        });
        s.Key(K_ENTER);
        Chosen c = choose(numbered(3), s);
        EXPECT_EQ(c.key, K_ENTER) << m.what;
        EXPECT_EQ(c.result, m.chosen) << m.what;
    }
}

struct View {
    const char* what;
    std::vector<int> keys;
    int top;   // the item on the first row
    int cur;   // the highlighted row
};

TEST(Select, ScrollsFortyItemsInFifteenRows) {
    std::vector<int> down15(15, K_DOWN);
    std::vector<int> down5top;   // Down to the last row, then 5 more: top 5
    for (int i = 0; i < 19; i++) down5top.push_back(K_DOWN);
    auto then = [](std::vector<int> v, std::initializer_list<int> more) {
        v.insert(v.end(), more);
        return v;
    };
    const View views[] = {
        {"Down on the last row scrolls by one", down15, 1, 14},
        {"PgDn from the top keeps the row", {K_DOWN, K_DOWN, K_PGDN}, 15, 2},
        {"PgDn with less than a page left goes to the last", {K_PGDN, K_PGDN}, 25, 14},
        {"PgUp from top 5 goes to the first", then(down5top, {K_PGUP}), 0, 0},
        {"PgUp from top 15 keeps the row", {K_PGDN, K_DOWN, K_PGUP}, 0, 1},
        {"Up on the first row scrolls back", then(down15, {K_UP, K_UP, K_UP, K_UP, K_UP, K_UP,
                                                            K_UP, K_UP, K_UP, K_UP, K_UP, K_UP,
                                                            K_UP, K_UP, K_UP}), 0, 0},
        {"End", {K_END}, 25, 14},
        {"Down past the last item", {K_END, K_DOWN}, 25, 14},
        {"PgDn with a page left goes to the last", then(then(down15, {K_DOWN, K_DOWN, K_DOWN, K_DOWN}),
                                                        {K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_UP,
                                                         K_PGDN}), 25, 14},
    };
    for (const View& w : views) {
        Script s;
        for (int k : w.keys) s.Key(k);
        s.Check([&] {
            Snapshot v = pc_snapshot();
            EXPECT_EQ(rowtext(v, 0), numbered(40)[size_t(w.top)]) << w.what;
            EXPECT_EQ(rowtext(v, 14), numbered(40)[size_t(w.top + 14)]) << w.what;
            for (int r = 0; r < 15; r++) EXPECT_EQ(highlighted(v, r), r == w.cur) << w.what << r;
            EXPECT_EQ(v.chars[ROW + 16][COL + 2], 0xCD) << w.what;   // the bottom border stays
        });
        s.Key(K_ENTER);
        Chosen c = choose(numbered(40), s);
        EXPECT_EQ(c.result, numbered(40)[size_t(w.top + w.cur)]) << w.what;
    }
}

TEST(Select, LetterFindsTheNextItemBeginningWithIt) {
    // 37 names in 15 rows: maxtop 22; "kiwi" is number 20, "zest" number 36.
    std::vector<std::string> names = {"apple", "Banana", "berry", "cherry"};
    for (int i = 0; i < 30; i++) names.push_back(i == 16 ? "kiwi" : "date" + std::to_string(i));
    names.push_back("Sloe");
    names.push_back("sorrel");
    names.push_back("zest");
    const Move moves[] = {
        {"lower case finds upper case", {'b'}, "Banana"},
        {"upper case finds lower case", {'B', 'B'}, "berry"},
        {"no wrap-around from the last of a letter", {'b', 'b', 'b'}, "berry"},
        {"a letter nobody has", {'q'}, "apple"},
        {"on the screen", {'d', 'd'}, "date1"},
        {"below the screen", {'k'}, "kiwi"},
        {"past maxtop", {'z'}, "zest"},
        {"on the last S name, S does nothing", {'s', 's', 's'}, "sorrel"},
    };
    for (const Move& m : moves) {
        Script s;
        for (int k : m.keys) s.Key(k);
        s.Key(K_ENTER);
        EXPECT_EQ(choose(names, s).result, m.chosen) << m.what;
    }
    // Below the screen it comes to the first row; past maxtop the view ends
    // at the last item.
    Script s;
    s.Key('k').Check([] {
        Snapshot v = pc_snapshot();
        EXPECT_EQ(v.At(ROW + 1, COL + 2, 4), "kiwi");
        EXPECT_TRUE(highlighted(v, 0));
    });
    s.Key('z').Check([] {
        Snapshot v = pc_snapshot();
        EXPECT_EQ(v.At(ROW + 15, COL + 2, 4), "zest");
        EXPECT_TRUE(highlighted(v, 14));
        EXPECT_EQ(v.At(ROW + 1, COL + 2, 6), "date18");
    });
    s.Key(K_ESC);
    EXPECT_EQ(choose(names, s).key, K_ESC);
}

// Ends the first wait it runs in, then lets the waits go on.
int background_runs = 0;
int16_t EndFirstWait() {
    return background_runs++ > 0;
}

// A wait the background routine ended is no key: it finds no empty item.
TEST(Select, WaitEndedByTheBackgroundMovesNothing) {
    background_runs = 0;
    Chosen c{-1, ""};
    pc_start_script(Script().Wait(200).Key(K_ENTER));
    pc_run_scripted([&] {
        WnKeyMpx(EndFirstWait);
        LIST* list = ListCreate();
        std::string items[] = {"apple", "", "cherry"};
        for (std::string& i : items) ListAppend(list, i.data());
        char result[16] = "untouched";
        c.key = WnSelect(result, list, "Pick", ROW, COL, 20, 15, nullptr);
        c.result = result;
        WnKeyMpx(nullptr);
        ListKill(list);
    });
    EXPECT_GT(background_runs, 1);
    EXPECT_EQ(c.key, K_ENTER);
    EXPECT_EQ(c.result, "apple");
}

// A letter whose item lies just below the screen brings it into the view
// without running past the last item.
TEST(Select, LetterJustBelowTheScreenKeepsTheViewFull) {
    std::vector<std::string> names = numbered(20);
    names[15] = "xray";
    Script s;
    s.Key('x').Check([] {
        Snapshot v = pc_snapshot();
        EXPECT_EQ(rowtext(v, 0), "item05");
        EXPECT_EQ(v.At(ROW + 11, COL + 2, 4), "xray");
        for (int r = 0; r < 15; r++) EXPECT_EQ(highlighted(v, r), r == 10) << r;
        EXPECT_EQ(v.chars[ROW + 16][COL + 2], 0xCD);
    });
    s.Key(K_ENTER);
    EXPECT_EQ(choose(names, s).result, "xray");
}

// One item is a list too; an item wider than the window is cut at its edge.
TEST(Select, OneItemAndAnItemWiderThanTheWindow) {
    const std::string wide = "an item far wider than the window";
    Script s;
    s.Check([] {
        Snapshot v = pc_snapshot();
        EXPECT_EQ(v.chars[ROW + 2][COL], 0xC8);   // one row
        // Width 20, title shorter: interior 22, a blank, then 21 characters.
        EXPECT_EQ(v.At(ROW + 1, COL + 1, 22), " an item far wider tha");
        EXPECT_EQ(v.chars[ROW + 1][COL + 23], 0xBA);
        EXPECT_TRUE(highlighted(v, 0));
    });
    s.Key(K_DOWN).Key(K_ENTER);
    Chosen c = choose({wide}, s);
    EXPECT_EQ(c.key, K_ENTER);
    EXPECT_EQ(c.result, wide);
}

// The quiz makes the single-line set current for its menus; the list is
// double-lined all the same, and the caller's set is current again after.
TEST(Select, TheListIsDoubleLinedWhateverTheBoxSet) {
    Script s;
    s.Check([] { EXPECT_EQ(pc_snapshot().chars[ROW][COL], 0xC9); }).Key(K_ESC);
    pc_start_script(s);
    pc_run_scripted([] {
        WnBoxset(WnBoxSingle);
        LIST* list = ListCreate();
        char item[] = "one";
        ListAppend(list, item);
        char result[8] = "";
        EXPECT_EQ(WnSelect(result, list, "Pick", ROW, COL, 20, 15, nullptr), K_ESC);
        EXPECT_EQ(WnGetBoxset(0), WnBoxSingle);
        ListKill(list);
    });
}

TEST(Select, EscLeavesTheResultUntouchedAndTheScreenRestored) {
    Snapshot before;
    Script s;
    s.Key(K_DOWN).Key(K_ESC);
    pc_start_script(s);
    pc_run_scripted([&] {
        before = pc_snapshot();
        LIST* list = ListCreate();
        std::vector<std::string> items = numbered(3);
        for (std::string& i : items) ListAppend(list, i.data());
        char result[16] = "untouched";
        EXPECT_EQ(WnSelect(result, list, "Pick", ROW, COL, 20, 15, nullptr), K_ESC);
        EXPECT_STREQ(result, "untouched");
        Snapshot after = pc_snapshot();
        for (int r = 0; r < 25; r++) EXPECT_EQ(after.text[r], before.text[r]);
        EXPECT_EQ(WnGetBoxset(0), WnBoxDouble);   // and the box set the list changed
        ListKill(list);
    });
}

TEST(Select, NoMemoryForTheWindowGivesEscAndLeavesTheScreen) {
    long made = SweepAllocations([](long n) {
        SCOPED_TRACE(n);
        long count = 0;
        // Down closes the "Insufficient memory" box, or moves to the second item.
        pc_start_script(Script().Key(K_DOWN).Key(K_ENTER));
        pc_run_scripted([&] {
            LIST* list = ListCreate();
            std::vector<std::string> items = numbered(3);
            for (std::string& i : items) ListAppend(list, i.data());
            WnBoxset(WnBoxSingle);
            Snapshot before = pc_snapshot();
            char result[16] = "untouched";
            int16_t key = 0;
            count = WithFailingAllocation(n, [&] {
                key = WnSelect(result, list, "Pick", ROW, COL, 20, 15, nullptr);
            });
            EXPECT_TRUE(SameCells(pc_snapshot(), before));
            EXPECT_EQ(WnGetBoxset(0), WnBoxSingle);   // the caller's box set again
            if (count >= n) {
                EXPECT_EQ(key, K_ESC);
                EXPECT_STREQ(result, "untouched");
            } else {
                EXPECT_EQ(key, K_ENTER);
                EXPECT_STREQ(result, "item01");
            }
            ListKill(list);
        });
        return count;
    });
    EXPECT_EQ(made, 2);   // the window's record and its save buffer
}

TEST(Select, WindowFitsTheTitleAndTheNames) {
    // Names of 6 and width 6: interior 8; a long title widens it to its length + 4.
    for (auto [title, interior] : {std::pair{"Pick", 8}, std::pair{"A rather long title", 23}}) {
        Script s;
        s.Check([interior = interior] {
            Snapshot v = pc_snapshot();
            EXPECT_EQ(v.chars[ROW][COL], 0xC9);
            EXPECT_EQ(v.chars[ROW][COL + interior + 1], 0xBB) << interior;
            EXPECT_EQ(v.attrs[ROW][COL], 15);
            EXPECT_EQ(v.At(ROW + 1, COL + 1, interior), " item00" + std::string(size_t(interior - 7), ' '));
        });
        s.Key(K_ESC);
        pc_start_script(s);
        pc_run_scripted([&] {
            LIST* list = ListCreate();
            std::vector<std::string> items = numbered(2);
            for (std::string& i : items) ListAppend(list, i.data());
            char result[16];
            WnSelect(result, list, title, ROW, COL, 6, 15, nullptr);
            ListKill(list);
        });
    }
}

// --- The file picker --------------------------------------------------------

// The picker as the quiz opens it, on the scratch folder: row 4, column 10.
class Picker : public ScratchTest {
protected:
    void touch(const std::string& name, const std::string& bytes = "") { scratch.Write(name, bytes); }
    std::string heading() const { return "Select Database: " + scratch.path; }
    Chosen pick(Script script, const std::string& pattern = "*.LXD") {
        Chosen out{-1, "untouched"};
        pc_start_script(std::move(script));
        pc_run_scripted([&] {
            char result[DOS_NAME_MAX + 1] = "untouched";
            out.key = WnDir(result, pattern.c_str(), "Select Database", 4, 10, 20, 15,
                            "~~Selecting a File");
            out.result = result;
        });
        return out;
    }
    // The name on interior row r (screen row 5 + r), up to the border and
    // without the blanks before it.
    static std::string shown(const Snapshot& v, int r) {
        std::string t = v.At(5 + r, 12, 66);
        t = t.substr(0, t.find("\u2551"));
        return t.substr(0, t.find_last_not_of(' ') + 1);
    }
};

TEST_F(Picker, ListsMatchingNormalFilesSortedWithoutRegardToCaseInATitledWindow) {
    for (const char* f : {"b.lxd", "A.LXD", "c.Lxd", "notes.txt", ".hidden.lxd", "averyverylongname.lxd"})
        touch(f);
    ASSERT_EQ(mkdir("d.lxd", 0755), 0);
    std::string title = heading();
    Script s;
    s.Check([&] {
        Snapshot v = pc_snapshot();
        std::vector<std::string> rows;
        for (int r = 0; r < 4; r++) rows.push_back(shown(v, r));
        EXPECT_EQ(rows, (std::vector<std::string>{"A.LXD", "averyverylongname.lxd", "b.lxd", "c.Lxd"}));
        EXPECT_EQ(v.chars[9][10], 0xC8);   // four names only
        // The title names the folder; the window is as wide as it needs: its length + 4.
        EXPECT_EQ(v.At(4, 12, int(title.size()) + 2), " " + title + " ");
        EXPECT_EQ(v.chars[4][10 + int(title.size()) + 5], 0xBB);
    });
    s.Key(K_DOWN).Key(K_DOWN).Key(K_ENTER);
    Chosen c = pick(s);
    EXPECT_EQ(c.key, K_ENTER);
    EXPECT_EQ(c.result, "b.lxd");
}

// Names are compared as the DOS run time's stricmp does, folded to lower
// case: an underscore sorts before the letters.
TEST_F(Picker, UnderscoreSortsBeforeLetters) {
    for (const char* f : {"AAB.LXD", "A_B.LXD", "a.lxd"}) touch(f);
    Script s;
    s.Check([] {
        Snapshot v = pc_snapshot();
        EXPECT_EQ(shown(v, 0), "a.lxd");
        EXPECT_EQ(shown(v, 1), "A_B.LXD");
        EXPECT_EQ(shown(v, 2), "AAB.LXD");
    });
    s.Key(K_ESC);
    EXPECT_EQ(pick(s).key, K_ESC);
}

// A name wider than the column is shown cut, with a mark before its
// extension; choosing it, a name with blanks or one in UTF-8 on the disk
// gives the whole name, which opens that very file. The sort is that of the
// whole names.
TEST_F(Picker, LongNamesAndNamesWithBlanksAreListedAndOpen) {
    const std::string longest = "THE_CAPITALS_OF_EUROPE_AND_THEIR_RIVERS_FROM_NORTH_TO_SOUTH.LXD";
    struct {
        std::vector<int> keys;
        std::string name;
    } cases[] = {
        {{}, "CAPITALS_OF_EUROPE.LXD"},
        {{K_DOWN}, "My Quiz.LXD"},
        {{K_DOWN, K_DOWN}, longest},
        {{K_END}, "\x90T\x90.LXD"},   // ÉTÉ.LXD, in code page 437
    };
    for (auto& k : cases) touch(k.name.substr(0, 3) + ".txt");
    touch("CAPITALS_OF_EUROPE.LXD", "content of CAPITALS_OF_EUROPE.LXD");
    touch("My Quiz.LXD", "content of My Quiz.LXD");
    touch(longest, "content of " + longest);
    touch("ÉTÉ.LXD", "content of \x90T\x90.LXD");
    for (auto& k : cases) {
        Script s;
        for (int key : k.keys) s.Key(key);
        s.Check([&] {
            Snapshot v = pc_snapshot();
            EXPECT_EQ(shown(v, 0), "CAPITALS_OF_EUROPE.LXD");
            EXPECT_EQ(shown(v, 1), "My Quiz.LXD");
            // The column is as wide as the title and its margins.
            EXPECT_EQ(shown(v, 2), longest.substr(0, heading().size() + 2 - 5) + "~.LXD");
            EXPECT_EQ(shown(v, 3), "ÉTÉ.LXD");
        });
        s.Key(K_ENTER);
        Chosen c = pick(s);
        ASSERT_EQ(c.key, K_ENTER) << k.name;
        EXPECT_EQ(c.result, k.name);
        DOSFILE* fp = dos_fopen((scratch.path + "/" + c.result).c_str(), "rb");
        ASSERT_NE(fp, nullptr) << c.result;
        char got[80] = {};
        dos_fread(got, 1, sizeof got - 1, fp);
        dos_fclose(fp);
        EXPECT_EQ(got, "content of " + k.name);
    }
}

// The longest name the host allows is offered too.
TEST_F(Picker, ANameAsLongAsTheHostAllowsIsOffered) {
    const std::string name = std::string(DOS_NAME_MAX - 4, 'N') + ".LXD";
    touch(name);
    Chosen c = pick(Script().Key(K_ENTER));
    EXPECT_EQ(c.key, K_ENTER);
    EXPECT_EQ(c.result, name);
}

// A folder too long for the title keeps its end, the part that tells.
TEST_F(Picker, ALongFolderIsShownByItsEnd) {
    std::string deep = "a_folder_with_a_long_name/and_another_one_inside_it/Class_7b";
    touch(deep + "/ONE.LXD");
    std::string folder = scratch.path + "/" + deep;
    Script s;
    s.Check([&] {
        Snapshot v = pc_snapshot();
        std::string top = v.text[4];
        const std::string head = " Select Database: ...";
        size_t at = top.find(head), end = top.find(" \u2550\u2557");
        ASSERT_NE(at, std::string::npos) << top;
        ASSERT_NE(end, std::string::npos) << top;
        std::string tail = top.substr(at + head.size(), end - at - head.size());
        EXPECT_GT(tail.size(), 30u) << top;
        EXPECT_EQ(folder.substr(folder.size() - tail.size()), tail) << top;
        EXPECT_EQ(v.chars[4][79], 0xBB);   // the window takes the screen to its edge
    });
    s.Key(K_ESC);
    pick(s, deep + "/*.LXD");
}

// The folder named is that of the pattern's last separator, whichever kind;
// a title that leaves too little room for the folder's end comes alone.
TEST_F(Picker, TheTitleNamesThePatternsFolderAsRoomAllows) {
    touch("sub/deeper/ONE.LXD");
    const std::string folder = scratch.path + "/sub/deeper";
    const std::string head = " Select Database: ";
    // Column 53 leaves the title 21 columns: its words, ": ..." and the
    // folder's last character; column 54 leaves too few. At column `fit`
    // the whole folder just fits; a column further it loses its first four.
    const int16_t fit = int16_t(57 - folder.size());
    ASSERT_GE(fit, 0) << folder;
    struct {
        const char* pattern;
        int16_t col;
        std::string title;
    } cases[] = {
        {"sub/deeper\\*.LXD", 2, head + folder + " "},
        {"sub\\deeper/*.LXD", 2, head + folder + " "},
        {"sub/deeper/*.LXD", 53, head + "...r "},
        {"sub/deeper/*.LXD", 54, " Select Database "},
        {"sub/deeper/*.LXD", fit, head + folder + " "},
        {"sub/deeper/*.LXD", int16_t(fit + 1), head + "..." + folder.substr(4) + " "},
    };
    for (auto& k : cases) {
        Script s;
        s.Check([&] {
            Snapshot v = pc_snapshot();
            EXPECT_EQ(v.At(4, k.col + 2, int(k.title.size())), k.title) << k.pattern << " at " << k.col;
        });
        s.Key(K_ENTER);
        Chosen c{-1, "untouched"};
        pc_start_script(std::move(s));
        pc_run_scripted([&] {
            char result[DOS_NAME_MAX + 1] = "untouched";
            c.key = WnDir(result, k.pattern, "Select Database", 4, k.col, 20, 15, nullptr);
            c.result = result;
        });
        EXPECT_EQ(c.result, "ONE.LXD") << k.pattern;
    }
}

// A pattern on drive C names the current folder in the title; one on a
// drive that does not exist names no folder.
TEST_F(Picker, APatternWithADriveNamesTheFolderOfThatDrive) {
    touch("ONE.LXD");
    const struct {
        const char* pattern;
        std::string title;
    } cases[] = {
        {"C:*.LXD", " " + heading() + " "},
        {"A:*.LXD", " Select Database "},
    };
    for (const auto& c : cases) {
        bool shown = false;
        Script s;
        s.Check([&] {
            std::string top = pc_snapshot().text[4];
            EXPECT_NE(top.find(c.title), std::string::npos) << top;
            shown = true;
        });
        s.Key(K_ESC);
        EXPECT_EQ(pick(s, c.pattern).key, K_ESC);
        EXPECT_TRUE(shown) << c.pattern;
    }
}

// An empty pattern, alone in a block of one byte, matches nothing and is
// read no further than its end.
TEST_F(Picker, AnEmptyPatternOffersEmpty) {
    touch("ONE.LXD");
    std::vector<char> pattern(1, '\0');
    Script s;
    s.Check([&] { EXPECT_NE(pc_snapshot().text[4].find(" " + heading() + " "), std::string::npos); });
    s.Check([] { EXPECT_EQ(shown(pc_snapshot(), 0), "[ empty ]"); });
    s.Key(K_ENTER);
    pc_start_script(std::move(s));
    pc_run_scripted([&] {
        char result[DOS_NAME_MAX + 1] = "untouched";
        EXPECT_EQ(WnDir(result, pattern.data(), "Select Database", 4, 10, 20, 15, nullptr), K_ESC);
        EXPECT_STREQ(result, "untouched");
    });
}

// A column of 4 too narrow to keep the extension cuts the name at its end,
// as it cuts a name without one; a name of 4 fits whole, and an extension
// of 2 is kept behind one character and the mark.
TEST_F(Picker, ANarrowColumnCutsTheNameWithoutItsExtension) {
    const struct {
        const char* name;
        const char* pattern;
        const char* shown;
    } cases[] = {
        {"LONGNAME.LXD", "*.LXD", " LON~"},
        {"NODOTNAME", "NOD*", " NOD~"},
        {"ABCD", "ABC?", " ABCD"},
        {"LONG.X", "LONG.?", " L~.X"},
    };
    for (const auto& c : cases) {
        touch(c.name);
        Script s;
        s.Check([&] { EXPECT_EQ(pc_snapshot().At(5, 73, 5), c.shown); });
        s.Key(K_ENTER);
        pc_start_script(std::move(s));
        pc_run_scripted([&] {
            char result[DOS_NAME_MAX + 1] = "untouched";
            EXPECT_EQ(WnDir(result, c.pattern, "T", 4, 72, 4, 15, nullptr), K_ENTER);
            EXPECT_STREQ(result, c.name);
        });
    }
}

// At column 74 the names get the narrowest column, 2, whatever width is
// asked: the window, its border on screen column 79, still fits the screen.
TEST_F(Picker, AtTheRightEdgeTheNarrowestColumnStillFits) {
    touch("LONGNAME.LXD");
    Script s;
    s.Check([] {
        Snapshot v = pc_snapshot();
        EXPECT_EQ(v.At(5, 74, 6), "\u2551 L~ \u2551");
        EXPECT_EQ(v.chars[4][79], 0xBB);
    });
    s.Key(K_ENTER);
    pc_start_script(std::move(s));
    pc_run_scripted([] {
        char result[DOS_NAME_MAX + 1] = "untouched";
        EXPECT_EQ(WnDir(result, "*.LXD", "", 4, 74, 20, 15, nullptr), K_ENTER);
        EXPECT_STREQ(result, "LONGNAME.LXD");
    });
}

TEST_F(Picker, NoMatchOffersEmptyAndGivesEsc) {
    touch("notes.txt");
    std::string title = heading();
    bool offered = false;
    Script s;
    s.Check([&] {
        Snapshot v = pc_snapshot();
        EXPECT_EQ(shown(v, 0), "[ empty ]");
        EXPECT_NE(v.text[4].find(title), std::string::npos);
        offered = true;
    });
    s.Key(K_ENTER);
    Chosen c = pick(s);
    EXPECT_TRUE(offered);
    EXPECT_EQ(c.key, K_ESC);
    EXPECT_EQ(c.result, "untouched");
}

TEST_F(Picker, EscGivesEscAndFreesEverything) {
    touch("ONE.LXD");
    Chosen c = pick(Script().Key(K_ESC));
    EXPECT_EQ(c.key, K_ESC);
    EXPECT_EQ(c.result, "untouched");
}

// Memory running out at any step, for the list, a name or the window, gives
// Esc; what was taken is given back, which the leak check sees.
TEST_F(Picker, NoMemoryAtAnyStepGivesEsc) {
    touch("ONE.LXD");
    long made = SweepAllocations([](long n) {
        SCOPED_TRACE(n);
        long count = 0;
        // The first Enter closes the "Insufficient memory" box, or chooses.
        pc_start_script(Script().Key(K_ENTER).Key(K_ENTER));
        pc_run_scripted([&] {
            char result[DOS_NAME_MAX + 1] = "untouched";
            int16_t key = 0;
            count = WithFailingAllocation(n, [&] {
                key = WnDir(result, "*.LXD", "T", 4, 10, 20, 15, nullptr);
            });
            bool failed = count >= n;
            EXPECT_EQ(key, failed ? K_ESC : K_ENTER);
            EXPECT_STREQ(result, failed ? "untouched" : "ONE.LXD");
        });
        return count;
    });
    EXPECT_GE(made, 5);   // the list, the name and its node, the window's record and save buffer
}

}  // namespace
