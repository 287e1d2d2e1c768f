// lxmain: start-up, the main loop and the menu commands.
#pragma once
#include <cstdint>
#include <cstdio>

#include "quiz/lxprc.h"

// The command numbers of the menu bar's items, as MenuSelect returns them;
// cmdprocess does nothing for any other number (Esc, a bar entry that opens
// its items).
enum : int16_t {
    CMD_NONE = 0,        // a bar entry that opens its items
    CMD_SELECT,          // File / Select Database
    CMD_DIRECTORY,       // File / Directory
    CMD_EXIT,            // File / Exit
    CMD_SEQUENTIAL,      // Mode / Sequential
    CMD_RANDOM,          // Mode / Random
    CMD_CLEAR,           // Mode / Clear
    CMD_NAME,            // Name
    CMD_FAST,            // Screen / Fast
    CMD_MEDIUM,          // Screen / Medium
    CMD_SLOW,            // Screen / Slow
};

// Never returns: ends through pc_exit. Makes the program's Quiz and attaches
// it for the callbacks (RunningQuiz).
int LexorMain(int argc, char** argv);
void cmdprocess(Quiz& q, int16_t command);   // runs a CMD_* command; any other number is ignored
const char* LexorMessage();             // why the start failed, or the quiz's note left for the end (for stderr), or null
// --help, -h and --version print to out, any other option or a second
// argument the usage message to err; the exit status, or -1 to run the quiz.
int LexorOptions(int argc, char** argv, std::FILE* out, std::FILE* err);
