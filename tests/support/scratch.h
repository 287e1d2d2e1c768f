// The one scratch folder of the tests: a fresh temporary directory that is
// the current directory while a test runs, and is removed after it.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

struct ScratchDir {
    std::string path;
    std::string old_cwd;

    void Enter(const char* stem) {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        old_cwd = cwd;
        std::string tmpl = std::string("/tmp/") + stem + "-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        path = tmpl;
        ASSERT_EQ(chdir(path.c_str()), 0);
    }
    void Leave() {
        if (!old_cwd.empty()) (void)chdir(old_cwd.c_str());
        if (!path.empty()) std::filesystem::remove_all(path);
        path.clear();
    }

    // Files by name relative to the scratch folder (parent folders made).
    void Write(const std::string& name, const std::string& bytes) const {
        std::filesystem::path p = std::filesystem::path(path) / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(std::filesystem::path(path) / name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The names directly in the scratch folder.
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(path)) names.insert(e.path().filename());
        return names;
    }
};

// A test fixture that runs each test in its own scratch folder.
class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override { scratch.Enter("lexora-test"); }
    void TearDown() override { scratch.Leave(); }
    ScratchDir scratch;
};
