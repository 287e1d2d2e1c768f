// Start and end of the program: the command line, the DOS screen given back,
// failures at start-up, the help file, the file picker and the Directory
// command.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "platform/doshost.h"
#include "quiz/lexor.h"
#include "winlib/wnmalloc.h"
#include "tests/quiz/quiz_fixture.h"

namespace {

// A screen nobody would draw by chance, and a cursor off the corner.
void PaintDosScreen() {
    for (uint32_t cell = 0; cell < 80 * 25; cell++) {
        pc_poke(SEG_COLOUR, cell * 2, uint8_t('!' + cell % 90));
        pc_poke(SEG_COLOUR, cell * 2 + 1, uint8_t(1 + cell % 0x7E));
    }
    bios_set_cursor(0, 5, 7);
}

void ExpectSameScreen(const Snapshot& a, const Snapshot& b) {
    for (int r = 0; r < 25; r++)
        for (int c = 0; c < 80; c++) {
            ASSERT_EQ(a.chars[r][c], b.chars[r][c]) << "row " << r << " col " << c;
            ASSERT_EQ(a.attrs[r][c], b.attrs[r][c]) << "row " << r << " col " << c;
        }
    EXPECT_EQ(a.cursor_row, b.cursor_row);
    EXPECT_EQ(a.cursor_col, b.cursor_col);
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The current directory as the Directory prompt shows it, as the host spells it.
std::string HostCwd() {
    return std::filesystem::current_path().string();
}

}  // namespace

TEST_F(QuizTest, ExitGivesBackTheDosScreenAndCursor) {
    WriteQuiz("QUIZ.LXD", Numbered(2, "yes"));
    Snapshot dos;
    before = [&] {
        PaintDosScreen();
        dos = pc_snapshot();
    };
    Script s;
    Answer(s, "yes");
    Exit(s);
    ASSERT_EQ(Run({"quiz"}, s), 0);
    ExpectSameScreen(pc_snapshot(), dos);
}

// Past the opening screen nothing of the DOS screen shows: the menu bar,
// the question window and the status window titled "Scoring" cover it, and
// the cursor is hidden until an answer is typed.
TEST_F(QuizTest, StartCoversTheDosScreen) {
    before = [] {
        for (uint32_t cell = 0; cell < 80 * 25; cell++) {
            pc_poke(SEG_COLOUR, cell * 2, 'D');
            pc_poke(SEG_COLOUR, cell * 2 + 1, 0x1E);
        }
    };
    Script s;
    s.Check([] {
        Snapshot shot = pc_snapshot();
        for (int r = 0; r < 25; r++)
            for (int c = 0; c < 80; c++) ASSERT_NE(shot.attrs[r][c], 0x1E) << r << ", " << c << "\n" << shot.Dump();
        EXPECT_TRUE(Contains(Row(shot, 21), " Scoring ")) << Row(shot, 21);
        EXPECT_FALSE(shot.cursor_visible);
    });
    Exit(s);
    EXPECT_EQ(Run({}, s), 0);
}

TEST_F(QuizTest, EscOnTheOpeningScreenEndsWithStatusOne) {
    Snapshot dos;
    before = [&] {
        PaintDosScreen();
        dos = pc_snapshot();
    };
    pass_opening = false;
    Script s;
    s.Check([] { EXPECT_TRUE(Contains(pc_snapshot().Dump(), "Press Any Key To Continue")); });
    s.Key(K_ESC);
    ASSERT_EQ(Run({"quiz"}, s), 1);
    ExpectSameScreen(pc_snapshot(), dos);
}

// While the opening screen waits, every line of the block letters LEX is
// drawn in shades, a line per tick.
TEST_F(QuizTest, OpeningScreenShadesEveryLineOfItsLetters) {
    pass_opening = false;
    Script s;
    s.Wait(3000).Check([] {
        Snapshot shot = pc_snapshot();
        for (int letter : {17, 35, 50})   // the screen column of L, E and X
            for (int row = 5; row < 13; row++) {
                int shaded = 0;
                for (int col = letter; col < letter + 15; col++) {
                    uint8_t c = shot.chars[row][col];
                    shaded += c == 0xB0 || c == 0xB1 || c == 0xB2 || c == 0xDB;
                }
                EXPECT_GT(shaded, 0) << "row " << row << ", column " << letter << "\n" << shot.Dump();
            }
    });
    s.Key(K_ESC);
    EXPECT_EQ(Run({"quiz"}, s), 1);
}

struct NameCase {
    const char* arg;
    const char* title;   // in the question window's border afterwards
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.arg;
}

class CommandLineName : public QuizTest, public ::testing::WithParamInterface<NameCase> {};

// The extension of the last path component becomes .LXD; a name that does
// not exist, is no file or does not fit leaves the program without a
// database.
TEST_P(CommandLineName, LoadsTheDatabaseItNames) {
    QuizDef quiz = Numbered(1, "yes");
    quiz.title = "Top Quiz";
    WriteQuiz("QUIZ.LXD", quiz);
    ASSERT_EQ(mkdir("sub.d", 0755), 0);
    quiz.title = "Sub Quiz";
    WriteQuiz("sub.d/QUIZ.LXD", quiz);
    quiz.title = "Dot Quiz";
    WriteQuiz(".LXD", quiz);   // names that are all extension
    quiz.title = "Sub Dot Quiz";
    WriteQuiz("sub.d/.LXD", quiz);
    ASSERT_EQ(mkfifo("PIPE.LXD", 0644), 0);   // no file: refused without waiting for a writer
    NameCase c = GetParam();
    Script s;
    Loaded(s, c.title);
    Exit(s);
    EXPECT_EQ(Run({c.arg}, s), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CommandLineName,
    ::testing::Values(NameCase{"quiz", "Top Quiz"}, NameCase{"quiz.txt", "Top Quiz"},
                      NameCase{"quiz.lxd", "Top Quiz"}, NameCase{"Quiz.", "Top Quiz"},
                      NameCase{"sub.d/quiz", "Sub Quiz"}, NameCase{"sub.d\\quiz.def", "Sub Quiz"},
                      NameCase{".def", "Dot Quiz"}, NameCase{"sub.d/.def", "Sub Dot Quiz"},
                      NameCase{"missing", "No Database"}, NameCase{"pipe", "No Database"},
                      NameCase{"a-very-long-name-that-cannot-possibly-fit-the-database-name-field", "No Database"}));

// The database name holds 386 characters: the longest name that fits it,
// ".LXD" and all, loads; one character more is refused before anything is
// opened.
struct LengthCase {
    size_t stem;         // characters of the file name before its extension
    const char* title;   // in the question window's border afterwards
};

void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << c.stem;
}

class LongCommandLineName : public QuizTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(LongCommandLineName, LoadsOnlyWhenItFits) {
    const std::string folders = std::string(120, 'D') + "/" + std::string(120, 'E') + "/";
    ASSERT_EQ(mkdir(folders.substr(0, 120).c_str(), 0755), 0);
    ASSERT_EQ(mkdir(folders.c_str(), 0755), 0);
    const std::string stem = folders + std::string(GetParam().stem, 'Q');
    QuizDef quiz = Numbered(1, "yes");
    quiz.title = "Long Quiz";
    WriteQuiz(stem + ".LXD", quiz);
    Script s;
    Loaded(s, GetParam().title);
    Exit(s);
    EXPECT_EQ(Run({stem + ".def"}, s), 0);
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongCommandLineName,
                         ::testing::Values(LengthCase{386 - 4 - 242, "Long Quiz"},
                                           LengthCase{386 - 4 - 242 + 1, "No Database"}));

TEST_F(QuizTest, MissingDatabaseNamesTheFileInTheErrorBox) {
    Script s;
    s.Check([] {
        std::string all = pc_snapshot().Dump();
        EXPECT_TRUE(Contains(all, "Unable to load database file")) << all;
        EXPECT_TRUE(Contains(all, "MISSING.LXD")) << all;
    });
    s.Key(K_ENTER);
    s.Check([] { EXPECT_EQ(pc_snapshot().At(23, 27, 7), "      0"); });
    Exit(s);
    EXPECT_EQ(Run({"missing"}, s), 0);
}

// The picker lists the database files sorted; a damaged one gets the load
// error box and the picker again; Esc later changes nothing.
TEST_F(QuizTest, SelectDatabasePicksAFileFromTheDirectory) {
    QuizDef alpha = Numbered(1, "yes");
    alpha.title = "Alpha";
    WriteQuiz("ALPHA.LXD", alpha);
    WriteQuiz("BAD.LXD", QuizDef{});
    QuizDef beta;
    beta.title = "Beta";
    beta.questions = {{{"Beta one"}, {"b"}}, {{"Beta two"}, {"b"}}};
    WriteQuiz("BETA.LXD", beta);
    auto listed = [] {
        Snapshot shot = pc_snapshot();
        EXPECT_TRUE(Contains(Row(shot, 4), "Select Database")) << shot.Dump();
        EXPECT_EQ(shot.At(5, 12, 9), "ALPHA.LXD");
        EXPECT_EQ(shot.At(6, 12, 7), "BAD.LXD");
        EXPECT_EQ(shot.At(7, 12, 8), "BETA.LXD");
    };
    Script s;
    s.Check([] { EXPECT_TRUE(Contains(Row(pc_snapshot(), 3), "No Database")); });
    Menu(s, 'F', 'S');
    s.Check(listed).Keys({K_DOWN, K_ENTER});
    s.Check([] { EXPECT_TRUE(Contains(pc_snapshot().Dump(), "Unable to load database file")); });
    s.Key(K_ENTER);
    s.Check(listed).Keys({K_DOWN, K_DOWN, K_ENTER});
    s.Check([] {
        Snapshot shot = pc_snapshot();
        EXPECT_TRUE(Contains(Row(shot, 3), "Beta")) << shot.Dump();
        EXPECT_EQ(Shown(), "Beta one");
    });
    Answer(s, "b");
    Menu(s, 'F', 'S');
    s.Check([] { EXPECT_TRUE(Contains(pc_snapshot().Dump(), "Press any key to continue")); });
    s.Key(K_ENTER);   // the RELOADED final screen
    s.Key(K_ESC);   // leave the picker
    s.Check([] {
        Snapshot shot = pc_snapshot();
        EXPECT_EQ(shot.At(23, 27, 7), "      2");
        EXPECT_EQ(shot.At(23, 37, 7), "      1");
    });
    Exit(s);
    EXPECT_EQ(Run({}, s), 0);
}

// The picker shows fifteen files at a time under its title.
TEST_F(QuizTest, SelectDatabaseShowsFifteenFilesAtATime) {
    for (int n = 1; n <= 16; n++) {
        char name[16];
        std::snprintf(name, sizeof name, "Q%02d.LXD", n);
        WriteQuiz(name, Numbered(1, "yes"));
    }
    Script s;
    Menu(s, 'F', 'S');
    s.Check([] {
        Snapshot shot = pc_snapshot();
        EXPECT_TRUE(Contains(Row(shot, 4), "Select Database")) << shot.Dump();
        for (int n = 1; n <= 15; n++) {
            char name[16];
            std::snprintf(name, sizeof name, "Q%02d.LXD", n);
            EXPECT_EQ(shot.At(4 + n, 12, 7), name) << shot.Dump();
        }
        EXPECT_EQ(shot.chars[20][10], 0xC8) << shot.Dump();   // the bottom left corner
    });
    s.Key(K_ESC);
    Exit(s);
    EXPECT_EQ(Run({}, s), 0);
}

// A directory that does not exist is refused with the DOS error and the
// entry offered again; an existing one becomes the database directory.
TEST_F(QuizTest, DirectoryCommandChecksTheDirectory) {
    ASSERT_EQ(mkdir("sub", 0755), 0);
    WriteQuiz("sub/INSIDE.LXD", Numbered(1, "yes"));
    WriteQuiz("OUTSIDE.LXD", Numbered(1, "yes"));
    const std::string cwd = HostCwd();
    Script s;
    Menu(s, 'F', 'D');
    s.Check([cwd] {
        Snapshot shot = pc_snapshot();
        EXPECT_TRUE(Contains(Row(shot, 10), "Enter Database File Directory")) << shot.Dump();
        EXPECT_EQ(shot.At(11, 3, int(cwd.size()) + 1), cwd + " ") << shot.Dump();
        EXPECT_EQ(shot.attrs[10][2], 15);   // a bright border around one row
        EXPECT_EQ(shot.attrs[11][67], 15);
        EXPECT_EQ(shot.attrs[12][3], 15);
    });
    s.Keys({K_CTRLEND, K_CTRLEND});
    Answer(s, "nosuch");
    s.Check([] {
        std::string all = pc_snapshot().Dump();
        EXPECT_TRUE(Contains(all, "not found")) << all;
    });
    s.Key(K_ENTER);
    s.Check([] { EXPECT_EQ(pc_snapshot().At(11, 3, 7), "nosuch "); });
    s.Keys({K_CTRLEND, K_CTRLEND});
    Answer(s, "sub");
    s.Check([] { EXPECT_STREQ(RunningQuiz()->lxpath, "sub\\"); });
    Menu(s, 'F', 'S');
    s.Check([] {
        Snapshot shot = pc_snapshot();
        EXPECT_EQ(shot.At(5, 12, 10), "INSIDE.LXD") << shot.Dump();
        EXPECT_FALSE(Contains(shot.Dump(), "OUTSIDE"));
    });
    s.Key(K_ENTER);
    s.Check([] { EXPECT_EQ(Shown(), "Question 1"); });
    Exit(s);
    EXPECT_EQ(Run({}, s), 0);
}

// Once started, the quiz hears a failing disk itself and notes its drive
// for the error box, instead of the failure going unheard.
TEST_F(QuizTest, FailingDiskIsNotedByTheRunningQuiz) {
    Script s;
    s.Check([] {
        dos_fail(EIO);   // as the file layer reports a failing disk
        const Quiz* q = RunningQuiz();
        EXPECT_TRUE(q->critical);
        EXPECT_EQ(q->xdeverror, 2);   // a disk, drive C
    });
    Exit(s);
    EXPECT_EQ(Run({}, s), 0);
}

TEST_F(QuizTest, MissingHelpFileIsAskedForAndHelpStaysOff) {
    const std::string empty = dir + "/nohelp";
    ASSERT_EQ(mkdir(empty.c_str(), 0755), 0);
    setenv("PATH", empty.c_str(), 1);
    Script s;
    s.Check([] {
        std::string all = pc_snapshot().Dump();
        EXPECT_TRUE(Contains(all, "Cannot find help file")) << all;
    });
    s.Key(K_ESC);
    s.Key(K_F1);
    s.Check([] {
        std::string all = pc_snapshot().Dump();
        EXPECT_TRUE(Contains(all, "No help available")) << all;
    });
    s.Key(K_ENTER);
    Exit(s);
    EXPECT_EQ(Run({}, s), 0);
}

// Help shows a topic fourteen lines a page: the New User topic's last lines
// come with PgDn.
TEST_F(QuizTest, HelpShowsFourteenLinesAPage) {
    Script s;
    s.Key(K_F1);
    s.Check([] {
        Snapshot shot = pc_snapshot();
        EXPECT_TRUE(Contains(Row(shot, 17), "Directory first and type where they are.")) << shot.Dump();
        EXPECT_TRUE(Contains(Row(shot, 20), "F1 = Help Index")) << shot.Dump();
        EXPECT_FALSE(Contains(shot.Dump(), "At any time"));
    });
    s.Key(K_PGDN);
    s.Check([] { EXPECT_TRUE(Contains(pc_snapshot().Dump(), "At any time, F1 shows help")) << pc_snapshot().Dump(); });
    s.Key(K_ESC);
    Exit(s);
    EXPECT_EQ(Run({}, s), 0);
}

// Whichever allocation of the start fails, the program either ends with
// status 1 or runs on, and it runs on only once it has shown the opening
// screen; either way the DOS screen comes back at the end. Each run is a
// fresh process of its own; the sweep ends with the first run in which no
// allocation failed.
TEST_F(QuizTest, StartWithoutMemoryEndsCleanlyOrRunsOn) {
    for (long n = 1;; n++) {
        fflush(nullptr);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Snapshot dos;
            long first = 0;
            before = [&] {
                PaintDosScreen();
                dos = pc_snapshot();
                first = WnMallocCount();
                WnMallocFailAt(n);
            };
            // The first key closes the "Insufficient memory" box or passes the
            // opening screen.
            bool opened = false;
            pass_opening = false;
            Script s;
            s.Check([&] { opened = Contains(pc_snapshot().Dump(), "Press Any Key To Continue"); });
            s.Key(K_ENTER);
            s.Keys({K_ESC, K_ESC, K_ESC, K_ESC});
            Exit(s);
            Exit(s);
            int status = Run({}, s);
            EXPECT_TRUE(status == 0 || status == 1) << "allocation " << n << ": status " << status;
            if (status == 0) {
                EXPECT_EQ(LexorMessage(), nullptr) << "allocation " << n;
                EXPECT_TRUE(opened) << "allocation " << n << ": ran on without its opening screen";
            }
            ExpectSameScreen(pc_snapshot(), dos);
            bool failed_one = WnMallocCount() - first >= n;
            fflush(nullptr);
            _exit(HasFailure() ? 1 : failed_one ? 0 : 2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "allocation " << n;
        ASSERT_NE(WEXITSTATUS(status), 1) << "allocation " << n << " (the run's failures are above)";
        if (WEXITSTATUS(status) == 2) {
            EXPECT_GT(n, 10) << "the start makes more allocations than that";
            break;
        }
    }
}

// The database name holds the longest database directory and a whole host
// file name, so a long name picked in a deep folder opens.
TEST_F(QuizTest, PickedLongNameInADeepFolderOpens) {
    const std::string deep = "abcdefghij/abcdefghij/abcdefghij/abcdefghij/abcdefghij";   // 54
    std::filesystem::create_directories(deep);
    WriteQuiz(deep + "/Q.LXD", Numbered(1, "yes"));
    QuizDef quiz = Numbered(1, "yes");
    quiz.title = "Deep Quiz";
    WriteQuiz(deep + "/CAPITALS_OF_EUROPE_AND_ASIA.LXD", quiz);
    Script s;
    Menu(s, 'F', 'D').Keys({K_CTRLEND, K_CTRLEND});
    Answer(s, deep);
    Menu(s, 'F', 'S').Keys({K_HOME, K_ENTER});
    s.Check([] {
        std::string all = pc_snapshot().Dump();
        EXPECT_FALSE(Contains(all, "Unable to load database file")) << all;
        EXPECT_TRUE(Contains(Row(pc_snapshot(), 3), "Deep Quiz")) << all;
    });
    Exit(s);
    EXPECT_EQ(Run({}, s), 0);
}
