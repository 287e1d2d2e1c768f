// The database directory, and how DOS errors are explained.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ostream>
#include <string>

#include <cerrno>

#include "platform/doshost.h"
#include "quiz/lexor.h"
#include "unit_fixture.h"

namespace {

// Drive C stands for the host's root, so /tmp/x becomes C:\tmp\x, two characters longer. The path
// must be absolute, because the drive is put straight in front of it.
std::string DosForm(std::string host) {
    std::replace(host.begin(), host.end(), '/', '\\');
    return "C:" + host;
}

class DatabaseDirectory : public UnitTest {};
class DosError : public UnitTest {};

TEST_F(DatabaseDirectory, StartDirectoryIsTheCurrentOneInDosForm) {
    char path[132];
    set_curdir(path);
    // The path comes back with its closing backslash, so a file name can be put right after it.
    EXPECT_EQ(std::string(path), DosForm(dir) + "\\");
}

// The Directory field edits 64 characters: 63 and the backslash.
struct DepthCase {
    size_t length;   // of the current directory in DOS form
    bool kept;
};

class LongDirectory : public UnitTest, public ::testing::WithParamInterface<DepthCase> {};
void PrintTo(const DepthCase& c, std::ostream* os) {
    *os << c.length << " characters";
}

TEST_P(LongDirectory, TooLongForTheFieldBecomesRelative) {
    // Works out how long the new directory's name must be. If the test directory takes 20
    // characters in DOS form, have is 21 and a length of 63 needs 42 d's. The assertion after it
    // makes sure that at least one character is left for the name.
    size_t have = DosForm(dir).size() + 1;   // with the separator
    ASSERT_LT(have, GetParam().length);
    std::string sub(GetParam().length - have, 'd');
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    ASSERT_EQ(chdir(sub.c_str()), 0);
    char path[132];
    set_curdir(path);
    // At 63 characters the path and its backslash just fill the field. At 64 it would be one too
    // long, and the form relative to the current directory names the same place in two characters.
    if (GetParam().kept)
        EXPECT_EQ(std::string(path), DosForm(dir + "/" + sub) + "\\");
    else
        EXPECT_STREQ(path, ".\\");
}

INSTANTIATE_TEST_SUITE_P(DirectoryLengths, LongDirectory,
                         ::testing::Values(DepthCase{63, true}, DepthCase{64, false},
                                           DepthCase{120, false}));

// Gives the process's real working directory, or an empty string if the host cannot tell it. It is
// used to see that entering a database directory does not move the process.
std::string HostCwd() {
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) ? cwd : "";
}

// --folder takes a folder whose name leaves room for the backslash in the
// database directory's 131 characters.
class FolderLength : public UnitTest, public ::testing::WithParamInterface<DepthCase> {};

// DepthCase serves again, but its length here is that of the host path, without a drive. The f's
// fill the path up to it, counting the slash before them.
TEST_P(FolderLength, LongestThatFitsIsTaken) {
    ASSERT_LT(dir.size() + 1, GetParam().length);
    std::string path = dir + "/" + std::string(GetParam().length - dir.size() - 1, 'f');
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    char folder[LXPATH_BYTES];
    EXPECT_EQ(set_folder(folder, path.c_str()), GetParam().kept ? 1 : 0);
    // A refused folder must leave an empty string behind, not a part of the path.
    EXPECT_EQ(std::string(folder), GetParam().kept ? path + "\\" : "");
}

INSTANTIATE_TEST_SUITE_P(FolderLengths, FolderLength,
                         ::testing::Values(DepthCase{130, true}, DepthCase{131, false}));

// An empty box means that the entry is accepted. Otherwise stored is not looked at, because the
// old directory must stay.
struct EntryCase {
    const char* name;
    std::string typed;     // "@" stands for the test directory in '/' form
    std::string stored;    // "@" stands for the test directory in DOS form
    std::vector<const char*> box;   // the error box's lines, when refused
};

class DirectoryCommand : public UnitTest, public ::testing::WithParamInterface<EntryCase> {};
void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.name;
}

// Replaces the first "@" and no later one; text without it comes back unchanged.
std::string Expand(std::string s, const std::string& with) {
    size_t at = s.find('@');
    if (at != std::string::npos) s.replace(at, 1, with);
    return s;
}

TEST_P(DirectoryCommand, StoresAnExistingDirectoryOrExplainsTheRefusal) {
    const EntryCase& c = GetParam();
    ASSERT_EQ(mkdir("data", 0755), 0);
    ASSERT_EQ(mkdir("data/sub", 0755), 0);
    ASSERT_EQ(mkdir(std::string(64, 'd').c_str(), 0755), 0);   // as long as the field
    // A known old directory makes both outcomes visible: an accepted entry replaces it, a refused
    // one leaves it as it was.
    std::strcpy(q.lxpath, "C:\\OLD\\");
    // Typed entries get a small drive letter and forward slashes, while the stored form is
    // expected with a capital C and backslashes, so the Absolute case covers the conversion as
    // well.
    std::string typed = Expand(c.typed, "c:" + dir);

    Script script;
    script.Check([] {
        Snapshot s = pc_snapshot();
        // The field starts with the old directory without its drive and closing backslash; the
        // blank after OLD proves that the text ends there.
        EXPECT_EQ(s.At(11, 3, 5), "/OLD ");   // as the host spells it
        EXPECT_TRUE(OnScreen(" Enter Database File Directory "));
    });
    // The old path has to be cleared first, or the typed text would be mixed with it.
    script.Keys({K_CTRLEND, K_CTRLEND}).Text(typed).Key(K_ENTER);
    if (!c.box.empty()) {
        // The refusal must name no drive, because no critical error took place. The search minds
        // letter case, so the text "Invalid disk drive" does not trip it.
        script.Check([&] {
            for (const char* line : c.box) EXPECT_TRUE(OnScreen(line)) << line;
            EXPECT_FALSE(OnScreen("Drive"));
        });
        // After the box is closed, the field must still hold the refused text for correction. Esc
        // then gives up the entry, and set_directory returns 1 all the same.
        script.Key(K_ENTER).Check([&] { EXPECT_TRUE(OnScreen(typed)); }).Key(K_ESC);
    }
    pc_start_script(script);
    err_setup();
    std::string before = HostCwd();

    EXPECT_EQ(set_directory(q), 1);
    EXPECT_EQ(std::string(q.lxpath), c.box.empty() ? Expand(c.stored, DosForm(dir)) : "C:\\OLD\\");
    EXPECT_EQ(HostCwd(), before);
    EXPECT_FALSE(OnScreen("Enter Database File Directory"));
}

// Data/sub/ finds the directory made as data/sub and is stored in the spelling typed. A closing
// separator is not doubled, and an empty entry means the root. The 64 d's fill the field, so the
// stored path is 65 characters long.
INSTANTIATE_TEST_SUITE_P(
    TypedDirectories, DirectoryCommand,
    ::testing::Values(
        EntryCase{"Relative", "data", "data\\", {}},
        EntryCase{"ForwardSlashes", "Data/sub/", "Data\\sub\\", {}},
        EntryCase{"Absolute", "@", "@\\", {}},
        EntryCase{"Root", "\\", "\\", {}},
        EntryCase{"DriveRoot", "c:\\", "C:\\", {}},
        EntryCase{"Empty", "", "\\", {}},
        EntryCase{"WholeField", std::string(64, 'd'), std::string(64, 'd') + "\\", {}},
        EntryCase{"Missing", "nosuch", "", {"Path not found", "File not found"}},
        EntryCase{"NoSuchDrive", "a:\\quiz", "", {"Invalid disk drive"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A database directory longer than the field (a --folder may be) shows its
// first 64 characters there.
TEST_F(DatabaseDirectory, LongerThanTheFieldShowsItsStart) {
    const std::string name(64, 'a');
    std::strcpy(q.lxpath, ("C:\\" + name + "\\").c_str());
    pc_start_script(Script{}
                        .Check([&] {
                            Snapshot s = pc_snapshot();
                            EXPECT_EQ(s.At(11, 3, 64), "/" + name.substr(0, 63)) << s.Dump();
                        })
                        .Key(K_ESC));
    EXPECT_EQ(set_directory(q), 1);
    EXPECT_EQ(std::string(q.lxpath), "C:\\" + name + "\\");
}

// Without memory for its window the command fails and changes nothing.
TEST_F(DatabaseDirectory, CommandWithoutItsWindowFailsAndChangesNothing) {
    StartWithoutMemory();
    std::strcpy(q.lxpath, "C:\\OLD\\");
    EXPECT_EQ(set_directory(q), 0);
    EXPECT_STREQ(q.lxpath, "C:\\OLD\\");
}

// The drive line belongs to a failure that a critical error caused, not to
// the ordinary failures after it.
TEST_F(DosError, DriveLineOnlyAfterACriticalError) {
    pc_start_script(Script{}
                        .Check([] {
                            EXPECT_TRUE(OnScreen("Path not found"));
                            EXPECT_TRUE(OnScreen("Drive C"));
                        })
                        .Key(K_ENTER)
                        .Check([] {
                            EXPECT_TRUE(OnScreen("Path not found"));
                            EXPECT_FALSE(OnScreen("Drive"));
                        })
                        .Key(K_ENTER));
    err_setup();
    QuizAttach(&q);   // the handler notes the error in the running quiz
    // The order matters: the failed chdir records "Path not found", then dk_error adds the drive
    // to that same failure. The first WnExtError shows both and uses the drive up, so the second
    // failure is explained without it.
    EXPECT_NE(dos_chdir("nosuch"), 0);
    dk_error(2, 2, nullptr);   // drive C, as the host layer reports a failing disk
    EXPECT_EQ(q.xdeverror, 2);
    WnExtError(q);
    EXPECT_NE(dos_chdir("nosuch"), 0);
    WnExtError(q);
    // Detaches the quiz, so the handler is not left with a pointer to this test's q.
    QuizAttach(nullptr);
}

TEST_F(DosError, DeviceOtherThanADiskNamesNoDrive) {
    pc_start_script(Script{}.Check([] { EXPECT_FALSE(OnScreen("Drive")); }).Key(K_ENTER));
    QuizAttach(&q);
    // The high bit of the first argument marks a device that is not a disk, as in the error code
    // DOS hands to its critical error handler. The other number must then not be shown as a drive.
    dk_error(0x8000, 9, nullptr);
    WnExtError(q);
    QuizAttach(nullptr);
}

// Every failure the file layer records is explained by its own text and the
// text of its class.
struct FailureCase {
    // dos_fail takes both kinds of number in one int, so the DOS_ values must stay apart from the
    // host's errno values.
    int host;   // the host error, or one of the file layer's own failures
    const char* text;
    const char* errclass;
};

class FailureText : public UnitTest, public ::testing::WithParamInterface<FailureCase> {};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.text;
}

TEST_P(FailureText, NamesTheFailureAndItsClass) {
    const FailureCase& c = GetParam();
    pc_start_script(Script{}
                        .Check([&] {
                            // The blanks around the text are part of the search, so a longer
                            // message that merely contains these words does not pass.
                            EXPECT_TRUE(OnScreen(std::string(" ") + c.text + " ")) << c.text;
                            EXPECT_TRUE(OnScreen(std::string(" ") + c.errclass + " ")) << c.errclass;
                        })
                        .Key(K_ENTER));
    dos_fail(c.host);
    WnExtError(q);
}

// Several failures share a class: a missing file, a missing path and a bad drive all fall under
// "File not found". The class therefore has to be looked up by itself and cannot be derived from
// the text.
INSTANTIATE_TEST_SUITE_P(
    HostFailures, FailureText,
    ::testing::Values(FailureCase{ENOENT, "File not found", "File not found"},
                      FailureCase{DOS_PATH_NOT_FOUND, "Path not found", "File not found"},
                      FailureCase{EMFILE, "Too many open files", "Out of needed resource"},
                      FailureCase{EACCES, "Access denied", "Access permission problem"},
                      FailureCase{EBADF, "Invalid handle", "Application error"},
                      FailureCase{ENOMEM, "Insufficient memory", "Out of needed resource"},
                      FailureCase{DOS_BAD_ACCESS, "Invalid access code", "Application error"},
                      FailureCase{DOS_BAD_DRIVE, "Invalid disk drive", "File not found"},
                      FailureCase{EXDEV, "Not the same device", "Application error"},
                      FailureCase{DOS_NO_MORE_FILES, "No more files", "File not found"},
                      FailureCase{EROFS, "Disk is write-protected", "Media problem"},
                      FailureCase{ENOMEDIUM, "Drive not ready", "Hardware error"},
                      FailureCase{ESPIPE, "Seek error", "Hardware error"},
                      FailureCase{ENOSPC, "Write fault", "Out of needed resource"},
                      FailureCase{EIO, "General failure", "Hardware error"},
                      FailureCase{EAGAIN, "Lock violation", "File is locked"},
                      FailureCase{EEXIST, "File already exists", "Collision with existing item"}));

}  // namespace
