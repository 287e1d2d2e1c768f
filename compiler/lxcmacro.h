// Macro expansion: the macros by name, and TempWrite, which writes a
// question or answer line to the temporary file with its macros expanded.
#pragma once
#include <cstdint>

#include "compiler/lxcrun.h"

constexpr int MACRO_DEPTH = 16;              // macros expanded inside macros
constexpr int32_t MACRO_EXPANSIONS = 32767;  // macro names expanded for one source line
// Text written to the temporary file in all. The format's offsets would
// reach 2 GiB; 64 MB is some 870 000 full lines, far beyond any quiz, and
// stops a runaway expansion in well under a second of writing.
constexpr int32_t TEXT_BUDGET = 64 << 20;
// Bytes of the temporary file written at once, and read back at once by
// pass two: few calls to the file system, each piece that pass two sends
// toward the disk a large one, and a room small enough that a run's first
// use of its pages costs little.
constexpr size_t TEMP_PIECE = 1 << 19;
// The room the pieces are gathered in: a piece and a whole line more.
constexpr size_t TEMP_ROOM = TEMP_PIECE + OUTLINE_CHARS + 1;

// A line of a macro's body.
struct MACROLINE {
    MACROLINE* next;
    char* text;
    uint16_t length;      // of the text, which is less than 64 KB
    bool slash;           // the text holds '/'
    uint32_t plain_for;   // the count of macros when the line was found to name none of them, or 0
};

// A macro: its name and its body lines, all kept in the run's blocks.
struct MACRO {
    char* name;
    MACROLINE* body;    // the first line, or null
    MACROLINE* last;
    MACRO* next;        // the next in the order of definition
    MACRO* same_hash;   // the next macro of the index bucket
    uint32_t hash;      // of the upper-cased name
    uint16_t length;    // of the name, which is less than 64 KB
    bool shadowed;      // an earlier macro has the name, so this one is never expanded
    bool active;        // being expanded, so met again it uses itself
};

// What TempWrite gives: the line written, or why it stopped, when no line
// of the source line is to be counted.
enum TempWriteStop {
    TW_DONE,
    TW_TOO_LONG,   // an output line would exceed OUTLINE_CHARS
    TW_TOO_DEEP,   // macros nested more than MACRO_DEPTH
    TW_TOO_MANY,   // more than MACRO_EXPANSIONS names expanded
    TW_SELF,       // a macro met inside its own expansion (c.Expansion.Line.self)
    TW_TOO_BIG,    // the text would pass TEXT_BUDGET
};

// Appends a new macro of that name, of len bytes, to c.Macros and to the
// index; null when memory is short.
MACRO* MacroAdd(COMPILE& c, const char* name, size_t len);
// A copy of the line of len bytes appended to the body; false when memory
// is short.
bool MacroAddLine(COMPILE& c, MACRO* macro, const char* line, size_t len);
void MacroFreeAll(COMPILE& c);                     // the blocks of every macro given back, at the run's end
// The temporary file's text, written in large pieces: the position of its
// end, a return to an earlier position (what came after it is written over
// by what follows), and the text written out; false when a write failed.
int32_t TempTell(const COMPILE& c);
void TempSeek(COMPILE& c, int32_t position);
bool TempFlush(COMPILE& c);
// The room of TEMP_ROOM bytes the text is gathered in before it is
// written, taken at the first use: pass two reads the text back into it.
char* TempRoom(COMPILE& c);
// Starts a source line that may write that many lines to c.TempFile before
// it stops early; only an answer's lines are looked at for '/'.
void ExpandStart(COMPILE& c, int32_t room, bool answer);
// Writes the text of len bytes; TW_DONE with the count of the lines written
// (more than the room when it stopped early) in *lines.
TempWriteStop TempWrite(COMPILE& c, const char* text, size_t len, int32_t* lines);
