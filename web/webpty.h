// One lexor on a pseudo-terminal of its own.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

struct QuizLaunch {
    std::string Lexor;      // the program, by its full path
    std::string Folder;     // the quiz folder: its working folder and its confinement
    std::string Database;   // the quiz's name in the folder
    std::string Student;    // the name set by the login proxy, or ""
    std::string Path;       // PATH in its environment (where LEXOR.HLP is found too)
};

struct QuizProcess {
    pid_t Pid = -1;
    int Master = -1;        // the terminal's master side, close-on-exec
};

// Starts lexor on a new 80 x 25 terminal, as the leader of a session of its
// own, with a clean environment and no descriptor but the terminal's.
// False, and *error saying why, when the terminal or the program failed.
bool QuizStart(const QuizLaunch& launch, QuizProcess* quiz, std::string* error);

// The arguments lexor gets for a launch, the program first.
std::vector<std::string> QuizArguments(const QuizLaunch& launch);
