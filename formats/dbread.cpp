// Reading a database through the platform's streams, every count and offset
// checked against the file before it is trusted.
#include "formats/dbread.h"

#include <algorithm>
#include <cstdio>

namespace dbformat {

const char* FaultText(DbFault fault) {
    switch (fault) {
    case DbFault::NONE: return "no fault";
    case DbFault::NOT_OPENED: return "the file cannot be opened";
    case DbFault::NO_HEADER_WORD: return "no header-size word";
    case DbFault::HEADER_SHORT: return "header cut short";
    case DbFault::QUESTION_COUNT: return "question count out of range";
    case DbFault::HEADER_SIZE: return "header size disagrees with the question count";
    case DbFault::INDEX_SHORT: return "index cut short";
    case DbFault::INDEX_UNREADABLE: return "index unreadable";
    case DbFault::QUESTION_LINES: return "question line count out of range";
    case DbFault::QUESTION_OUTSIDE: return "question text outside the file";
    case DbFault::ANSWER_OUTSIDE: return "answer text outside the file";
    case DbFault::ANSWER_LINES: return "answer line count out of range";
    case DbFault::TEXT_SHORT: return "text cut short by the end of the file";
    }
    return "unknown fault";
}

namespace {

DbFault refuse(DBFILE& db, DbFault fault) {
    CloseDatabase(db);
    return fault;
}

int64_t text_start(const DBFILE& db) {
    return HEADER_WORD_BYTES + int64_t(db.HeaderSize);
}

}  // namespace

DbFault OpenDatabase(const char* name, DBFILE& db) {
    db = DBFILE{};
    // Only a regular file: a FIFO or a device would hold the reader forever.
    db.fp = dos_fopen(name, "rbf");
    if (!db.fp) return DbFault::NOT_OPENED;

    uint8_t word[HEADER_WORD_BYTES];
    if (dos_fread(word, 1, sizeof word, db.fp) != sizeof word) return refuse(db, DbFault::NO_HEADER_WORD);
    if (dos_fread(db.Image, 1, sizeof db.Image, db.fp) != sizeof db.Image)
        return refuse(db, DbFault::HEADER_SHORT);
    db.HeaderSize = le_get16(word);
    DecodeHeader(db.Image, db.Header);
    int16_t count = db.Header.QuestionCount;
    // The format has room for MAX_QUESTIONS.
    if (count < 0 || count > MAX_QUESTIONS) return refuse(db, DbFault::QUESTION_COUNT);
    // The word counts the header and the index: one that disagrees is not a
    // database the compiler wrote.
    if (db.HeaderSize != DBHEADER_BYTES + INDEXENTRY_BYTES * count) return refuse(db, DbFault::HEADER_SIZE);
    db.Size = dos_filelength(db.fp);
    if (db.Size < text_start(db)) return refuse(db, DbFault::INDEX_SHORT);
    return DbFault::NONE;
}

void CloseDatabase(DBFILE& db) {
    if (db.fp) dos_fclose(db.fp);
    db.fp = nullptr;
}

DbFault CheckEntry(const DBFILE& db, const INDEXENTRY& e) {
    const int64_t start = text_start(db), size = db.Size;
    // The compiler writes at most QUESTION_LINES lines a question.
    if (e.QuestionLines < 0 || e.QuestionLines > QUESTION_LINES) return DbFault::QUESTION_LINES;
    // Text is read from the text area, which follows the index.
    if (e.QuestionOffset < start || e.QuestionOffset > size) return DbFault::QUESTION_OUTSIDE;
    if (e.AnswerOffset < start || e.AnswerOffset > size) return DbFault::ANSWER_OUTSIDE;
    // Every question has an answer, and each answer line takes at least its
    // line feed.
    if (e.AnswerLines < 1 || e.AnswerLines > size - e.AnswerOffset) return DbFault::ANSWER_LINES;
    return DbFault::NONE;
}

DbFault ReadIndex(DBFILE& db, INDEXENTRY* index, int32_t* bad) {
    for (int16_t i = 0; i < db.Header.QuestionCount; i++) {
        if (bad) *bad = i;
        uint8_t entry[INDEXENTRY_BYTES];
        // The length was checked, but the read itself can still fail.
        if (dos_fread(entry, 1, sizeof entry, db.fp) != sizeof entry) return DbFault::INDEX_UNREADABLE;
        DecodeEntry(entry, index[i]);
        if (DbFault fault = CheckEntry(db, index[i]); fault != DbFault::NONE) return fault;
    }
    return DbFault::NONE;
}

int32_t GetLine(DOSFILE* fp, char* buf, int32_t max, bool* ended) {
    int32_t length = 0;
    bool any = false;
    if (ended) *ended = false;
    for (;;) {
        int c = dos_getc(fp);
        if (c == DOS_EOF) break;
        any = true;
        // The line feed is recognised unscrambled.
        c ^= SCRAMBLE_MASK;
        if (c == '\n') {
            if (ended) *ended = true;
            break;
        }
        if (length < max) buf[length] = char(c);
        if (length < INT32_MAX) length++;
    }
    buf[std::min(length, max)] = 0;
    return any ? length : -1;
}

namespace {

// count lines from offset into out; false when the file ends first.
bool read_lines(DOSFILE* fp, int32_t offset, int16_t count, int32_t max, std::vector<std::string>& out,
                size_t& longest) {
    out.clear();
    if (count > 0 && dos_fseek(fp, offset, SEEK_SET) != 0) return false;
    std::string buf(size_t(max), '\0');   // and, past its end, room for the NUL GetLine puts
    for (int16_t i = 0; i < count; i++) {
        int32_t length = GetLine(fp, buf.data(), max);
        if (length < 0) return false;
        longest = std::max(longest, size_t(length));
        out.emplace_back(buf.data(), size_t(std::min(length, max)));
    }
    return true;
}

}  // namespace

DbFault ReadText(const DBFILE& db, const INDEXENTRY& e, DBTEXT& text, int32_t max) {
    text.Longest = 0;
    if (!read_lines(db.fp, e.QuestionOffset, e.QuestionLines, max, text.Lines, text.Longest) ||
        !read_lines(db.fp, e.AnswerOffset, e.AnswerLines, max, text.Answers, text.Longest))
        return DbFault::TEXT_SHORT;
    return DbFault::NONE;
}

}  // namespace dbformat
