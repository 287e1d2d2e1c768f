// Shared by the help tests: a tiny help file writer of its own, and the
// scratch folder fixture.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/scratch.h"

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

// The help tests run in a scratch folder without PATH, so that only the
// files a test writes there can be found.
class HelpScratch : public ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        unsetenv("PATH");
    }
};
