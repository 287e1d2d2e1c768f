// lxmain: start-up, the main loop and the menu commands.
#pragma once
#include <cstdint>
#include <cstdio>

#include "quiz/lxprc.h"

// The command numbers of the menu bar's items, as MenuSelect returns them.
enum : int16_t {
    CMD_SELECT = 1,      // File / Select Database
    CMD_DIRECTORY = 2,   // File / Directory
    CMD_EXIT = 3,        // File / Exit
    CMD_SEQUENTIAL = 4,  // Mode / Sequential
    CMD_RANDOM = 5,      // Mode / Random
    CMD_CLEAR = 6,       // Mode / Clear
    CMD_NAME = 7,        // Name
    CMD_FAST = 8,        // Screen / Fast
    CMD_MEDIUM = 9,      // Screen / Medium
    CMD_SLOW = 10,       // Screen / Slow
};

// Never returns: ends through pc_exit. Makes the program's Quiz and attaches
// it for the callbacks (RunningQuiz).
int LexorMain(int argc, char** argv);
void cmdprocess(Quiz& q, int16_t command);   // runs a CMD_* command
const char* LexorMessage();             // why the start failed, or the quiz's note left for the end (for stderr), or null
// --help, -h and --version print to out, any other option or a second
// argument the usage message to err; the exit status, or -1 to run the quiz.
int LexorOptions(int argc, char** argv, std::FILE* out, std::FILE* err);
