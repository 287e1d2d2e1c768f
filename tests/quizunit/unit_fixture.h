// Shared helpers of the quiz engine's unit tests: databases written byte for
// byte in a temporary directory, and looks at the scripted screen.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scripted.h"
#include "quiz/lxprc.h"
#include "tests/support/quizdb.h"

using UnitQuestion = TestQuestion;
using UnitQuiz = TestQuiz;

// The database file as the compiler writes it.
inline std::string QuizBytes(const UnitQuiz& quiz) {
    return DatabaseBytes(quiz);
}
void WriteBytes(const std::string& path, const std::string& bytes);

// True when some row of the screen holds text (UTF-8).
bool OnScreen(const std::string& text);

// A fresh PC whose next allocation fails: the "Insufficient memory" box that
// follows is expected, and closed with Enter.
void StartWithoutMemory();

// The quiz's question window, open as the quiz program has it.
void OpenMainWindow(Quiz& q);
// Gives back what the quiz holds: database, answers, windows.
void FreeQuiz(Quiz& q);

// Each test runs in a fresh temporary directory, which is also the current
// directory, with a quiz record of its own.
class UnitTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch.Enter("lexor-unit");
        dir = scratch.path;
    }
    void TearDown() override {
        FreeQuiz(q);
        scratch.Leave();
    }

    ScratchDir scratch;
    std::string dir;
    Quiz q;
};
