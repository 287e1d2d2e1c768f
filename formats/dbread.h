// Reading a database (.LXD) through the platform's streams: the header, the
// index, and a question's lines and answers, unscrambled. Every program that
// reads a database reads it here; each refusal has a named reason.
//
//   DBFILE db;
//   if (dbformat::OpenDatabase(name, db) == DbFault::NONE) {
//       INDEXENTRY e[...];  dbformat::ReadIndex(db, e);
//       DBTEXT t;           dbformat::ReadText(db, e[i], t);
//       dbformat::CloseDatabase(db);
//   }
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/dbformat.h"
#include "platform/dos.h"

// Why a database was refused.
enum class DbFault : uint8_t {
    NONE,
    NOT_OPENED,          // the file cannot be opened
    NO_HEADER_WORD,      // shorter than the header-size word
    HEADER_SHORT,        // the 150-byte header is cut short
    QUESTION_COUNT,      // below 0 or above MAX_QUESTIONS
    HEADER_SIZE,         // the header-size word disagrees with the count
    INDEX_SHORT,         // the file ends inside the index
    INDEX_UNREADABLE,    // an index entry could not be read
    QUESTION_LINES,      // an entry's question line count out of range
    QUESTION_OUTSIDE,    // an entry's question text outside the text area
    ANSWER_OUTSIDE,      // an entry's answer text outside the text area
    ANSWER_LINES,        // no answer line, or more than the bytes left
    TEXT_SHORT,          // the file ends inside a question's lines or answers
};

// A database open for reading: its stream and what its first bytes say.
struct DBFILE {
    DOSFILE* fp = nullptr;
    uint16_t HeaderSize{};
    DBHEADER Header{};
    uint8_t Image[DBHEADER_BYTES]{};   // the header as stored, bytes past each string's NUL too
    int64_t Size{};            // bytes in the file
};

// One question's text as stored.
struct DBTEXT {
    std::vector<std::string> Lines;     // the question text
    std::vector<std::string> Answers;   // the accepted answers, the shown one first
    size_t Longest{};                   // the longest line read, before any cut
};

namespace dbformat {

// The reason in words, as the quiz reports it: "question count out of range".
const char* FaultText(DbFault fault);

// Opens the file and reads the header-size word and the header, checked: the
// question count within the format (0 included), the word agreeing with it,
// the whole index inside the file. The stream then stands at the index. On a
// fault nothing stays open.
DbFault OpenDatabase(const char* name, DBFILE& db);
void CloseDatabase(DBFILE& db);   // safe to repeat

// Reads the Header.QuestionCount entries of the index into index, checking
// each as it comes: its counts in range and its text inside the file. The
// stream must stand at the index (as OpenDatabase leaves it). On a fault,
// *bad (when given) is the entry's number, counted from 0.
DbFault ReadIndex(DBFILE& db, INDEXENTRY* index, int32_t* bad = nullptr);
// The check ReadIndex makes of each entry.
DbFault CheckEntry(const DBFILE& db, const INDEXENTRY& e);

// One text line from the stream's position: the bytes up to the scrambled
// line feed (not stored) or the end of the file, unscrambled. At most max
// characters go into buf, then a NUL; the rest are read and dropped, so the
// stream still reaches the next line. Returns the line's whole length, or
// -1 when the file ended before any byte. *ended (when given) tells whether
// the line feed came.
int32_t GetLine(DOSFILE* fp, char* buf, int32_t max, bool* ended = nullptr);

// The entry's question lines and answers, each kept to max characters.
// TEXT_SHORT when the file ends before all of them are read.
constexpr int32_t TEXT_LINE_MAX = 4096;
DbFault ReadText(const DBFILE& db, const INDEXENTRY& e, DBTEXT& text, int32_t max = TEXT_LINE_MAX);

}  // namespace dbformat
