// Macro expansion: the macros by name, and TempWrite, which writes a
// question or answer line to the temporary file with its macros expanded.
#pragma once
#include <cstdint>

#include "platform/dos.h"
#include "winlib/wnlist.h"

constexpr int MACRO_DEPTH = 16;              // macros expanded inside macros
constexpr int32_t MACRO_EXPANSIONS = 32767;  // macro names expanded for one source line
// Text written to the temporary file in all. The format's offsets would
// reach 2 GiB; 64 MB is some 870 000 full lines, far beyond any quiz, and
// stops a runaway expansion in well under a second of writing.
constexpr int32_t TEXT_BUDGET = 64 << 20;

// A macro: its name and its body lines, each an allocated copy.
struct MACRO {
    char* name;
    LIST* body;
    MACRO* same_hash;   // the next macro of the index bucket
    bool active;        // being expanded, so met again it uses itself
};

// What TempWrite returns when it stops: no line of the source line is then
// to be counted.
enum TempWriteStop : int {
    TW_TOO_LONG = -1,    // an output line would exceed OUTLINE_CHARS
    TW_TOO_DEEP = -2,    // macros nested more than MACRO_DEPTH
    TW_TOO_MANY = -3,    // more than MACRO_EXPANSIONS names expanded
    TW_SELF = -4,        // a macro met inside its own expansion (ExpandedLine().self)
    TW_TOO_BIG = -5,     // the text would pass TEXT_BUDGET
};

// What the writes of one source line gave, for its warnings.
struct EXPANDED {
    int longest;         // characters of the longest output line
    bool slash;          // an output line holds '/'
    MACRO* self;         // after TW_SELF, the macro that uses itself
};

// Appends a new macro of that name to MacroList and to the index; null
// when memory is short.
MACRO* MacroAdd(const char* name);
int MacroAddLine(MACRO* macro, const char* line); // a copy appended to the body; 0 when memory is short
void MacroFreeAll();                             // every macro, MacroList and the index given back
MACRO* FindMacro(const char* word);              // first macro of that name (any case), or null
void ExpandInto(DOSFILE* temp);                  // the file TempWrite writes to
// Starts a source line that may write that many lines before it stops early.
void ExpandStart(int32_t room);
int TempWrite(const char* text);                 // lines written, or a TempWriteStop
const EXPANDED& ExpandedLine();                  // what the line's writes gave
