// The compiled question database (.LXD), shared by lexcomp and lexor.
//
//   offset 0     2 bytes    header-size word: 150 + 14 x QuestionCount
//   offset 2     150 bytes  DBHEADER
//   offset 152   14 x n     INDEXENTRY, in question order
//   then                    the text area: lines ended by LF, every byte
//                           exclusive-or'ed with SCRAMBLE_MASK
//
// All integers little-endian; the records are read and written field by
// field through the byte images below, never as raw structures.
#pragma once
#include <cstdint>
#include <cstring>

#include "platform/pcdefs.h"

constexpr int TITLE_MAX = 70;         // characters of Title, without the NUL
constexpr int SCOREFILE_MAX = 64;     // characters of ScoreFile, without the NUL
constexpr int HEADER_WORD_BYTES = 2;    // the header-size word before the header
constexpr int DBHEADER_BYTES = 150;
constexpr int INDEXENTRY_BYTES = 14;
constexpr int MAX_QUESTIONS = 4670;   // 150 + 14 x 4670 = 65530 fits the 16-bit word
constexpr int QUESTION_LINES = 16;    // lines of one question's text
constexpr int OUTLINE_CHARS = 76;     // characters of a stored question or answer line
constexpr int QUESTION_WEIGHT_MAX = INT16_MAX;   // a question's Weight, a 16-bit field
constexpr uint8_t SCRAMBLE_MASK = 0xA5;
// The quiz's question window: its rows inside the border. A blank row above
// the question, the answer field's row and a blank row below it leave the
// rest for the question's lines, which the compiler warns of when a
// question has more.
constexpr int QUESTION_WINDOW_ROWS = 16;
constexpr int QUESTION_LINES_SHOWN = QUESTION_WINDOW_ROWS - 3;
static_assert(QUESTION_LINES_SHOWN < QUESTION_LINES, "a question can hold more lines than the window shows");
// The quiz's answer field: the 78 columns of its row less " Your answer? "
// and the "%3u.%02u points " of the question's weight, 14 characters each.
constexpr int ANSWER_FIELD_CHARS = 50;

// The question orders, as a database's ModeLock names them (MODE_FREE: the
// student chooses).
enum : int16_t {
    MODE_FREE = 0,
    MODE_SEQUENTIAL = 1,
    MODE_RANDOM = 2,
};

struct DBHEADER {
    char Title[TITLE_MAX + 1];
    int16_t QuestionCount;
    int16_t TimeLimit;
    int16_t ModeLock;          // MODE_FREE, MODE_SEQUENTIAL or MODE_RANDOM
    uint16_t NoClear;
    uint16_t NoAnswerDisplay;
    int32_t TotalWeight;
    char ScoreFile[SCOREFILE_MAX + 1];
};

struct INDEXENTRY {
    int16_t QuestionLines;
    int32_t QuestionOffset;
    int16_t AnswerLines;
    int32_t AnswerOffset;
    int16_t Weight;
};

// Field widths add up to the stored sizes.
static_assert(sizeof(DBHEADER::Title) + 2 + 2 + 2 + 2 + 2 + 4 + sizeof(DBHEADER::ScoreFile) ==
              DBHEADER_BYTES);
static_assert(2 + 4 + 2 + 4 + 2 == INDEXENTRY_BYTES);
static_assert(DBHEADER_BYTES + INDEXENTRY_BYTES * MAX_QUESTIONS <= 0xFFFF);

namespace dbformat {

// The 150-byte image of a header.
inline void EncodeHeader(const DBHEADER& h, uint8_t out[DBHEADER_BYTES]) {
    std::memcpy(out, h.Title, sizeof h.Title);
    le_put16(out + 71, uint16_t(h.QuestionCount));
    le_put16(out + 73, uint16_t(h.TimeLimit));
    le_put16(out + 75, uint16_t(h.ModeLock));
    le_put16(out + 77, h.NoClear);
    le_put16(out + 79, h.NoAnswerDisplay);
    le_put32(out + 81, uint32_t(h.TotalWeight));
    std::memcpy(out + 85, h.ScoreFile, sizeof h.ScoreFile);
}

// A header from its image. Both strings are terminated within their fields,
// whatever the bytes say.
inline void DecodeHeader(const uint8_t in[DBHEADER_BYTES], DBHEADER& h) {
    std::memcpy(h.Title, in, sizeof h.Title);
    h.Title[TITLE_MAX] = 0;
    h.QuestionCount = int16_t(le_get16(in + 71));
    h.TimeLimit = int16_t(le_get16(in + 73));
    h.ModeLock = int16_t(le_get16(in + 75));
    h.NoClear = le_get16(in + 77);
    h.NoAnswerDisplay = le_get16(in + 79);
    h.TotalWeight = int32_t(le_get32(in + 81));
    std::memcpy(h.ScoreFile, in + 85, sizeof h.ScoreFile);
    h.ScoreFile[SCOREFILE_MAX] = 0;
}

inline void EncodeEntry(const INDEXENTRY& e, uint8_t out[INDEXENTRY_BYTES]) {
    le_put16(out + 0, uint16_t(e.QuestionLines));
    le_put32(out + 2, uint32_t(e.QuestionOffset));
    le_put16(out + 6, uint16_t(e.AnswerLines));
    le_put32(out + 8, uint32_t(e.AnswerOffset));
    le_put16(out + 12, uint16_t(e.Weight));
}

inline void DecodeEntry(const uint8_t in[INDEXENTRY_BYTES], INDEXENTRY& e) {
    e.QuestionLines = int16_t(le_get16(in + 0));
    e.QuestionOffset = int32_t(le_get32(in + 2));
    e.AnswerLines = int16_t(le_get16(in + 6));
    e.AnswerOffset = int32_t(le_get32(in + 8));
    e.Weight = int16_t(le_get16(in + 12));
}

}  // namespace dbformat
