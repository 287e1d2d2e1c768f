// Shared helpers of the quiz engine's unit tests: databases written byte for
// byte in a temporary directory, and looks at the scripted screen.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scripted.h"

struct UnitQuestion {
    std::vector<std::string> lines;
    std::vector<std::string> answers;
    int16_t weight = 1;
};

struct UnitQuiz {
    std::string title;
    int16_t time_limit = 0;
    int16_t mode_lock = 0;
    uint16_t no_answer_display = 0;
    std::string score_file;
    std::vector<UnitQuestion> questions;
};

// The database file as the compiler writes it.
std::string QuizBytes(const UnitQuiz& quiz);
void WriteBytes(const std::string& path, const std::string& bytes);

// Lines scrambled as a database's text area holds them (each ended by LF).
std::string Scrambled(const std::string& plain);

// True when some row of the screen holds text (UTF-8).
bool OnScreen(const std::string& text);

// The question window, open as the quiz program has it.
void OpenMainWindow();

// Each test runs in a fresh temporary directory, which is also the current
// directory.
class UnitTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string dir;
    std::string old_cwd;
};
