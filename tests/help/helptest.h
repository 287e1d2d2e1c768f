// Shared by the help tests: a tiny help file writer and a scratch directory
// that is the current directory while a test runs.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct TestTopic {
    std::string name;
    std::vector<std::string> lines;
    int16_t width = 10;
    int16_t lines_field = -1;   // the Lines written; -1: the number of lines
};

inline void put16(std::string& s, uint16_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}

inline void put32(std::string& s, uint32_t v) {
    put16(s, uint16_t(v));
    put16(s, uint16_t(v >> 16));
}

// The help file image of the topics, in the order given.
inline std::string helpimage(const std::vector<TestTopic>& topics) {
    size_t n = 0;
    for (const TestTopic& t : topics) n += 8 + t.name.size() + 1;
    std::string index, text;
    for (const TestTopic& t : topics) {
        put32(index, uint32_t(4 + n + text.size()));
        put16(index, uint16_t(t.lines_field >= 0 ? t.lines_field : int16_t(t.lines.size())));
        put16(index, uint16_t(t.width));
        index += t.name;
        index += '\0';
        for (const std::string& l : t.lines) text += l + "\r\n";
    }
    std::string out;
    put16(out, uint16_t(n));
    put16(out, uint16_t(topics.size()));
    return out + index + text;
}

// n lines "line 1" .. "line n".
inline std::vector<std::string> numberedlines(int n) {
    std::vector<std::string> v;
    for (int i = 1; i <= n; i++) v.push_back("line " + std::to_string(i));
    return v;
}

class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/lexora-help-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        unsetenv("PATH");
    }
    void TearDown() override {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(dir);
    }
    void write(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(dir + "/" + name).parent_path());
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    }
    std::string dir;
    std::filesystem::path previous;
};
