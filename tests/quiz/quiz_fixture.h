// Whole runs of the quiz program on the scripted PC, in a temporary
// directory with databases written byte for byte.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/scripted.h"
#include "tests/support/quizdb.h"

using QuizQuestion = TestQuestion;
using QuizDef = TestQuiz;

// n questions "Question k" (k from 1), each accepting answer.
QuizDef Numbered(int n, const std::string& answer);

// Writes the database file as the compiler would.
void WriteQuiz(const std::string& path, const QuizDef& quiz);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// Keys: Alt+letter of a bar entry, then an item's letter (shortcut mode).
Script& Menu(Script& s, char bar, char item = 0);
Script& Answer(Script& s, const std::string& text);   // text and Enter
// The question window is titled so after the start; for "No Database" the
// load error box is shown first, and passed.
Script& Loaded(Script& s, const std::string& title);
// File / Exit, and a key for the final screen that Exit shows when it ends a
// running quiz (left over otherwise).
Script& Exit(Script& s);

// The whole screen row r as text (UTF-8), trailing blanks removed.
std::string Row(const Snapshot& shot, int r);
// The question shown in the question window (its first text line).
std::string Shown();

// Each test runs in a fresh temporary directory, with the help file found
// through PATH in the build directory.
class QuizTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the quiz program with the arguments; the script starts with the
    // key that passes the opening screen. Returns the exit status, or -2
    // when the script ran out (reported as a failure).
    int Run(const std::vector<std::string>& args, Script script, ScriptClock clock = {});

    bool pass_opening = true;       // Run puts the key for the opening screen first
    std::function<void()> before;   // runs on the fresh PC before the program starts

    ScratchDir scratch;
    std::string dir;
};
