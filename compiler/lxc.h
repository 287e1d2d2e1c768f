// lexcomp, the database compiler: the state its driver, passes and report
// share, and their operations.
#pragma once
#include <cstdint>

#include "formats/dbformat.h"
#include "platform/dos.h"
#include "winlib/wnlist.h"

constexpr unsigned LEXCOMP_VERSION = 31;   // shown as V3.1
constexpr int NAME_CHARS = 4096;           // longest file name taken, host paths included
constexpr int NAME_BYTES = NAME_CHARS + 8; // room for a replaced extension
constexpr int LINE_READ = 191;             // characters taken per read, the line feed included
constexpr int LINE_CHARS = 192;            // a line after tab expansion
constexpr int ANSWER_LINES = 32767;        // answer lines of one question (a 16-bit count)
constexpr int MACRO_DEPTH = 16;            // macros expanded inside macros
constexpr int32_t MACRO_EXPANSIONS = 32767; // macro names expanded for one source line

// A macro: its name and its body lines, each an allocated copy.
struct MACRO {
    char* name;
    LIST* body;
};

// The driver's state, for the whole run.
extern char DefName[NAME_BYTES];    // definition file, upper case, with extension
extern char DbName[NAME_BYTES];     // the database, .LXD
extern char TempName[NAME_BYTES];   // pass one's text, .$$$
extern char WorkName[NAME_BYTES];   // the database while it is written, .LX$
extern int32_t LineNo;              // definition lines read so far
extern DBHEADER DbHeader;
extern LIST* QuestionList;          // of INDEXENTRY
extern LIST* MacroList;             // of MACRO

// Pass one's results for pass two.
extern uint16_t IndexBytes;         // 14 per question
extern int32_t TempSize;            // bytes of text in the temporary file
extern bool TempFailed;             // the temporary file could not be written

// Driver.
int LexcompMain(int argc, char** argv);          // the whole run; the exit code
char* SetExt(char* name, const char* ext);       // name with its extension replaced
int NoMemory();                                  // writes "Insufficient memory"; 0
// Writes a message to standard error once standard output is out, so the two
// keep their order on one console; 1, the exit code of a failed run.
int Message(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Pass one.
int PassOne();                                   // 1 when the definition file compiled
char* GetLine(DOSFILE* fp);                      // next line in LineBuf, or null at the end
bool IsKeyword(const char* line, const char* keyword); // line holds the keyword alone
bool StripLead(char* text);                      // leading white space gone; true if empty
void FormatAnswer(char* text);                   // words joined by single blanks
int16_t TimeConvert(const char* text);           // seconds, or -1 when invalid
MACRO* FindMacro(const char* word);              // first macro of that name (any case), or null
int TempWrite(const char* text);                 // lines written; -1 too long, -2 nested too deep, -3 too many expansions

// Pass two.
int PassTwo();                                   // writes the database; the exit code

// Report.
void ShowParameters();                           // compiled-file line and configuration
void ListMacros();                               // the macro names, if any
