// Loading the help file: NAME.HLP found in the current directory, along
// PATH, in the installed data folder, or in a directory the user types in;
// its index is checked against the file before any help is shown from it.
#pragma once
#include <cstdint>

#include "platform/dos.h"

int16_t WnHelpInit(const char* name, int16_t lines);  // open NAME.HLP and load its index; 1 on success
DOSFILE* pathopen(const char* name, const char* mode);  // open, searching PATH
const char* GetPathOpen();                             // the name pathopen used last

// Why the last WnHelpInit found no help in the file it opened: a short
// phrase naming the check that failed; null when it loaded the index.
extern const char* HelpRefusal;

// The folder an installed program keeps its help file in, searched after
// PATH; null in a program not built to be installed. The quiz's build sets
// it from a source file CMake generates for the lexor target.
extern const char* WnHelpDataDir;
