// DOS names on the host: found without regard to ASCII case, component by
// component; code page 437 names against the host's UTF-8; find-first
// patterns; drives; the current directory in DOS form and host paths; PATH.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/doshost.h"
#include "platform/pcdefs.h"
#include "tests/dos/dos_fixture.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> FindAll(const char* pattern) {
    std::vector<std::string> got;
    DOSFIND f;
    for (int rc = dos_findfirst(pattern, &f); rc == 0; rc = dos_findnext(&f)) got.push_back(f.name);
    dos_findclose(&f);
    return got;
}

TEST_F(Dos, NamesAreFoundWithoutRegardToCaseComponentByComponent) {
    fs::create_directory("Sub");
    Write("Sub/Quiz.Def", "lower");
    DOSFILE* fp = dos_fopen("SUB\\QUIZ.DEF", "r");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(ReadAll(fp), "lower");
    dos_fclose(fp);

    // Creating replaces the file whose name differs only in case.
    fp = dos_fopen("sub/QUIZ.def", "w");
    dos_fputs("new", fp);
    dos_fclose(fp);
    EXPECT_EQ(Read("Sub/Quiz.Def"), "new");
    EXPECT_FALSE(fs::exists("Sub/QUIZ.def"));

    // A new file gets its name as given, in the directory found.
    fp = dos_fopen("SUB\\NEW.TXT", "wb");
    dos_fclose(fp);
    EXPECT_TRUE(fs::exists("Sub/NEW.TXT"));

    EXPECT_EQ(dos_rename("sub\\new.txt", "SUB\\quiz.DEF"), 0);
    EXPECT_EQ(Read("Sub/Quiz.Def"), "");
    EXPECT_FALSE(fs::exists("Sub/NEW.TXT"));
    EXPECT_EQ(dos_remove("SUB/QUIZ.DEF"), 0);
    EXPECT_FALSE(fs::exists("Sub/Quiz.Def"));

    // A link to nothing is no file to find: the new file is made beside it.
    fs::create_symlink("nowhere", "Sub/Gone.txt");
    fp = dos_fopen("sub\\GONE.TXT", "w");
    dos_fclose(fp);
    EXPECT_TRUE(fs::exists("Sub/GONE.TXT"));
    EXPECT_FALSE(fs::exists("Sub/nowhere"));
}

TEST_F(Dos, AnExactMatchComesFirstThenTheFirstInByteOrder) {
    Write("a.txt", "lower");
    Write("A.TXT", "upper");
    Write("A.txt", "mixed");
    Write("Été.a", "utf-8 lower");   // a code page 437 name matches its host spelling exactly
    Write("Été.A", "utf-8 upper");
    for (auto [name, content] : {std::pair{"A.TXT", "upper"}, {"a.txt", "lower"}, {"a.TXT", "upper"},
                                 {"\x90t\x82.a", "utf-8 lower"}}) {
        DOSFILE* fp = dos_fopen(name, "r");
        ASSERT_NE(fp, nullptr) << name;
        EXPECT_EQ(ReadAll(fp), content) << name;
        dos_fclose(fp);
    }
    // A directory of the path must be a directory, though a file comes first.
    Write("data", "a file");
    Write("DATA/x.txt", "inside");
    DOSFILE* fp = dos_fopen("data\\x.txt", "r");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(ReadAll(fp), "inside");
    dos_fclose(fp);
}

TEST_F(Dos, DriveCIsTheHostAndOtherDrivesDoNotExist) {
    Write("x.txt", "x");
    std::string upper = "C:" + scratch.path + "/X.TXT";
    ascii_strupr(upper.data());
    struct {
        std::string name;
        bool opens;
    } cases[] = {
        {upper, true}, {"c:x.txt", true}, {"C:x.txt", true}, {"x.txt", true},
        {"D:x.txt", false}, {"a:x.txt", false}, {"b:\\x.txt", false}, {"1:x.txt", false},
    };
    for (auto& k : cases) {
        dos_fail(0);
        DOSFILE* fp = dos_fopen(k.name.c_str(), "r");
        EXPECT_EQ(fp != nullptr, k.opens) << k.name;
        if (fp) dos_fclose(fp);
        else EXPECT_EQ(dos_exterr(nullptr), 15) << k.name;
    }
    EXPECT_EQ(dos_getdrive(), 3u);
    for (unsigned drive = 1; drive <= 26; drive++) EXPECT_EQ(dos_setdrive(drive) == 0, drive == 3) << drive;
}

// Code page 437 names for the programs, UTF-8 names on the disk.
TEST_F(Dos, NamesInCodePage437AreUtf8OnTheDisk) {
    // "Résultats.txt" in code page 437: é is 0x82.
    DOSFILE* fp = dos_fopen("R\x82sultats.txt", "w");
    ASSERT_NE(fp, nullptr);
    dos_fputs("scores\n", fp);
    dos_fclose(fp);
    EXPECT_EQ(scratch.Files(), (std::set<std::string>{"Résultats.txt"}));

    struct {
        const char* name;
        bool opens;
    } cases[] = {
        {"R\x82sultats.txt", true},
        {"r\x82SULTATS.TXT", true},    // ASCII letters in any case
        {"R\x90SULTATS.TXT", false},   // É is not é: only ASCII folds
        {"Résultats.txt", true},       // a name already in UTF-8 stays as it is
    };
    for (auto& k : cases) {
        fp = dos_fopen(k.name, "rb");
        EXPECT_EQ(fp != nullptr, k.opens) << k.name;
        if (fp) {
            EXPECT_EQ(ReadAll(fp), "scores\r\n") << k.name;
            dos_fclose(fp);
        }
    }
    // A UTF-8 name from a command line makes no double-encoded file.
    fp = dos_fopen("Été.def", "w");
    dos_fclose(fp);
    EXPECT_TRUE(scratch.Files().count("Été.def"));
}

TEST_F(Dos, FindFirstListsHostNamesInCodePage437AndEachOpens) {
    struct {
        std::string host;   // the name on the disk
        std::string dos;    // as find-first gives it
    } cases[] = {
        {"ÉTÉ.LXD", "\x90T\x90.LXD"},
        {"caf\xE9.lxd", "caf\xE9.lxd"},     // not UTF-8: byte for byte
        {"€uro.lxd", "€uro.lxd"},           // no code page 437 form: byte for byte
        {"plain.lxd", "plain.lxd"},
    };
    std::vector<std::string> expect;
    for (auto& k : cases) {
        Write(k.host, "this is " + k.host);
        expect.push_back(k.dos);
    }
    std::sort(expect.begin(), expect.end());
    EXPECT_EQ(FindAll("*.LXD"), expect);
    for (auto& k : cases) {
        DOSFILE* fp = dos_fopen(k.dos.c_str(), "rb");
        ASSERT_NE(fp, nullptr) << k.host;
        EXPECT_EQ(ReadAll(fp), "this is " + k.host);
        dos_fclose(fp);
    }
    EXPECT_EQ(FindAll("\x90*.LXD"), std::vector<std::string>{"\x90T\x90.LXD"});
}

TEST_F(Dos, FindFirstMatchesNormalFilesWithoutRegardToCase) {
    for (const char* f : {"b.lxd", "A.LXD", "c.def", ".hidden.lxd", "noext", "CAPITALS_OF_EUROPE.LXD"})
        Write(f, "12345");
    fs::create_directory("d.lxd");
    Write("Sub/one.txt", "1");
    struct {
        const char* pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"*.LXD", {"A.LXD", "CAPITALS_OF_EUROPE.LXD", "b.lxd"}},
        {"*.*", {"A.LXD", "CAPITALS_OF_EUROPE.LXD", "b.lxd", "c.def", "noext"}},
        {"?.DEF", {"c.def"}},
        {"NO*", {"noext"}},
        {"*o?E*", {"CAPITALS_OF_EUROPE.LXD"}},
        {"sub\\*.TXT", {"one.txt"}},
        {"C:*.LXD", {"A.LXD", "CAPITALS_OF_EUROPE.LXD", "b.lxd"}},
        {"c:sub\\*.TXT", {"one.txt"}},
        {"x*", {}},
    };
    for (auto& k : cases) {
        EXPECT_EQ(FindAll(k.pattern), k.names) << k.pattern;
        EXPECT_EQ(dos_exterr(nullptr), 18) << k.pattern;
    }
    DOSFIND f;
    ASSERT_EQ(dos_findfirst("*.LXD", &f), 0);
    ASSERT_EQ(dos_findfirst("a.lxd", &f), 0);   // a new search ends the one under way
    EXPECT_EQ(f.size, 5u);
    dos_findclose(&f);   // ending early frees the search
    dos_findclose(&f);

    // A size past 32 bits gives the largest there is (the file is sparse).
    Write("huge.bin", "");
    ASSERT_EQ(truncate("huge.bin", int64_t(5) << 30), 0);
    ASSERT_EQ(dos_findfirst("huge.bin", &f), 0);
    EXPECT_EQ(f.size, 0xFFFFFFFFu);
    dos_findclose(&f);
}

// A host name whose DOS form would be looked up as another file is left
// out: one holding '\\' or ':' (a directory or a drive), or one whose code
// page 437 form a file of exactly those bytes takes first.
TEST_F(Dos, FindFirstLeavesOutNamesThatWouldOpenAnotherFile) {
    Write("sub/x.lxd", "other");
    Write("x.lxd", "other");
    for (const char* f : {"sub\\x.lxd", "c:x.lxd", "a:b.lxd", "plain.lxd", "é.lxd", "\x82.lxd"}) Write(f, f);
    std::vector<std::string> got = FindAll("*.LXD");
    EXPECT_EQ(got, (std::vector<std::string>{"plain.lxd", "x.lxd", "\x82.lxd"}));
    for (const std::string& name : got) {
        DOSFILE* fp = dos_fopen(name.c_str(), "rb");
        ASSERT_NE(fp, nullptr) << name;
        EXPECT_EQ(ReadAll(fp), Read(name)) << name;
        dos_fclose(fp);
    }
}

TEST_F(Dos, CurrentDirectoryInDosForm) {
    std::string expect = "C:" + scratch.path;
    std::replace(expect.begin(), expect.end(), '/', '\\');
    char buf[4096];
    ASSERT_NE(dos_getcwd(buf, sizeof buf), nullptr);
    EXPECT_EQ(std::string(buf), expect);
    EXPECT_EQ(dos_getcwd(buf, int(expect.size())), nullptr);   // no room for the NUL
    EXPECT_EQ(dos_getcwd(buf, -1), nullptr);
    EXPECT_NE(dos_getcwd(buf, int(expect.size()) + 1), nullptr);

    fs::create_directory("Lower");
    ASSERT_EQ(dos_chdir("LOWER"), 0);
    EXPECT_EQ(fs::current_path(), fs::path(scratch.path) / "Lower");
    ASSERT_EQ(dos_chdir("C:\\"), 0);
    EXPECT_EQ(fs::current_path(), fs::path("/"));

    // A folder named in UTF-8 is given in code page 437, and found again.
    fs::create_directories(scratch.path + "/Été");
    ASSERT_EQ(chdir((scratch.path + "/Été").c_str()), 0);
    ASSERT_NE(dos_getcwd(buf, sizeof buf), nullptr);
    EXPECT_EQ(std::string(buf), expect + "\\\x90t\x82");
    ASSERT_EQ(dos_chdir("\\"), 0);
    ASSERT_EQ(dos_chdir(buf), 0);
    EXPECT_EQ(fs::current_path(), fs::path(scratch.path) / "Été");

    // A folder removed while it is the current one has no name to give.
    fs::create_directory(scratch.path + "/gone");
    ASSERT_EQ(chdir((scratch.path + "/gone").c_str()), 0);
    fs::remove(scratch.path + "/gone");
    EXPECT_EQ(dos_getcwd(buf, sizeof buf), nullptr);
    EXPECT_EQ(dos_exterr(nullptr), 2);
}

TEST_F(Dos, HostPathsAsTheHostSpellsThem) {
    fs::create_directories("data/Class_7b");
    fs::create_directories("Été");
    struct {
        const char* name;
        std::string host;   // "@" the scratch folder
        std::string full;
    } cases[] = {
        {"DATA\\CLASS_7B\\", "data/Class_7b", "@/data/Class_7b"},
        {"data/class_7b", "data/Class_7b", "@/data/Class_7b"},
        {".\\DATA", "./data", "@/data"},
        {".\\", ".", "@"},
        {"", ".", "@"},
        {"\x90t\x82", "\x90t\x82", "@/\x90t\x82"},
        {"data\\new.lxd", "data/new.lxd", "@/data/new.lxd"},   // the last part need not exist
        {"C:\\", "/", "/"},
        {"C:", ".", "@"},
        {"c:@\\DATA", "@/data", "@/data"},
    };
    auto at = [&](std::string s) {
        if (size_t i = s.find('@'); i != std::string::npos) s.replace(i, 1, scratch.path);
        return s;
    };
    char buf[4096];
    for (auto& k : cases) {
        std::string name = at(k.name);
        ASSERT_NE(dos_hostpath(name.c_str(), buf, sizeof buf), nullptr) << k.name;
        EXPECT_EQ(std::string(buf), at(k.host)) << k.name;
        ASSERT_NE(dos_fullpath(name.c_str(), buf, sizeof buf), nullptr) << k.name;
        EXPECT_EQ(std::string(buf), at(k.full)) << k.name;
    }
    EXPECT_EQ(dos_hostpath("nodir\\x", buf, sizeof buf), nullptr);
    EXPECT_EQ(dos_exterr(nullptr), 3);
    EXPECT_EQ(dos_fullpath("D:\\", buf, sizeof buf), nullptr);
    EXPECT_EQ(dos_exterr(nullptr), 15);
    // "data" and its NUL need 5 bytes, and take no more; too few is a
    // general failure.
    for (int n : {-1, 0, 4, 5}) {
        std::vector<char> room(std::max(n, 1));
        dos_fail(ENOMEM);
        EXPECT_EQ(dos_hostpath("data", room.data(), n) != nullptr, n == 5) << n;
        EXPECT_EQ(dos_exterr(nullptr), n == 5 ? 8 : 31) << n;
    }
}

TEST_F(Dos, InsideAFolderOnceLinksAndParentsAreFollowed) {
    fs::create_directories("top/sub");
    fs::create_directories("topper");
    Write("top/sub/f", "");
    Write("topper/x", "");
    Write("out.txt", "");
    fs::create_symlink("../out.txt", "top/esc");
    fs::create_symlink("sub/f", "top/in");
    struct {
        const char* name;
        const char* folder;
        int error;   // 0 inside, else the extended error
    } cases[] = {
        {"top\\sub\\f", "top", 0},
        {"TOP\\SUB", "top", 0},
        {"top", "top\\", 0},
        {"top\\in", "top", 0},
        {"top", "C:\\", 0},
        {"C:\\", "/", 0},
        {"top\\..\\out.txt", "top", 5},
        {"top\\esc", "top", 5},
        {"topper\\x", "top", 5},     // a longer name is no folder inside
        {"top\\missing", "top", 3},
        {"top", "nofolder", 3},
        {"top\\sub\\f", "top\\sub\\f", 3},   // a file is no folder
    };
    for (auto& k : cases) {
        dos_fail(ENOMEM);
        EXPECT_EQ(dos_inside(k.name, k.folder), k.error == 0) << k.name << " in " << k.folder;
        EXPECT_EQ(dos_exterr(nullptr), k.error == 0 ? 8 : k.error) << k.name << " in " << k.folder;
    }
}

TEST_F(Dos, TheFolderOfAFileGoesToTheDisk) {
    Write("sub/t.bin", "");
    for (const char* name : {"t.bin", "sub\\t.bin", "C:\\anything"})
        EXPECT_EQ(dos_fsyncdir(name), 0) << name;
    EXPECT_EQ(dos_fsyncdir("nodir\\t.bin"), -1);
    EXPECT_EQ(dos_exterr(nullptr), 3);
}

TEST_F(Dos, PathComesWithDosSeparators) {
    setenv("PATH", "/usr/bin:/bin:/opt/x y", 1);
    EXPECT_STREQ(dos_getenv("PATH"), "/usr/bin;/bin;/opt/x y");
    setenv("LEXORA_TEST", "a:b", 1);
    EXPECT_STREQ(dos_getenv("LEXORA_TEST"), "a:b");
    EXPECT_EQ(dos_getenv("LEXORA_UNSET_VARIABLE"), nullptr);
}

}  // namespace
