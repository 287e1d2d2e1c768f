// The quiz as a server runs it for a browser: confined to one folder of
// databases (--folder) and started with the student's name (--student).
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "quiz/lexor.h"
#include "tests/quiz/quiz_fixture.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// In the scratch folder: the class's folder "class" with a quiz, a folder
// inside it, and links from it to the folder "other" beside it.
class Confined : public QuizTest {
protected:
    void SetUp() override {
        QuizTest::SetUp();
        ASSERT_EQ(mkdir("class", 0755), 0);
        ASSERT_EQ(mkdir("class/sub", 0755), 0);
        ASSERT_EQ(mkdir("other", 0755), 0);
        QuizDef quiz = Numbered(1, "yes");
        quiz.title = "Inside";
        WriteQuiz("class/QUIZ.LXD", quiz);
        WriteQuiz("class/sub/DEEP.LXD", quiz);
        quiz.title = "Outside";
        WriteQuiz("other/QUIZ.LXD", quiz);
        ASSERT_EQ(symlink("../other", "class/out"), 0);
        ASSERT_EQ(symlink("../other/QUIZ.LXD", "class/LINK.LXD"), 0);
    }
};

// Folders outside, ".." out of it and a link leading out get "Access
// denied" and the entry again; a folder inside becomes the database
// directory. The database directory starts as the folder.
TEST_F(Confined, DirectoryOutsideTheFolderIsRefused) {
    const std::string refused[] = {"/", "..", "class/..", "other", "class/out", "class/sub/../.."};
    Script s;
    Menu(s, 'F', 'D');
    s.Check([] {
        EXPECT_STREQ(lxpath, "class\\");
        EXPECT_EQ(pc_snapshot().At(11, 3, 6), "class ");
    });
    for (const std::string& entry : refused) {
        s.Keys({K_CTRLEND, K_CTRLEND});
        Answer(s, entry);
        s.Check([entry] {
            std::string all = pc_snapshot().Dump();
            EXPECT_TRUE(Contains(all, "Access denied")) << entry << "\n" << all;
            EXPECT_STREQ(lxpath, "class\\") << entry;
        });
        s.Key(K_ENTER);
    }
    s.Keys({K_CTRLEND, K_CTRLEND});
    Answer(s, "class/sub");
    s.Check([] { EXPECT_STREQ(lxpath, "class\\sub\\"); });
    Menu(s, 'F', 'S');
    s.Check([] { EXPECT_EQ(pc_snapshot().At(5, 12, 8), "DEEP.LXD"); });
    s.Key(K_ENTER);
    s.Check([] { EXPECT_EQ(Shown(), "Question 1"); });
    Exit(s);
    EXPECT_EQ(Run({"--folder", "class"}, s), 0);
}

struct ConfinedName {
    const char* arg;
    const char* title;   // of the question window afterwards
};

void PrintTo(const ConfinedName& c, std::ostream* os) {
    *os << c.arg;
}

class ConfinedCommandLine : public Confined, public ::testing::WithParamInterface<ConfinedName> {};

TEST_P(ConfinedCommandLine, LoadsOnlyADatabaseInTheFolder) {
    ConfinedName c = GetParam();
    Script s;
    Loaded(s, c.title);
    Exit(s);
    EXPECT_EQ(Run({"--folder=class", c.arg}, s), 0);
}

INSTANTIATE_TEST_SUITE_P(Names, ConfinedCommandLine,
                         ::testing::Values(ConfinedName{"class/quiz", "Inside"},
                                           ConfinedName{"class/sub/deep", "Inside"},
                                           ConfinedName{"other/quiz", "No Database"},
                                           ConfinedName{"class/../other/quiz", "No Database"},
                                           ConfinedName{"class/link", "No Database"},
                                           ConfinedName{"class/out/quiz", "No Database"}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// The picker lists a link as a file, but loading it is refused as loading a
// damaged file is: the box, then the picker again.
TEST_F(Confined, PickedLinkLeadingOutIsRefused) {
    Script s;
    Menu(s, 'F', 'S');
    s.Check([] {
        Snapshot shot = pc_snapshot();
        EXPECT_EQ(shot.At(5, 12, 8), "LINK.LXD") << shot.Dump();
        EXPECT_EQ(shot.At(6, 12, 8), "QUIZ.LXD") << shot.Dump();
    });
    s.Key(K_ENTER);
    s.Check([] { EXPECT_TRUE(Contains(pc_snapshot().Dump(), "Unable to load database file")); });
    s.Key(K_ENTER);
    s.Keys({K_DOWN, K_ENTER});
    s.Check([] { EXPECT_TRUE(Contains(Row(pc_snapshot(), 3), "Inside")); });
    Exit(s);
    EXPECT_EQ(Run({"--folder", "class"}, s), 0);
}

// Started inside the folder, the database directory is the current one.
TEST_F(Confined, CurrentDirectoryInsideTheFolderIsKept) {
    ASSERT_EQ(chdir("class/sub"), 0);
    std::string want = "C:" + std::filesystem::current_path().string() + "/";
    for (char& c : want)
        if (c == '/') c = '\\';
    Script s;
    s.Check([want] { EXPECT_EQ(std::string(lxpath), want); });
    Exit(s);
    EXPECT_EQ(Run({"--folder", ".."}, s), 0);
}

// The name given is the report's; the prompt never shows and the Name
// command changes nothing. Characters the PC lacks become "?", and the name
// is cut to the field's 40 characters.
TEST_F(QuizTest, StudentGivenAtStartIsClosedToChange) {
    QuizDef quiz = Numbered(2, "yes");
    quiz.score_file = "SCORES.TXT";
    WriteQuiz("QUIZ.LXD", quiz);
    auto no_prompt = [] {
        Snapshot shot = pc_snapshot();
        EXPECT_FALSE(Contains(shot.Dump(), "Please Enter Your Name")) << shot.Dump();
        EXPECT_EQ(Shown(), "Question 1");
    };
    Script s;
    s.Check(no_prompt);
    Menu(s, 'N');
    s.Check(no_prompt);
    Answer(s, "yes");
    Menu(s, 'M', 'C');   // Clear: the next attempt keeps the name
    s.Key(K_ENTER);
    Exit(s);
    std::string name = "Zoë Łukasiewicz " + std::string(30, 'x');
    EXPECT_EQ(Run({"--student", name, "quiz"}, s), 0);
    std::string scores = ReadFile("SCORES.TXT");
    const std::string line = "Student Name:         Zo\x89 ?ukasiewicz " + std::string(40 - 16, 'x') + "\r\n";
    size_t first = scores.find(line);
    ASSERT_NE(first, std::string::npos) << scores;
    EXPECT_NE(scores.find(line, first + 1), std::string::npos) << scores;
}

}  // namespace
