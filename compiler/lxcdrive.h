// lexcomp's driver: the command line, the derived file names, the run's
// shared results, and the writers of its messages.
#pragma once
#include <cstdint>
#include <string>

#include "formats/dbformat.h"
#include "platform/dos.h"
#include "winlib/wnlist.h"

constexpr unsigned LEXCOMP_VERSION = 31;   // shown as V3.1
constexpr int NAME_CHARS = 4096;           // longest file name taken, host paths included
constexpr int NAME_BYTES = NAME_CHARS + 8; // room for a replaced extension

extern char DefName[NAME_BYTES];    // definition file, upper case, with extension
extern char DbName[NAME_BYTES];     // the database, .LXD
extern char TempName[NAME_BYTES];   // pass one's text, .$$$
extern char WorkName[NAME_BYTES];   // the database while it is written, .LX$
// The temporary file, open from pass one to the end of the run, and with it
// the lock on its name that keeps a second compile to the same database
// waiting.
extern DOSFILE* TempFile;
extern int32_t LineNo;              // definition lines read so far
extern DBHEADER DbHeader;
extern LIST* QuestionList;          // of INDEXENTRY
extern LIST* MacroList;             // of MACRO, in the order of definition

int LexcompMain(int argc, char** argv);          // the whole run; the exit code
char* SetExt(char* name, const char* ext);       // name with its extension replaced
int NoMemory();                                  // writes "Insufficient memory"; 0
// Writes a message to standard error once standard output is out, so the two
// keep their order on one console; 1, the exit code of a failed run.
int Message(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Writes "File %s : Line %d : " and the message; 0, for the caller to pass on
// as its failure.
int Complain(int32_t line, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Code page 437 text for the author's terminal: UTF-8, control bytes as
// their screen glyphs, so no byte from a definition file reaches it raw.
std::string Shown(const char* text);
