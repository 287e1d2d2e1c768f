// One run of the compiler: the record of its state, which every module
// takes, and the writers of its messages. The lowest of the compiler's
// modules; the driver owns the record, one for each run.
#pragma once
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/dbformat.h"
#include "platform/dos.h"

constexpr int NAME_CHARS = 4096;           // longest file name taken, host paths included
constexpr int NAME_BYTES = NAME_CHARS + int(sizeof ".DEF");   // and an extension put on, and the NUL

struct MACRO;   // lxcmacro.h

// What the writes of one source line gave, for its warnings.
struct EXPANDED {
    int longest;         // characters of the longest output line
    bool slash;          // an output line of an answer holds '/'
    MACRO* self;         // after TW_SELF, the macro that uses itself
};

// The definition file's text, handed out line by line (lxcsource).
struct SOURCE {
    std::unique_ptr<char[]> Text;   // the whole file, code page 437, and a byte more
    size_t Size = 0;                // its bytes
    bool HasNul = false;            // a NUL byte stands in it, which ends a line for its readers
    size_t Pos = 0;                 // where the next line starts; Size or past it: none is left
    std::string Line;               // room for the last line that held tabs, expanded
};

// Macro expansion into the temporary file (lxcmacro).
struct EXPANSION {
    std::vector<MACRO*> Buckets;       // the index by name: a power of two of them, or none
    std::string StartBytes;            // the bytes that begin a macro's name in either case
    // The first two letters of the names, upper case, the second 0 for a
    // name of one letter: a word that begins otherwise names no macro.
    uint64_t NameStarts[256 * 256 / 64] = {};
    static_assert(sizeof NameStarts * CHAR_BIT == 256 * 256, "a bit for each pair of bytes");
    int Depth = 0;                     // macros being expanded inside one another
    int32_t LineRoom = 0;              // TempWrite stops once it has written more lines
    int32_t Expansions = 0;            // macro names expanded for the line being written
    bool Answer = false;               // the line is an answer's, whose '/' is warned of
    EXPANDED Line{};
    // The temporary file's text not yet written out: it goes in large
    // pieces, after the Flushed bytes the file already holds. The output
    // line being built is its tail, from OutStart.
    std::unique_ptr<char[]> Pending;   // room for a piece and a line, taken at the first line
    size_t PendingLen = 0;
    size_t OutStart = 0;
    int32_t Flushed = 0;
    // The macros, their names and body lines, kept in large blocks given
    // back together at the end of the run.
    std::vector<void*> Blocks;
    MACRO* LastMacro = nullptr;
    size_t MacroCount = 0;
    char* BlockFree = nullptr;
    size_t BlockLeft = 0;
};

// Where a run of empty lines at the end of a question's text or answers
// began, and how many lines there were before it.
struct TRIMMARK {
    bool set;
    int32_t position;
    int16_t lines;
};

// The block pass one is reading.
enum PassOneState { OUTSIDE, QUESTION, ANSWER, MACRO_BODY };

// Pass one's reading of the definition (lxcpass1).
struct PASSONE {
    PassOneState state = OUTSIDE;
    INDEXENTRY* current = nullptr;    // the question being read, or null
    MACRO* macro = nullptr;           // the macro whose body is being read
    int16_t next_weight = 1;
    int32_t question_line_no = 0;     // the current question's "Q=" line
    TRIMMARK question_mark{}, answer_mark{};
    std::vector<std::string> warnings;
    int title_warnings = 0;
};

// A run's state, from the command line to the report.
struct COMPILE {
    char DefName[NAME_BYTES] = {};    // definition file, upper case, with extension
    char DbName[NAME_BYTES] = {};     // the database, .LXD
    char TempName[NAME_BYTES] = {};   // pass one's text, .$$$
    char WorkName[NAME_BYTES] = {};   // the database while it is written, .LX$
    int32_t LineNo = 0;               // definition lines read so far
    DBHEADER DbHeader{};
    // The index, room for the format's most questions held from the start
    // of the run, so that a question costs no allocation of its own.
    INDEXENTRY* Questions = nullptr;
    int QuestionCount = 0;            // entries of Questions read so far
    MACRO* Macros = nullptr;          // the first macro, the others after it in the order of definition
    char* LineBuf = nullptr;          // the line GetLine gave last
    size_t LineLen = 0;               // its length, up to its first NUL byte
    uint16_t IndexBytes = 0;          // the index's size: 14 per question
    int32_t TempSize = 0;             // bytes of text in the temporary file
    // The temporary file, open from pass one to the end of the run, and with
    // it the lock on its name that keeps a second compile to the same
    // database waiting.
    DOSFILE* TempFile = nullptr;
    SOURCE Source;
    EXPANSION Expansion;
    PASSONE PassOne;
};

// Writes a message to standard error once standard output is out, so the two
// keep their order on one console.
void Message(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Writes "File %s : Line %d : " and the message, naming the definition file.
void Complain(const COMPILE& c, int32_t line, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void NoMemory(const COMPILE& c);                 // "Insufficient memory" at the line read last
// Code page 437 text for the author's terminal: UTF-8, control bytes as
// their screen glyphs, so no byte from a definition file reaches it raw.
std::string Shown(const char* text);
