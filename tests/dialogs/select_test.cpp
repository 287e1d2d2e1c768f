// The selection list (movement, scrolling, letter search, window size) and
// the file picker (which files it lists and in what order).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/scripted.h"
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
    };
    for (const View& w : views) {
        Script s;
        for (int k : w.keys) s.Key(k);
        s.Check([&] {
            Snapshot v = pc_snapshot();
            EXPECT_EQ(rowtext(v, 0), numbered(40)[size_t(w.top)]) << w.what;
            EXPECT_EQ(rowtext(v, 14), numbered(40)[size_t(w.top + 14)]) << w.what;
            for (int r = 0; r < 15; r++) EXPECT_EQ(highlighted(v, r), r == w.cur) << w.what << r;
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
        ListKill(list);
    });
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

class Picker : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/lexora-dir-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void touch(const std::string& name) {
        std::FILE* f = std::fopen((dir + "/" + name).c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    Chosen pick(Script script) {
        Chosen out{-1, "untouched"};
        pc_start_script(std::move(script));
        pc_run_scripted([&] {
            char result[13] = "untouched";
            std::string pattern = dir + "/*.LXD";
            out.key = WnDir(result, pattern.c_str(), "Select Database", 4, 10, 20, 15,
                            "~~Selecting a File");
            out.result = result;
        });
        return out;
    }
    std::string dir;
};

TEST_F(Picker, ListsMatchingNormalFilesSortedWithoutRegardToCase) {
    for (const char* f : {"b.lxd", "A.LXD", "c.Lxd", "notes.txt", ".hidden.lxd",
                          "averyverylongname.lxd"})
        touch(f);
    ASSERT_EQ(mkdir((dir + "/d.lxd").c_str(), 0755), 0);
    Script s;
    s.Check([] {
        Snapshot v = pc_snapshot();
        EXPECT_EQ(v.At(5, 11, 7), " A.LXD ");
        EXPECT_EQ(v.At(6, 11, 7), " b.lxd ");
        EXPECT_EQ(v.At(7, 11, 7), " c.Lxd ");
        EXPECT_EQ(v.chars[8][10], 0xC8);   // three names only
        // The window is as wide as the title needs: 15 + 4.
        EXPECT_EQ(v.chars[4][10 + 20], 0xBB);
    });
    s.Key(K_DOWN).Key(K_ENTER);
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
        EXPECT_EQ(v.At(5, 11, 9), " a.lxd   ");
        EXPECT_EQ(v.At(6, 11, 9), " A_B.LXD ");
        EXPECT_EQ(v.At(7, 11, 9), " AAB.LXD ");
    });
    s.Key(K_ESC);
    EXPECT_EQ(pick(s).key, K_ESC);
}

TEST_F(Picker, NoMatchOffersEmptyAndGivesEsc) {
    touch("notes.txt");
    Script s;
    s.Check([] { EXPECT_EQ(pc_snapshot().At(5, 12, 9), "[ empty ]"); });
    s.Key(K_ENTER);
    Chosen c = pick(s);
    EXPECT_EQ(c.key, K_ESC);
    EXPECT_EQ(c.result, "untouched");
}

TEST_F(Picker, EscGivesEscAndFreesEverything) {
    touch("ONE.LXD");
    Chosen c = pick(Script().Key(K_ESC));
    EXPECT_EQ(c.key, K_ESC);
    EXPECT_EQ(c.result, "untouched");
}

TEST_F(Picker, NoMemoryForTheListGivesEsc) {
    touch("ONE.LXD");
    Script s;
    s.Key(K_ENTER);   // closes the "Insufficient memory" box
    pc_start_script(s);
    pc_run_scripted([&] {
        char result[13] = "untouched";
        std::string pattern = dir + "/*.LXD";
        WnMallocFailAt(1);
        EXPECT_EQ(WnDir(result, pattern.c_str(), "T", 4, 10, 20, 15, nullptr), K_ESC);
        EXPECT_STREQ(result, "untouched");
    });
}

}  // namespace
