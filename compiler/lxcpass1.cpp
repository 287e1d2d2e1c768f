// Pass one: reads the definition file line by line, fills the header and the
// question list, collects the macros and writes every question and answer
// line, macros expanded, to the temporary file.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "compiler/lxc.h"
#include "winlib/wnmalloc.h"

uint16_t IndexBytes;
int32_t TempSize;
bool TempFailed;

namespace {

enum State { OUTSIDE, QUESTION, ANSWER, MACRO_BODY };

// Where a run of empty lines at the end of a question's text or answers
// began, and how many lines there were before it.
struct TrimMark {
    bool set;
    int32_t position;
    int16_t lines;
};

char LineBuf[LINE_CHARS + 1];
State state;
DOSFILE* DefFile;
DOSFILE* TempFile;
INDEXENTRY* Current;        // the question being read, or null
MACRO* CurMacro;            // the macro whose body is being read
int16_t NextWeight;
int32_t QuestionLineNo;
TrimMark QuestionMark, AnswerMark;
char OutBuf[OUTLINE_CHARS + 2];
int OutCol;
int Depth;                  // macros being expanded inside one another
bool MacroStarts[256];      // first letters of the macro names, upper case
int32_t LineBudget;         // TempWrite stops once it has written more lines
int32_t Expansions;         // macro names expanded for the line being written

// The blank and the control codes 9 to 13.
constexpr uint64_t kWhiteBits = (1ull << ' ') | (1ull << 9) | (1ull << 10) | (1ull << 11) |
                                (1ull << 12) | (1ull << 13);

bool IsWhite(char c) {
    return uint8_t(c) < 64 && ((kWhiteBits >> uint8_t(c)) & 1);
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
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

// Writes "File %s : Line %d : " and the message; returns 0 for the caller to
// pass on as its failure.
int Complain(int32_t line, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int Complain(int32_t line, const char* fmt, ...) {
    std::fflush(stdout);
    std::fprintf(stderr, "File %s : Line %d : ", DefName, int(line));
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    return 0;
}

// A decimal number as atoi reads it, from p up to end: blanks and tabs, an
// optional sign, digits up to the first other character. Large values stop
// growing, so they stay out of range instead of wrapping round.
int32_t Number(const char* p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t')) p++;
    int32_t sign = 1;
    if (p < end && (*p == '+' || *p == '-')) sign = *p++ == '-' ? -1 : 1;
    int32_t value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; p++)
        if (value < 1000000) value = value * 10 + (*p - '0');
    return sign * value;
}

char* Copy(const char* text) {
    size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(WnMalloc(uint16_t(n)));
    if (copy) std::memcpy(copy, text, n);
    return copy;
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
    if (!Current) return 1;
    DropTrail(AnswerMark, &Current->AnswerLines);
    if (Current->AnswerLines == 0) return Complain(LineNo, "Answer omitted\n");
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
    DbHeader.TotalWeight += NextWeight;
    IndexBytes = uint16_t(IndexBytes + INDEXENTRY_BYTES);
    entry->Weight = NextWeight;
    entry->QuestionOffset = dos_ftell(TempFile);
    Current = entry;
    QuestionLineNo = LineNo;
    QuestionMark.set = AnswerMark.set = false;
    state = QUESTION;
    return 1;
}

int NewAnswers() {
    if (!Current || Current->AnswerLines > 0) return Complain(LineNo, "Question omitted\n");
    DropTrail(QuestionMark, &Current->QuestionLines);
    AnswerMark.set = false;
    Current->AnswerLines = 0;
    Current->AnswerOffset = dos_ftell(TempFile);
    state = ANSWER;
    return 1;
}

int NewMacro() {
    auto* macro = static_cast<MACRO*>(WnMalloc(sizeof(MACRO)));
    if (!macro) return NoMemory();
    if (!GetLine(DefFile) || StripLead(LineBuf)) {
        WnFree(macro);
        return Complain(LineNo, "Macro name missing\n");
    }
    macro->name = Copy(LineBuf);
    macro->body = macro->name ? ListCreate() : nullptr;
    if (!macro->body || !ListAppend(MacroList, macro)) {
        ListKill(macro->body);
        WnFree(macro->name);
        WnFree(macro);
        return NoMemory();
    }
    MacroStarts[uint8_t(Upper(macro->name[0]))] = true;
    CurMacro = macro;
    state = MACRO_BODY;
    return 1;
}

int SetWeight() {
    if (!GetLine(DefFile)) return Complain(LineNo, "Weight definition missing\n");
    int32_t weight = Number(LineBuf, LineBuf + std::strlen(LineBuf));
    if (weight < 1 || weight > 32767) return Complain(LineNo, "Invalid weight\n");
    NextWeight = int16_t(weight);
    state = OUTSIDE;
    return 1;
}

int SetTitle() {
    if (!GetLine(DefFile) || StripLead(LineBuf)) return Complain(LineNo, "Title missing\n");
    if (std::strlen(LineBuf) > size_t(TITLE_MAX)) {
        Complain(LineNo, "Title too long - truncated\n");
        LineBuf[TITLE_MAX] = 0;
    }
    std::strcpy(DbHeader.Title, LineBuf);
    state = OUTSIDE;
    return 1;
}

int SetTimeLimit() {
    if (!GetLine(DefFile)) return Complain(LineNo, "Time limit definition missing\n");
    int16_t limit = TimeConvert(LineBuf);
    if (limit < 0) return Complain(LineNo, "Invalid time limit\n");
    DbHeader.TimeLimit = limit;
    state = OUTSIDE;
    return 1;
}

int SetModeLock(int16_t mode) {
    if (DbHeader.ModeLock != 0) return Complain(LineNo, "Mode lock already set\n");
    DbHeader.ModeLock = mode;
    state = OUTSIDE;
    return 1;
}

int SetFlag(uint16_t* flag) {
    *flag = 1;
    state = OUTSIDE;
    return 1;
}

int SetScoreFile() {
    if (!GetLine(DefFile) || StripLead(LineBuf)) return Complain(LineNo, "Filename missing\n");
    if (std::strlen(LineBuf) > size_t(SCOREFILE_MAX)) return Complain(LineNo, "Illegal filename\n");
    std::strcpy(DbHeader.ScoreFile, LineBuf);
    state = OUTSIDE;
    return 1;
}

// Writes LineBuf through TempWrite with room for that many more lines;
// the number of lines written (more than room when too many), or -1 after
// the message of what stopped it.
int32_t WriteText(int32_t room, const char* too_long) {
    OutCol = 0;
    LineBudget = room;
    Expansions = 0;
    int n = TempWrite(LineBuf);
    if (n == -1) return Complain(LineNo, too_long, OUTLINE_CHARS) - 1;
    if (n == -2) return Complain(LineNo, "Macros nested more than %d deep\n", MACRO_DEPTH) - 1;
    if (n == -3)
        return Complain(LineNo, "Macros expanded more than %d times\n", int(MACRO_EXPANSIONS)) - 1;
    return n;
}

// An expansion that runs past the question's last line is still written out,
// up to the bound of a 16-bit count, so that a line too long within it is
// reported as such rather than as one line too many.
int QuestionText() {
    SetMark(&QuestionMark, Current->QuestionLines);
    int32_t n = WriteText(ANSWER_LINES - Current->QuestionLines,
                          "Question line exceeds %d characters\n");
    if (n < 0) return 0;
    if (Current->QuestionLines + n > QUESTION_LINES)
        return Complain(QuestionLineNo, "Question exceeds %d lines\n", QUESTION_LINES);
    Current->QuestionLines = int16_t(Current->QuestionLines + n);
    return 1;
}

// The answer count is a 16-bit field; macros could otherwise take it past.
int AnswerText() {
    SetMark(&AnswerMark, Current->AnswerLines);
    FormatAnswer(LineBuf);
    int32_t n = WriteText(ANSWER_LINES - Current->AnswerLines, "Answer line exceeds %d characters\n");
    if (n < 0) return 0;
    if (Current->AnswerLines + n > ANSWER_LINES)
        return Complain(LineNo, "Answer exceeds %d lines\n", ANSWER_LINES);
    Current->AnswerLines = int16_t(Current->AnswerLines + n);
    return 1;
}

int MacroLine() {
    if (!LineBuf[0]) {
        state = OUTSIDE;
        return 1;
    }
    char* copy = Copy(LineBuf);
    if (!copy) return NoMemory();
    if (!ListAppend(CurMacro->body, copy)) {
        WnFree(copy);
        return NoMemory();
    }
    return 1;
}

// A line that is no keyword belongs to the block being read.
int Text() {
    switch (state) {
        case QUESTION: return QuestionText();
        case ANSWER: return AnswerText();
        case MACRO_BODY: return MacroLine();
        default: return 1;   // outside any block: a comment
    }
}

// One branch per keyword; any other line belongs to the block being read.
int ReadDefinition() {
    while (GetLine(DefFile)) {
        int ok;
        bool shaped = KeywordShaped(LineBuf);
        if (!shaped)
            ok = Text();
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
            ok = Text();
        if (!ok) return 0;
    }
    return CloseQuestion();
}

// Appends n characters; false when they do not fit the output line.
bool AppendOut(const char* text, size_t n) {
    if (size_t(OutCol) + n > size_t(OUTLINE_CHARS)) return false;
    std::memcpy(OutBuf + OutCol, text, n);
    OutCol += int(n);
    return true;
}

// Whether a word of text begins with the first letter of a macro name.
bool MayNameMacro(const char* text) {
    if (ListSize(MacroList) == 0) return false;
    bool start = true;
    for (const char* p = text; *p; p++) {
        bool white = IsWhite(*p);
        if (start && !white && MacroStarts[uint8_t(Upper(*p))]) return true;
        start = white;
    }
    return false;
}

}  // namespace

int PassOne() {
    DefFile = dos_fopen(DefName, "r");
    if (!DefFile) {
        Message("Cannot find database definition file %s\n", DefName);
        return 0;
    }
    TempFile = dos_fopen(TempName, "wb");
    if (!TempFile) {
        dos_fclose(DefFile);
        Message("Unable to create temporary file %s\n", TempName);
        return 0;
    }
    std::memset(&DbHeader, 0, sizeof DbHeader);
    IndexBytes = 0;
    NextWeight = 1;
    Current = nullptr;
    CurMacro = nullptr;
    QuestionMark.set = AnswerMark.set = false;
    state = OUTSIDE;
    OutCol = 0;
    Depth = 0;
    std::memset(MacroStarts, 0, sizeof MacroStarts);

    int ok = ReadDefinition();
    TempSize = dos_ftell(TempFile);
    bool written = dos_fflush(TempFile) == 0 && !dos_ferror(TempFile);
    written = dos_fclose(TempFile) == 0 && written;
    dos_fclose(DefFile);
    if (ok && !written) {
        TempFailed = true;
        Message("Cannot write temporary file %s\n", TempName);
        return 0;
    }
    return ok;
}

char* GetLine(DOSFILE* fp) {
    char raw[LINE_READ + 1];
    if (!dos_fgets(raw, LINE_READ + 1, fp)) return nullptr;
    size_t n = std::strlen(raw);
    while (n > 0 && IsWhite(raw[n - 1])) n--;
    if (!std::memchr(raw, '\t', n)) {   // the common case: nothing to expand
        std::memcpy(LineBuf, raw, n);
        LineBuf[n] = 0;
        LineNo++;
        return LineBuf;
    }
    int col = 0;
    for (size_t i = 0; i < n && col < LINE_CHARS; i++) {
        if (raw[i] != '\t') {
            LineBuf[col++] = raw[i];
            continue;
        }
        do LineBuf[col++] = ' ';
        while (col % 8 != 0 && col < LINE_CHARS);
    }
    LineBuf[col] = 0;
    LineNo++;
    return LineBuf;
}

bool IsKeyword(const char* line, const char* keyword) {
    while (IsWhite(*line)) line++;
    if (line[0] != keyword[0] || line[1] != keyword[1]) return false;
    line += 2;
    while (IsWhite(*line)) line++;
    return *line == 0;
}

bool StripLead(char* text) {
    size_t skip = 0;
    while (IsWhite(text[skip])) skip++;
    std::memmove(text, text + skip, std::strlen(text + skip) + 1);
    return text[0] == 0;
}

void FormatAnswer(char* text) {
    char* out = text;
    for (const char* p = text; *p;) {
        while (IsWhite(*p)) p++;
        if (!*p) break;
        if (out != text) *out++ = ' ';
        while (*p && !IsWhite(*p)) *out++ = *p++;
    }
    *out = 0;
}

int16_t TimeConvert(const char* text) {
    if (std::strlen(text) >= 10) return -1;
    const char* p = text;
    if (*p == ':') p++;
    int32_t total = 0;
    while (*p) {
        const char* end = std::strchr(p, ':');
        if (!end) end = p + std::strlen(p);
        int32_t field = Number(p, end);
        if (field < 0 || field > 59) return -1;
        total = total * 60 + field;
        p = *end ? end + 1 : end;
    }
    if (total > 32767) return -1;
    return int16_t(total);
}

MACRO* FindMacro(const char* word) {
    for (LISTNODE* node = MacroList->count ? MacroList->head : nullptr; node; node = node->next) {
        auto* macro = static_cast<MACRO*>(node->item);
        const char* a = macro->name;
        const char* b = word;
        while (*a && Upper(*a) == Upper(*b)) a++, b++;
        if (!*a && !*b) return macro;
    }
    return nullptr;
}

// Appends text to OutBuf word by word. A word that names a macro is replaced
// by the macro's body lines, each ending an output line of its own; text
// after the last expansion becomes one more line, without the blanks at its
// ends. Body lines are walked through the nodes, as a macro may be expanded
// inside its own expansion.
int TempWrite(const char* text) {
    if (!MayNameMacro(text)) {
        size_t n = std::strlen(text);
        if (!AppendOut(text, n)) return -1;
        OutBuf[OutCol++] = '\n';
        dos_fwrite(OutBuf, 1, size_t(OutCol), TempFile);
        OutCol = 0;
        return 1;
    }
    int count = 0;
    bool expanded = false;
    const char* p = text;
    while (*p) {
        const char* start = p;
        if (IsWhite(*p)) {
            while (IsWhite(*p)) p++;
            // Text after an expansion starts its line at its first word.
            if (!(expanded && OutCol == 0) && !AppendOut(start, size_t(p - start))) return -1;
            continue;
        }
        while (*p && !IsWhite(*p)) p++;
        size_t len = size_t(p - start);
        MACRO* macro = nullptr;
        if (MacroStarts[uint8_t(Upper(*start))]) {
            char word[LINE_CHARS + 1];
            if (len > size_t(LINE_CHARS)) len = LINE_CHARS;
            std::memcpy(word, start, len);
            word[len] = 0;
            macro = FindMacro(word);
        }
        if (!macro) {
            if (!AppendOut(start, size_t(p - start))) return -1;
            continue;
        }
        expanded = true;
        if (Depth >= MACRO_DEPTH) return -2;
        // Macros of empty bodies write no lines, so only a count of the
        // expansions themselves stops them from fanning out without end.
        if (++Expansions > MACRO_EXPANSIONS) return -3;
        Depth++;
        LIST* body = macro->body;
        for (LISTNODE* node = body->count ? body->head : nullptr; node; node = node->next) {
            int n = TempWrite(static_cast<const char*>(node->item));
            if (n < 0) {
                Depth--;
                return n;
            }
            count += n;
            if (count > LineBudget) break;
        }
        Depth--;
        if (count > LineBudget) return count;
    }
    if (expanded) {
        while (OutCol > 0 && IsWhite(OutBuf[OutCol - 1])) OutCol--;
        if (OutCol > 0) OutBuf[OutCol++] = '\n', count++;
    } else {
        OutBuf[OutCol++] = '\n';
        count++;
    }
    dos_fwrite(OutBuf, 1, size_t(OutCol), TempFile);
    OutCol = 0;
    return count;
}
