// Pass one: reads the definition file line by line, fills the header and the
// question list, collects the macros and writes every question and answer
// line, macros expanded, to the temporary file.
#include "compiler/lxcpass1.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/lxcdrive.h"
#include "compiler/lxcmacro.h"
#include "compiler/lxcsource.h"
#include "winlib/wnmalloc.h"

uint16_t IndexBytes;
int32_t TempSize;

namespace {

enum State { OUTSIDE, QUESTION, ANSWER, MACRO_BODY };

// Where a run of empty lines at the end of a question's text or answers
// began, and how many lines there were before it.
struct TrimMark {
    bool set;
    int32_t position;
    int16_t lines;
};

// Everything a run of pass one keeps; a run starts from a fresh one.
struct PASSONE {
    State state = OUTSIDE;
    INDEXENTRY* current = nullptr;    // the question being read, or null
    MACRO* macro = nullptr;           // the macro whose body is being read
    int16_t next_weight = 1;
    int32_t question_line_no = 0;     // the current question's "Q=" line
    TrimMark question_mark{}, answer_mark{};
    std::vector<std::string> warnings;
    int title_warnings = 0;
};

PASSONE P;

// Keeps a warning for after the pass: a failed pass shows none of them.
void Warn(int32_t line, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void Warn(int32_t line, const char* fmt, ...) {
    char text[160];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    char head[64];
    std::snprintf(head, sizeof head, " : Line %d : Warning: ", int(line));
    P.warnings.push_back("File " + Shown(DefName) + head + text + "\n");
}

// Whether the line has the shape of a keyword line, one character and '='
// alone; only such lines need the keyword tests.
bool KeywordShaped(const char* line) {
    while (IsWhite(*line)) line++;
    if (!line[0] || line[1] != '=') return false;
    line += 2;
    while (IsWhite(*line)) line++;
    return *line == 0;
}

// A keyword written in lower case reads as a comment or an answer, which
// an author hardly means.
void CheckLowerKeyword() {
    const char* p = LineBuf;
    while (IsWhite(*p)) p++;
    if (std::strchr("qamwntsrcdf", *p))
        Warn(LineNo, "%c= is no keyword: keywords are written in upper case", *p);
}

void SetMark(TrimMark* mark, int16_t lines) {
    if (LineBuf[0]) {
        mark->set = false;
    } else if (!mark->set) {
        *mark = {true, dos_ftell(TempFile), lines};
    }
}

// Drops the empty lines after the mark: the next line overwrites them.
void DropTrail(const TrimMark& mark, int16_t* lines) {
    if (!mark.set) return;
    dos_fseek(TempFile, mark.position, SEEK_SET);
    *lines = mark.lines;
}

// Ends the current question at a "Q=" or the end of the file.
int CloseQuestion() {
    if (!P.current) return 1;
    DropTrail(P.answer_mark, &P.current->AnswerLines);
    if (P.current->AnswerLines == 0) return Complain(LineNo, "Answer omitted\n");
    return 1;
}

int NewQuestion() {
    if (!CloseQuestion()) return 0;
    if (ListSize(QuestionList) >= MAX_QUESTIONS)
        return Complain(LineNo, "More than %d questions\n", MAX_QUESTIONS);
    auto* entry = static_cast<INDEXENTRY*>(WnMalloc(sizeof(INDEXENTRY)));
    if (!entry) return NoMemory();
    if (!ListAppend(QuestionList, entry)) {
        WnFree(entry);
        return NoMemory();
    }
    DbHeader.TotalWeight += P.next_weight;
    IndexBytes = uint16_t(IndexBytes + INDEXENTRY_BYTES);
    entry->Weight = P.next_weight;
    entry->QuestionOffset = dos_ftell(TempFile);
    P.current = entry;
    P.question_line_no = LineNo;
    P.question_mark.set = P.answer_mark.set = false;
    P.state = QUESTION;
    return 1;
}

int NewAnswers() {
    if (!P.current || P.current->AnswerLines > 0) return Complain(LineNo, "Question omitted\n");
    DropTrail(P.question_mark, &P.current->QuestionLines);
    if (P.current->QuestionLines > QUESTION_LINES_SHOWN)
        Warn(P.question_line_no, "Question of %d lines: the quiz shows the first %d",
             P.current->QuestionLines, QUESTION_LINES_SHOWN);
    P.answer_mark.set = false;
    P.current->AnswerLines = 0;
    P.current->AnswerOffset = dos_ftell(TempFile);
    P.state = ANSWER;
    return 1;
}

int NewMacro() {
    if (!GetLine() || StripLead(LineBuf)) return Complain(LineNo, "Macro name missing\n");
    P.macro = MacroAdd(LineBuf);
    if (!P.macro) return NoMemory();
    P.state = MACRO_BODY;
    return 1;
}

int SetWeight() {
    if (!GetLine()) return Complain(LineNo, "Weight definition missing\n");
    int32_t weight = Number(LineBuf, LineBuf + std::strlen(LineBuf));
    if (weight < 1 || weight > 32767) return Complain(LineNo, "Invalid weight\n");
    P.next_weight = int16_t(weight);
    P.state = OUTSIDE;
    return 1;
}

int SetTitle() {
    if (!GetLine() || StripLead(LineBuf)) return Complain(LineNo, "Title missing\n");
    if (std::strlen(LineBuf) > size_t(TITLE_MAX)) {
        Complain(LineNo, "Title too long - truncated\n");
        P.title_warnings++;
        LineBuf[TITLE_MAX] = 0;
    }
    std::strcpy(DbHeader.Title, LineBuf);
    P.state = OUTSIDE;
    return 1;
}

int SetTimeLimit() {
    if (!GetLine()) return Complain(LineNo, "Time limit definition missing\n");
    int16_t limit = TimeConvert(LineBuf);
    if (limit < 0) return Complain(LineNo, "Invalid time limit\n");
    DbHeader.TimeLimit = limit;
    P.state = OUTSIDE;
    return 1;
}

int SetModeLock(int16_t mode) {
    if (DbHeader.ModeLock != 0) return Complain(LineNo, "Mode lock already set\n");
    DbHeader.ModeLock = mode;
    P.state = OUTSIDE;
    return 1;
}

int SetFlag(uint16_t* flag) {
    *flag = 1;
    P.state = OUTSIDE;
    return 1;
}

int SetScoreFile() {
    if (!GetLine() || StripLead(LineBuf)) return Complain(LineNo, "Filename missing\n");
    if (std::strlen(LineBuf) > size_t(SCOREFILE_MAX)) return Complain(LineNo, "Illegal filename\n");
    std::strcpy(DbHeader.ScoreFile, LineBuf);
    P.state = OUTSIDE;
    return 1;
}

// Writes LineBuf through TempWrite with room for that many more lines;
// the number of lines written (more than room when too many), or -1 after
// the message of what stopped it.
int32_t WriteText(int32_t room, const char* too_long) {
    ExpandStart(room);
    int n = TempWrite(LineBuf);
    switch (n) {
        case TW_TOO_LONG: return Complain(LineNo, too_long, OUTLINE_CHARS) - 1;
        case TW_TOO_DEEP: return Complain(LineNo, "Macros nested more than %d deep\n", MACRO_DEPTH) - 1;
        case TW_TOO_MANY:
            return Complain(LineNo, "Macros expanded more than %d times\n", int(MACRO_EXPANSIONS)) - 1;
        case TW_SELF:
            return Complain(LineNo, "Macro %s uses itself\n", Shown(ExpandedLine().self->name).c_str()) - 1;
        case TW_TOO_BIG:
            return Complain(LineNo, "Macros expand beyond %d MB of text\n", int(TEXT_BUDGET >> 20)) - 1;
        default: return n;
    }
}

// An expansion that runs past the question's last line is still written out,
// up to the bound of a 16-bit count, so that a line too long within it is
// reported as such rather than as one line too many.
int QuestionText() {
    SetMark(&P.question_mark, P.current->QuestionLines);
    int32_t n = WriteText(INT16_MAX - P.current->QuestionLines, "Question line exceeds %d characters\n");
    if (n < 0) return 0;
    if (P.current->QuestionLines + n > QUESTION_LINES)
        return Complain(P.question_line_no, "Question exceeds %d lines\n", QUESTION_LINES);
    P.current->QuestionLines = int16_t(P.current->QuestionLines + n);
    return 1;
}

// The answer count is a 16-bit field; macros could otherwise take it past.
int AnswerText() {
    SetMark(&P.answer_mark, P.current->AnswerLines);
    FormatAnswer(LineBuf);
    int32_t n = WriteText(INT16_MAX - P.current->AnswerLines, "Answer line exceeds %d characters\n");
    if (n < 0) return 0;
    if (P.current->AnswerLines + n > INT16_MAX)
        return Complain(LineNo, "Answer exceeds %d lines\n", INT16_MAX);
    P.current->AnswerLines = int16_t(P.current->AnswerLines + n);
    const EXPANDED& out = ExpandedLine();
    if (out.longest > ANSWER_FIELD_CHARS)
        Warn(LineNo, "Answer of %d characters: the answer field takes %d", out.longest,
             ANSWER_FIELD_CHARS);
    if (out.slash) Warn(LineNo, "Answer holds '/', the menu key, which the answer field cannot take");
    return 1;
}

int MacroLine() {
    if (!LineBuf[0]) {
        P.state = OUTSIDE;
        return 1;
    }
    return MacroAddLine(P.macro, LineBuf) ? 1 : NoMemory();
}

// A line that is no keyword belongs to the block being read.
int Text(bool shaped) {
    if (shaped && (P.state == OUTSIDE || P.state == ANSWER)) CheckLowerKeyword();
    switch (P.state) {
        case QUESTION: return QuestionText();
        case ANSWER: return AnswerText();
        case MACRO_BODY: return MacroLine();
        default: return 1;   // outside any block: a comment
    }
}

// One branch per keyword; any other line belongs to the block being read.
int ReadDefinition() {
    while (GetLine()) {
        int ok;
        bool shaped = KeywordShaped(LineBuf);
        if (!shaped)
            ok = Text(false);
        else if (IsKeyword(LineBuf, "Q="))
            ok = NewQuestion();
        else if (IsKeyword(LineBuf, "A="))
            ok = NewAnswers();
        else if (IsKeyword(LineBuf, "M="))
            ok = NewMacro();
        else if (IsKeyword(LineBuf, "W="))
            ok = SetWeight();
        else if (IsKeyword(LineBuf, "N="))
            ok = SetTitle();
        else if (IsKeyword(LineBuf, "T="))
            ok = SetTimeLimit();
        else if (IsKeyword(LineBuf, "S="))
            ok = SetModeLock(1);
        else if (IsKeyword(LineBuf, "R="))
            ok = SetModeLock(2);
        else if (IsKeyword(LineBuf, "C="))
            ok = SetFlag(&DbHeader.NoClear);
        else if (IsKeyword(LineBuf, "D="))
            ok = SetFlag(&DbHeader.NoAnswerDisplay);
        else if (IsKeyword(LineBuf, "F="))
            ok = SetScoreFile();
        else
            ok = Text(true);
        if (!ok) return 0;
    }
    if (!CloseQuestion()) return 0;
    if (ListSize(QuestionList) == 0) Warn(LineNo, "No questions: the quiz cannot load the database");
    return 1;
}

// Reads the definition file whole. Only a regular file is taken, so a FIFO
// or a device cannot keep the run waiting.
int ReadSource() {
    DOSFILE* def = dos_fopen(DefName, "rf");
    if (!def) {
        Message("Cannot find database definition file %s\n", Shown(DefName).c_str());
        return 0;
    }
    int ok = SourceLoad(def);
    dos_fclose(def);
    return ok;
}

// Takes the lock on the temporary file's name, which every compile to the
// same database shares, so that runs writing one database take turns.
int LockTemp() {
    TempFile = dos_lockfile(TempName);
    if (TempFile) return 1;
    Message("Unable to create temporary file %s\n", Shown(TempName).c_str());
    return 0;
}

}  // namespace

int PassOne() {
    P = PASSONE{};
    std::memset(&DbHeader, 0, sizeof DbHeader);
    IndexBytes = 0;
    TempSize = 0;
    if (!ReadSource() || !LockTemp()) {
        SourceFree();
        return 0;
    }
    ExpandInto(TempFile);

    int ok = ReadDefinition();
    TempSize = dos_ftell(TempFile);
    bool written = dos_fflush(TempFile) == 0 && !dos_ferror(TempFile);
    SourceFree();
    if (ok && !written) return Message("Cannot write temporary file %s\n", Shown(TempName).c_str()) - 1;
    return ok;
}

void PassOneClose() {
    if (!TempFile) return;
    if (dos_samefile(TempFile, TempName)) dos_remove(TempName);
    dos_fclose(TempFile);
    TempFile = nullptr;
}

void ShowWarnings() {
    std::fflush(stdout);
    for (const std::string& w : P.warnings) std::fputs(w.c_str(), stderr);
}

int WarningCount() {
    return int(P.warnings.size()) + P.title_warnings;
}
