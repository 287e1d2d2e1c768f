// The installed data folder as the last place the help file is looked for:
// after the current directory and PATH, before the prompt.
#include <cstring>

#include "platform/scripted.h"
#include "tests/help/helptest.h"
#include "winlib/winlib.h"

namespace {

// A help file of n topics, so the count tells which copy was loaded.
std::string image(int n) {
    std::vector<TestTopic> topics;
    for (int i = 0; i < n; i++) topics.push_back({std::string(1, char('A' + i)), {"text"}});
    return helpimage(topics);
}

class DataFolder : public HelpScratch {
protected:
    void SetUp() override {
        HelpScratch::SetUp();
        for (const char* d : {"cwd", "bin", "data"})
            std::filesystem::create_directories(scratch.path + "/" + d);
        std::filesystem::current_path(scratch.path + "/cwd");
        setenv("PATH", (scratch.path + "/bin").c_str(), 1);
        data = scratch.path + "/data";
        WnHelpDataDir = data.c_str();
    }
    void TearDown() override {
        WnHelpDataDir = nullptr;
        HelpScratch::TearDown();
    }
    // WnHelpInit's result and topic count, and whether it asked for a folder
    // (the prompt is left with Esc).
    struct Load {
        int16_t result;
        int16_t count;
        bool asked;
    };
    Load load() {
        Load r{};
        Script s;
        s.Check([&] { r.asked = pc_snapshot().text[12].find("Cannot find help file") != std::string::npos; });
        s.Key(K_ESC);
        pc_start_script(s);
        pc_run_scripted([&] {
            r.result = WnHelpInit("LEXOR", 17);
            r.count = HelpCount;
        });
        return r;
    }
    std::string data;
};

TEST_F(DataFolder, IsSearchedAfterTheCurrentFolderAndPath) {
    struct Case {
        bool cwd, path, data;
        int16_t topics;   // 1: the current folder's copy, 2: PATH's, 3: the data folder's
    } cases[] = {
        {false, false, true, 3},
        {false, true, true, 2},
        {true, true, true, 1},
        {true, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cwd " << c.cwd << " path " << c.path << " data " << c.data);
        std::filesystem::remove(scratch.path + "/cwd/LEXOR.HLP");
        std::filesystem::remove(scratch.path + "/bin/LEXOR.HLP");
        std::filesystem::remove(scratch.path + "/data/LEXOR.HLP");
        if (c.cwd) scratch.Write("cwd/LEXOR.HLP", image(1));
        if (c.path) scratch.Write("bin/LEXOR.HLP", image(2));
        if (c.data) scratch.Write("data/LEXOR.HLP", image(3));
        Load r = load();
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(r.count, c.topics);
    }
}

TEST_F(DataFolder, EmptyOrUnsetAsksForTheFolder) {
    for (const char* dir : std::vector<const char*>{"data", "", nullptr}) {
        SCOPED_TRACE(dir ? dir : "(unset)");
        std::string full = scratch.path + "/" + (dir ? dir : "");
        WnHelpDataDir = dir ? (*dir ? full.c_str() : "") : nullptr;
        Load r = load();
        EXPECT_TRUE(r.asked);
        EXPECT_EQ(r.result, 0);
    }
}

TEST_F(DataFolder, ADataFolderOfAnyLengthIsTried) {
    // Longer than the 80 characters of a name along PATH.
    std::string deep = scratch.path + "/data/" + std::string(60, 'd') + "/" + std::string(60, 'e');
    std::filesystem::create_directories(deep);
    scratch.Write(deep.substr(scratch.path.size() + 1) + "/LEXOR.HLP", image(3));
    WnHelpDataDir = deep.c_str();
    Load r = load();
    EXPECT_FALSE(r.asked);
    EXPECT_EQ(r.count, 3);
}

}  // namespace
