// lxmain: start-up, the main loop and the menu commands.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "winlib/winlib.h"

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

extern MENU* MainMenu;         // the menu bar
extern WINDOW* SavedScreen;    // the DOS screen as it was at start

int LexorMain(int argc, char** argv);   // never returns: ends through pc_exit
void cmdprocess(int16_t command);       // runs a CMD_* command
const char* LexorMessage();             // why the start failed, or a note left for the end (for stderr), or null
void LexorNote(const std::string& text);   // a line for stderr once the terminal is given back
// --help, -h and --version print to out, any other option or a second
// argument the usage message to err; the exit status, or -1 to run the quiz.
int LexorOptions(int argc, char** argv, std::FILE* out, std::FILE* err);
