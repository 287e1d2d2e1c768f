// Shared helpers of lexscore's tests: reports read back from bytes, and the
// program run in-process with its output captured.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/scoreformat.h"
#include "scores/lexscore.h"
#include "tests/support/scratch.h"

// A file of tests/scores/ (for example "golden/table.out"), whole.
inline std::string ScoresFile(const std::string& name) {
    std::ifstream in(std::string(LEXORA_SOURCE_DIR) + "/tests/scores/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct ReadBack : scoreformat::Reader::Sink {
    std::vector<SCOREREPORT> reports;
    std::vector<int32_t> lines;          // first line of each report
    std::vector<std::string> skipped;    // "LINE: why"
    void Report(const SCOREREPORT& r, int32_t line) override {
        reports.push_back(r);
        lines.push_back(line);
    }
    void Skipped(int32_t line, const std::string& why) override {
        skipped.push_back(std::to_string(line) + ": " + why);
    }
};

// The reports in bytes, fed in pieces of `piece` bytes (0: all at once).
inline ReadBack ReadReports(const std::string& bytes, size_t piece = 0) {
    ReadBack back;
    scoreformat::Reader reader(back);
    if (piece == 0) piece = bytes.size() + 1;
    for (size_t at = 0; at < bytes.size(); at += piece)
        reader.Feed(bytes.data() + at, std::min(piece, bytes.size() - at));
    reader.Finish();
    return back;
}

// Text with CR LF line ends, as the quiz's text-mode stream writes it.
inline std::string Dos(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

struct Ran {
    int status;
    std::string out, err;
};

// lexscore with these arguments, in the current directory.
inline Ran RunLexscore(std::vector<std::string> args) {
    args.insert(args.begin(), "lexscore");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = LexscoreMain(int(args.size()), argv.data());
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    return {status, out, err};
}
