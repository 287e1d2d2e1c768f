// Test support shared by the quiz program's test folders: question databases
// written byte for byte as the compiler writes them.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/dbformat.h"
#include "tests/support/scratch.h"

// Builds a question database in memory as one string, so a test can write it to disk or damage it
// first. A test fills a TestQuiz with its questions in order, and DatabaseBytes walks them once,
// growing the text while it records offsets, line counts and weights. Scrambled then changes the
// text byte by byte without changing its length, which keeps the recorded offsets right.
struct TestQuestion {
    std::vector<std::string> lines;
    std::vector<std::string> answers;
    int16_t weight = 1;
};

struct TestQuiz {
    std::string title;
    int16_t time_limit = 0;
    int16_t mode_lock = 0;
    uint16_t no_clear = 0;
    uint16_t no_answer_display = 0;
    std::string score_file;
    std::vector<TestQuestion> questions;
};

// Lines as a database's text area holds them (each ended by LF), scrambled.
inline std::string Scrambled(const std::string& plain) {
    std::string s = plain;
    // XOR with a fixed mask undoes itself, so scrambling twice gives the plain text again. The
    // line ends are scrambled too.
    for (char& c : s) c = char(uint8_t(c) ^ SCRAMBLE_MASK);
    return s;
}

// The database file of the quiz: word, header, index, scrambled text.
inline std::string DatabaseBytes(const TestQuiz& quiz) {
    const int n = int(quiz.questions.size());
    const uint32_t index_start = HEADER_WORD_BYTES + DBHEADER_BYTES;
    const uint32_t text_start = index_start + INDEXENTRY_BYTES * uint32_t(n);
    std::string text;
    DBHEADER h{};
    // A title longer than its field is cut, and the field still ends in a zero byte.
    std::snprintf(h.Title, sizeof h.Title, "%s", quiz.title.c_str());
    std::snprintf(h.ScoreFile, sizeof h.ScoreFile, "%s", quiz.score_file.c_str());
    h.QuestionCount = int16_t(n);
    h.TimeLimit = quiz.time_limit;
    h.ModeLock = quiz.mode_lock;
    h.NoClear = quiz.no_clear;
    h.NoAnswerDisplay = quiz.no_answer_display;
    std::string bytes(text_start, '\0');
    auto* p = reinterpret_cast<uint8_t*>(bytes.data());
    for (int i = 0; i < n; i++) {
        const TestQuestion& q = quiz.questions[size_t(i)];
        INDEXENTRY e{};
        e.Weight = q.weight;
        h.TotalWeight += q.weight;
        e.QuestionLines = int16_t(q.lines.size());
        // Offsets count from the start of the file, and each is taken before its lines are added:
        // after one question line "ab", which takes 3 bytes with its LF, the answers begin at
        // text_start + 3.
        e.QuestionOffset = int32_t(text_start + text.size());
        for (const std::string& line : q.lines) text += line + "\n";
        e.AnswerLines = int16_t(q.answers.size());
        e.AnswerOffset = int32_t(text_start + text.size());
        for (const std::string& line : q.answers) text += line + "\n";
        dbformat::EncodeEntry(e, p + index_start + INDEXENTRY_BYTES * i);
    }
    // The leading word gives the size of header and index together, without its own bytes.
    le_put16(p, uint16_t(DBHEADER_BYTES + INDEXENTRY_BYTES * n));
    // The header can only be encoded after the loop, which adds up TotalWeight.
    dbformat::EncodeHeader(h, p + HEADER_WORD_BYTES);
    return bytes + Scrambled(text);
}

