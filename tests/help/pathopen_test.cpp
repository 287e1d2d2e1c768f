// Finding the help file: the current directory, the PATH directories, a
// directory typed at the prompt, names with a backslash or a drive.
#include <sys/stat.h>

#include <cstring>

#include "platform/scripted.h"
#include "tests/help/helptest.h"
#include "winlib/winlib.h"

namespace {

// Gives each test an empty current directory, cwd, and two empty folders, p1 and p2, to put on
// PATH. Files are written with slashes, while the names that pathopen builds join folder and file
// with a backslash.
class PathSearch : public HelpScratch {
protected:
    // The base class goes first: it prepares the scratch folder used here and removes PATH, so a
    // test that does not call path() searches without one.
    void SetUp() override {
        HelpScratch::SetUp();
        std::filesystem::create_directories(scratch.path + "/cwd");
        std::filesystem::create_directories(scratch.path + "/p1");
        std::filesystem::create_directories(scratch.path + "/p2");
        std::filesystem::current_path(scratch.path + "/cwd");
    }
    void path(const std::string& value) { setenv("PATH", value.c_str(), 1); }
    // Opens name with pathopen; the name it was found under, or "" when not.
    std::string found(const char* name) {
        DOSFILE* fp = pathopen(name, "rb");
        if (!fp) return "";
        dos_fclose(fp);
        // The name outlives the closed file, as pathopen keeps it until the next search. Tests
        // that need the name after a failure call pathopen directly, because this helper then
        // returns "".
        return GetPathOpen();
    }
};

// The size test must come first; with a tail longer than s the subtraction would wrap around to a
// huge position.
bool endswith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(PathSearch, CurrentDirectoryFirst) {
    scratch.Write("cwd/X.HLP", "here");
    scratch.Write("p1/X.HLP", "there");
    path(scratch.path + "/p1");
    // Both files exist, and the bare name without a folder shows that the one in cwd was taken.
    EXPECT_EQ(found("X.HLP"), "X.HLP");
}

// A FIFO or a directory of that name is no help file: passed over without
// waiting, the search goes on along PATH.
TEST_F(PathSearch, OnlyARegularFileIsTaken) {
    // Opening a FIFO for reading normally blocks until a writer appears, so a search that simply
    // opened it would hang here.
    ASSERT_EQ(mkfifo((scratch.path + "/cwd/X.HLP").c_str(), 0644), 0);
    std::filesystem::create_directories(scratch.path + "/p1/X.HLP");
    scratch.Write("p2/X.HLP", "2");
    path(scratch.path + "/p1:" + scratch.path + "/p2");
    std::string name = found("X.HLP");
    EXPECT_TRUE(endswith(name, "p2\\X.HLP")) << name;
}

TEST_F(PathSearch, PathDirectoriesInOrder) {
    scratch.Write("p2/X.HLP", "2");
    // Neither a folder that does not exist nor one without the file ends the search.
    path(scratch.path + "/nowhere:" + scratch.path + "/p1:" + scratch.path + "/p2");
    std::string name = found("X.HLP");
    EXPECT_TRUE(endswith(name, "p2\\X.HLP")) << name;
    // The same PATH now gives p1, so the search looks at the disk again each time and keeps no
    // earlier result.
    scratch.Write("p1/X.HLP", "1");
    name = found("X.HLP");
    EXPECT_TRUE(endswith(name, "p1\\X.HLP")) << name;
}

TEST_F(PathSearch, NotFoundLeavesTheLastNameTried) {
    path(scratch.path + "/p1:" + scratch.path + "/p2");
    EXPECT_EQ(pathopen("X.HLP", "rb"), nullptr);
    EXPECT_TRUE(endswith(GetPathOpen(), "p2\\X.HLP")) << GetPathOpen();
    // Without PATH the name as given is the only candidate, so that is what remains.
    unsetenv("PATH");
    EXPECT_EQ(pathopen("X.HLP", "rb"), nullptr);
    EXPECT_STREQ(GetPathOpen(), "X.HLP");
}

TEST_F(PathSearch, NameWithABackslashIsTriedAlone) {
    // This file would be found if the name were joined to the PATH folder, so the failure below
    // shows that it is not.
    scratch.Write("p1/sub/X.HLP", "1");
    path(scratch.path + "/p1");
    EXPECT_EQ(pathopen("sub\\X.HLP", "rb"), nullptr);
    EXPECT_STREQ(GetPathOpen(), "sub\\X.HLP");
    scratch.Write("cwd/sub/X.HLP", "here");
    EXPECT_EQ(found("sub\\X.HLP"), "sub\\X.HLP");
}

TEST_F(PathSearch, DrivePrefixIsDroppedForThePathSearch) {
    scratch.Write("p1/X.HLP", "1");
    path(scratch.path + "/p1");
    std::string name = found("A:X.HLP");
    // The file in p1 can be found only if the search uses the part after the colon.
    EXPECT_TRUE(endswith(name, "p1\\X.HLP")) << name;
    EXPECT_EQ(name.find("A:"), std::string::npos);
}

// A separator joins an element to the name, even one of a single letter.
TEST_F(PathSearch, ElementOfOneLetterGetsASeparator) {
    scratch.Write("cwd/d/X.HLP", "d");
    path("d");
    EXPECT_EQ(found("X.HLP"), "d\\X.HLP");
}

TEST_F(PathSearch, ElementEndingInASeparatorGetsNoSecond) {
    scratch.Write("p1/X.HLP", "1");
    path(scratch.path + "/p1/");
    std::string name = found("X.HLP");
    EXPECT_FALSE(name.empty());
    // The two literals stand for a double backslash and for a slash followed by a backslash, the
    // two ways in which a superfluous separator could show up.
    EXPECT_EQ(name.find("\\\\"), std::string::npos) << name;
    EXPECT_EQ(name.find("/\\"), std::string::npos) << name;
}

TEST_F(PathSearch, EmptyElementIsTheCurrentDirectory) {
    scratch.Write("cwd/X.HLP", "here");
    path(scratch.path + "/p1::" + scratch.path + "/p2");
    // The drive prefix makes the first try fail; the search then finds the
    // file through the empty element.
    EXPECT_EQ(found("A:X.HLP"), "X.HLP");
}

TEST_F(PathSearch, CandidateTooLongForTheBufferIsSkipped) {
    scratch.Write("p1/X.HLP", "1");
    std::string longdir = scratch.path + "/" + std::string(90, 'd');
    path(longdir + ":" + scratch.path + "/p1");
    std::string name = found("X.HLP");
    EXPECT_TRUE(endswith(name, "p1\\X.HLP")) << name;
    EXPECT_EQ(pathopen(std::string(81, 'n').c_str(), "rb"), nullptr);
    EXPECT_LE(std::strlen(GetPathOpen()), 80u);
    const std::string longest = std::string(76, 'n') + ".HLP";   // as long as a name may be
    scratch.Write("cwd/" + longest, "1");
    EXPECT_EQ(found(longest.c_str()), longest);
}

// --- Loading at start --------------------------------------------------------

const std::vector<TestTopic> OneTopic = {{"Alpha", {"a"}}};

TEST_F(PathSearch, HelpFileOnThePathLoadsWithoutAPrompt) {
    scratch.Write("p1/LEXOR.HLP", helpimage(OneTopic));
    path(scratch.path + "/p1");
    // The script is empty, so there is no key to answer a prompt with.
    pc_start_script(Script());
    pc_run_scripted([] {
        EXPECT_EQ(WnHelpInit("lexor.exe", 17), 1);
        EXPECT_TRUE(endswith(GetPathOpen(), "p1\\LEXOR.HLP")) << GetPathOpen();
        EXPECT_NE(HelpIndexBlock, nullptr);
        EXPECT_EQ(HelpCount, 1);
    });
}

TEST_F(PathSearch, HelpFileNameIsTheShortNameInUpperCaseUpToEightCharacters) {
    // A short name of up to eight characters, any extension replaced; a
    // longer one, or one with a directory or a drive in it, names no help
    // file, though these would name files that are there.
    for (const char* file : {"ABCDEFGH.HLP", "LEXOR.HLP", "A/LEXOR.HLP"})
        scratch.Write(std::string("cwd/") + file, helpimage(OneTopic));
    const struct {
        const char* name;
        int16_t loaded;
    } names[] = {{"abcdefgh", 1}, {"Lexor.exe", 1}, {"abcdefghi", 0}, {".hlp", 0}, {"sub\\lexor", 0},
                 {"a\\lexor", 0}, {"a/lexor", 0}, {"c:lexor", 0}};
    for (auto [name, loaded] : names) {
        pc_start_script(Script());
        pc_run_scripted([&] { EXPECT_EQ(WnHelpInit(name, 17), loaded) << name; });
    }
}

TEST_F(PathSearch, PromptAsksUntilTheDirectoryHoldsTheFile) {
    scratch.Write("p2/LEXOR.HLP", helpimage(OneTopic));
    // One folder is typed without a separator at its end and the other with one, to cover both
    // cases.
    std::string wrong = scratch.path + "/p1";
    std::string right = scratch.path + "/p2/";
    Script s;
    s.Check([] {
        Snapshot v = pc_snapshot();
        EXPECT_NE(v.text[12].find(" Cannot find help file. Enter directory containing help file. "),
                  std::string::npos);
        // The frame spans rows 12 to 14 and columns 7 to 72, which leaves row 13 and columns 8 to
        // 71, 64 cells, for the field. The values are the double-line corners of code page 437.
        EXPECT_EQ(v.chars[12][7], 0xC9);
        EXPECT_EQ(v.chars[14][7], 0xC8);   // one row inside the frame
        EXPECT_EQ(v.chars[14][72], 0xBC);  // 64 columns
        EXPECT_EQ(v.attrs[12][7], 7);      // a plain frame
        EXPECT_EQ(v.attrs[14][72], 7);
        EXPECT_EQ(v.At(13, 8, 4), "    ");
        EXPECT_EQ(v.attrs[13][8], 0x70);   // the field being edited
        EXPECT_TRUE(v.cursor_visible);
        EXPECT_EQ(v.cursor_row, 13);
        EXPECT_EQ(v.cursor_col, 8);
    });
    s.Text(wrong).Key(K_ENTER);
    s.Check([&] {
        // Asked again, with the wrong directory and a backslash as the text.
        EXPECT_EQ(pc_snapshot().At(13, 8, int(wrong.size()) + 2), wrong + "\\ ");
    });
    // The offered text has to be cleared before the new folder is typed, or the rest of the wrong
    // path would stay in the field.
    s.Key(K_CTRLEND).Key(K_CTRLEND).Text(right).Key(K_ENTER);
    pc_start_script(s);
    pc_run_scripted([&] {
        EXPECT_EQ(WnHelpInit("LEXOR", 17), 1);
        // The folder already ends in a slash, so the file name follows it without a backslash.
        EXPECT_EQ(std::string(GetPathOpen()), right + "LEXOR.HLP");
        EXPECT_EQ(HelpCount, 1);
    });
}

TEST_F(PathSearch, PromptLeftWithEscOrNothingGivesNoHelp) {
    // Three ways to give up: Esc, Enter on the empty field, and Enter on a field that holds only
    // spaces.
    for (std::vector<int> keys : {std::vector<int>{K_ESC}, std::vector<int>{K_ENTER},
                                  std::vector<int>{' ', ' ', K_ENTER}}) {
        Script s;
        for (int k : keys) s.Key(k);
        pc_start_script(s);
        pc_run_scripted([] {
            Snapshot before = pc_snapshot();
            EXPECT_EQ(WnHelpInit("LEXOR", 17), 0);
            EXPECT_EQ(HelpIndexBlock, nullptr);
            // The prompt must leave the screen as it was before the call.
            EXPECT_EQ(pc_snapshot().Dump(), before.Dump());
        });
    }
}

// A second search for the file, after help has been read, prompts with an
// empty field.
TEST_F(PathSearch, PromptStartsEmptyAfterHelpWasShown) {
    scratch.Write("cwd/LEXOR.HLP", helpimage({{"Alpha", {"text of Alpha"}}}));
    Script s;
    s.Key(K_ESC);   // leaves the topic
    s.Check([] { EXPECT_EQ(pc_snapshot().At(13, 8, 4), "    "); });
    s.Key(K_ESC);   // leaves the prompt
    pc_start_script(s);
    pc_run_scripted([&] {
        ASSERT_EQ(WnHelpInit("LEXOR", 17), 1);
        EXPECT_EQ(WnHelp("Alpha"), 1);
        std::filesystem::remove(scratch.path + "/cwd/LEXOR.HLP");
        EXPECT_EQ(WnHelpInit("LEXOR", 17), 0);
    });
}

TEST_F(PathSearch, NoWindowForThePromptNamesTheFile) {
    Script s;
    s.Key(K_ENTER);   // "Insufficient memory"
    // Runs after the first message is dismissed; with no window to ask in, the second message has
    // to say which file is missing.
    s.Check([] {
        std::string screen = pc_snapshot().Dump();
        EXPECT_NE(screen.find("Cannot find help file"), std::string::npos) << screen;
        EXPECT_NE(screen.find("LEXOR.HLP"), std::string::npos) << screen;
    });
    s.Key(K_ENTER);
    pc_start_script(s);
    pc_run_scripted([] {
        WnMallocFailAt(1);
        EXPECT_EQ(WnHelpInit("LEXOR", 17), 0);
        // Set back to 0 right after the call, so that the forced failure does not reach beyond it.
        WnMallocFailAt(0);
        EXPECT_EQ(HelpIndexBlock, nullptr);
    });
}

}  // namespace
