// Pass one: reads the definition file line by line, fills the header and the
// index of questions, collects the macros and writes every question and answer
// line, macros expanded, to the temporary file.
#include "compiler/lxcpass1.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "compiler/lxcmacro.h"
#include "compiler/lxcsource.h"

namespace {

// Keeps a warning for after the pass: a failed pass shows none of them.
void Warn(COMPILE& c, int32_t line, const std::string& text) {
    c.PassOne.warnings.push_back("File " + Shown(c.DefName) + " : Line " + std::to_string(line) + " : Warning: " +
                                 text + "\n");
}

// Whether the line of len bytes has the shape of a keyword line, one
// character and '=' alone; only such lines need the keyword tests. Read
// from its end, most lines are told at their last character.
bool KeywordShaped(const char* line, size_t len) {
    while (len > 0 && IsWhite(line[len - 1])) len--;   // blanks before a NUL byte
    if (len < 2 || line[len - 1] != '=' || IsWhite(line[len - 2])) return false;
    for (size_t i = 0; i + 2 < len; i++)
        if (!IsWhite(line[i])) return false;
    return true;
}

// A keyword written in lower case reads as a comment or an answer, which
// an author hardly means.
void CheckLowerKeyword(COMPILE& c) {
    const char* p = c.LineBuf;
    while (IsWhite(*p)) p++;
    if (std::strchr("qamwntsrcdf", *p))
        Warn(c, c.LineNo, std::string(1, *p) + "= is no keyword: keywords are written in upper case");
}

void SetMark(COMPILE& c, TRIMMARK* mark, int16_t lines) {
    if (c.LineBuf[0]) {
        mark->set = false;
    } else if (!mark->set) {
        *mark = {true, TempTell(c), lines};
    }
}

// Drops the empty lines after the mark: the next line overwrites them.
void DropTrail(COMPILE& c, const TRIMMARK& mark, int16_t* lines) {
    if (!mark.set) return;
    TempSeek(c, mark.position);
    *lines = mark.lines;
}

// Ends the current question at a "Q=" or the end of the file.
bool CloseQuestion(COMPILE& c) {
    PASSONE& P = c.PassOne;
    if (!P.current) return true;
    DropTrail(c, P.answer_mark, &P.current->AnswerLines);
    if (P.current->AnswerLines > 0) return true;
    Complain(c, c.LineNo, "Answer omitted\n");
    return false;
}

bool NewQuestion(COMPILE& c) {
    PASSONE& P = c.PassOne;
    if (!CloseQuestion(c)) return false;
    if (c.QuestionCount >= MAX_QUESTIONS) {
        Complain(c, c.LineNo, "More than %d questions\n", MAX_QUESTIONS);
        return false;
    }
    INDEXENTRY* entry = &c.Questions[c.QuestionCount++];
    *entry = INDEXENTRY{};
    c.DbHeader.TotalWeight += P.next_weight;
    c.IndexBytes = uint16_t(c.IndexBytes + INDEXENTRY_BYTES);
    entry->Weight = P.next_weight;
    entry->QuestionOffset = TempTell(c);
    P.current = entry;
    P.question_line_no = c.LineNo;
    P.question_mark.set = P.answer_mark.set = false;
    P.state = QUESTION;
    return true;
}

bool NewAnswers(COMPILE& c) {
    PASSONE& P = c.PassOne;
    if (!P.current || P.current->AnswerLines > 0) {
        Complain(c, c.LineNo, "Question omitted\n");
        return false;
    }
    DropTrail(c, P.question_mark, &P.current->QuestionLines);
    if (P.current->QuestionLines > QUESTION_LINES_SHOWN)
        Warn(c, P.question_line_no,
             "Question of " + std::to_string(P.current->QuestionLines) + " lines: the quiz shows the first " +
                 std::to_string(QUESTION_LINES_SHOWN));
    P.answer_mark.set = false;
    P.current->AnswerLines = 0;
    P.current->AnswerOffset = TempTell(c);
    P.state = ANSWER;
    return true;
}

// The argument line of a keyword: the next line, with its leading white
// space gone when strip is set; false after the message when there is none.
bool Argument(COMPILE& c, bool strip, const char* missing) {
    if (GetLine(c)) {
        if (strip) c.LineLen = StripLead(c.LineBuf, c.LineLen);
        if (!strip || c.LineLen > 0) return true;
    }
    Complain(c, c.LineNo, "%s", missing);
    return false;
}

bool NewMacro(COMPILE& c) {
    if (!Argument(c, true, "Macro name missing\n")) return false;
    c.PassOne.macro = MacroAdd(c, c.LineBuf, c.LineLen);
    if (!c.PassOne.macro) {
        NoMemory(c);
        return false;
    }
    c.PassOne.state = MACRO_BODY;
    return true;
}

bool SetWeight(COMPILE& c) {
    if (!Argument(c, false, "Weight definition missing\n")) return false;
    int32_t weight = Number(c.LineBuf);
    if (weight < 1 || weight > QUESTION_WEIGHT_MAX) {
        Complain(c, c.LineNo, "Invalid weight\n");
        return false;
    }
    c.PassOne.next_weight = int16_t(weight);
    c.PassOne.state = OUTSIDE;
    return true;
}

bool SetTitle(COMPILE& c) {
    if (!Argument(c, true, "Title missing\n")) return false;
    if (c.LineLen > size_t(TITLE_MAX)) {
        Complain(c, c.LineNo, "Title too long - truncated\n");
        c.PassOne.title_warnings++;
        c.LineBuf[TITLE_MAX] = 0;
        c.LineLen = TITLE_MAX;
    }
    std::strcpy(c.DbHeader.Title, c.LineBuf);
    c.PassOne.state = OUTSIDE;
    return true;
}

bool SetTimeLimit(COMPILE& c) {
    if (!Argument(c, false, "Time limit definition missing\n")) return false;
    int16_t limit = TimeConvert(c.LineBuf);
    if (limit < 0) {
        Complain(c, c.LineNo, "Invalid time limit\n");
        return false;
    }
    c.DbHeader.TimeLimit = limit;
    c.PassOne.state = OUTSIDE;
    return true;
}

bool SetModeLock(COMPILE& c, int16_t mode) {
    if (c.DbHeader.ModeLock != MODE_FREE) {
        Complain(c, c.LineNo, "Mode lock already set\n");
        return false;
    }
    c.DbHeader.ModeLock = mode;
    c.PassOne.state = OUTSIDE;
    return true;
}

bool SetFlag(COMPILE& c, uint16_t* flag) {
    *flag = 1;
    c.PassOne.state = OUTSIDE;
    return true;
}

bool SetScoreFile(COMPILE& c) {
    if (!Argument(c, true, "Filename missing\n")) return false;
    if (c.LineLen > size_t(SCOREFILE_MAX)) {
        Complain(c, c.LineNo, "Illegal filename\n");
        return false;
    }
    std::strcpy(c.DbHeader.ScoreFile, c.LineBuf);
    c.PassOne.state = OUTSIDE;
    return true;
}

// Writes LineBuf through TempWrite with room for that many more lines; true
// with the number of lines written in *lines (more than room when too
// many), false after the message of what stopped it.
bool WriteText(COMPILE& c, int32_t room, const char* too_long, int32_t* lines) {
    ExpandStart(c, room, c.PassOne.state == ANSWER);
    switch (TempWrite(c, c.LineBuf, c.LineLen, lines)) {
        case TW_DONE: return true;
        case TW_TOO_LONG: Complain(c, c.LineNo, too_long, OUTLINE_CHARS); break;
        case TW_TOO_DEEP: Complain(c, c.LineNo, "Macros nested more than %d deep\n", MACRO_DEPTH); break;
        case TW_TOO_MANY:
            Complain(c, c.LineNo, "Macros expanded more than %d times\n", int(MACRO_EXPANSIONS));
            break;
        case TW_SELF:
            Complain(c, c.LineNo, "Macro %s uses itself\n", Shown(c.Expansion.Line.self->name).c_str());
            break;
        case TW_TOO_BIG:
            Complain(c, c.LineNo, "Macros expand beyond %d MB of text\n", int(TEXT_BUDGET >> 20));
            break;
    }
    return false;
}

// An expansion that runs past the question's last line is still written out,
// up to the bound of a 16-bit count, so that a line too long within it is
// reported as such rather than as one line too many.
bool QuestionText(COMPILE& c) {
    INDEXENTRY* q = c.PassOne.current;
    SetMark(c, &c.PassOne.question_mark, q->QuestionLines);
    int32_t n;
    if (!WriteText(c, INT16_MAX - q->QuestionLines, "Question line exceeds %d characters\n", &n)) return false;
    if (q->QuestionLines + n > QUESTION_LINES) {
        Complain(c, c.PassOne.question_line_no, "Question exceeds %d lines\n", QUESTION_LINES);
        return false;
    }
    q->QuestionLines = int16_t(q->QuestionLines + n);
    return true;
}

// The answer count is a 16-bit field; macros could otherwise take it past.
bool AnswerText(COMPILE& c) {
    INDEXENTRY* q = c.PassOne.current;
    SetMark(c, &c.PassOne.answer_mark, q->AnswerLines);
    c.LineLen = FormatAnswer(c.LineBuf);
    int32_t n;
    if (!WriteText(c, INT16_MAX - q->AnswerLines, "Answer line exceeds %d characters\n", &n)) return false;
    if (q->AnswerLines + n > INT16_MAX) {
        Complain(c, c.LineNo, "Answer exceeds %d lines\n", INT16_MAX);
        return false;
    }
    q->AnswerLines = int16_t(q->AnswerLines + n);
    const EXPANDED& out = c.Expansion.Line;
    if (out.longest > ANSWER_FIELD_CHARS)
        Warn(c, c.LineNo,
             "Answer of " + std::to_string(out.longest) + " characters: the answer field takes " +
                 std::to_string(ANSWER_FIELD_CHARS));
    if (out.slash) Warn(c, c.LineNo, "Answer holds '/', the menu key, which the answer field cannot take");
    return true;
}

bool MacroLine(COMPILE& c) {
    if (!c.LineBuf[0]) {
        c.PassOne.state = OUTSIDE;
        return true;
    }
    if (MacroAddLine(c, c.PassOne.macro, c.LineBuf, c.LineLen)) return true;
    NoMemory(c);
    return false;
}

// A line that is no keyword belongs to the block being read.
bool Text(COMPILE& c, bool shaped) {
    PassOneState state = c.PassOne.state;
    if (shaped && (state == OUTSIDE || state == ANSWER)) CheckLowerKeyword(c);
    switch (state) {
        case QUESTION: return QuestionText(c);
        case ANSWER: return AnswerText(c);
        case MACRO_BODY: return MacroLine(c);
        default: return true;   // outside any block: a comment
    }
}

// One branch per keyword; any other line belongs to the block being read.
bool ReadDefinition(COMPILE& c) {
    while (char* line = GetLine(c)) {
        bool ok;
        bool shaped = KeywordShaped(line, c.LineLen);
        if (!shaped)
            ok = Text(c, false);
        else if (IsKeyword(line, "Q="))
            ok = NewQuestion(c);
        else if (IsKeyword(line, "A="))
            ok = NewAnswers(c);
        else if (IsKeyword(line, "M="))
            ok = NewMacro(c);
        else if (IsKeyword(line, "W="))
            ok = SetWeight(c);
        else if (IsKeyword(line, "N="))
            ok = SetTitle(c);
        else if (IsKeyword(line, "T="))
            ok = SetTimeLimit(c);
        else if (IsKeyword(line, "S="))
            ok = SetModeLock(c, MODE_SEQUENTIAL);
        else if (IsKeyword(line, "R="))
            ok = SetModeLock(c, MODE_RANDOM);
        else if (IsKeyword(line, "C="))
            ok = SetFlag(c, &c.DbHeader.NoClear);
        else if (IsKeyword(line, "D="))
            ok = SetFlag(c, &c.DbHeader.NoAnswerDisplay);
        else if (IsKeyword(line, "F="))
            ok = SetScoreFile(c);
        else
            ok = Text(c, true);
        if (!ok) return false;
    }
    if (!CloseQuestion(c)) return false;
    if (c.QuestionCount == 0) Warn(c, c.LineNo, "No questions: the quiz cannot load the database");
    return true;
}

// Reads the definition file whole. Only a regular file is taken, so a FIFO
// or a device cannot keep the run waiting.
bool ReadSource(COMPILE& c) {
    DOSFILE* def = dos_fopen(c.DefName, "rf");
    if (!def) {
        Message("Cannot find database definition file %s\n", Shown(c.DefName).c_str());
        return false;
    }
    bool ok = SourceLoad(c, def);
    dos_fclose(def);
    return ok;
}

// Takes the lock on the temporary file's name, which every compile to the
// same database shares, so that runs writing one database take turns.
bool LockTemp(COMPILE& c) {
    c.TempFile = dos_lockfile(c.TempName);
    if (c.TempFile) return true;
    Message("Unable to create temporary file %s\n", Shown(c.TempName).c_str());
    return false;
}

}  // namespace

bool PassOne(COMPILE& c) {
    // A run that stops here gives its text back with its record.
    if (!ReadSource(c) || !LockTemp(c)) return false;
    bool ok = ReadDefinition(c);
    c.TempSize = TempTell(c);
    bool written = TempFlush(c) && dos_fflush(c.TempFile) == 0 && !dos_ferror(c.TempFile);
    SourceFree(c);
    if (ok && !written) {
        Message("Cannot write temporary file %s\n", Shown(c.TempName).c_str());
        return false;
    }
    return ok;
}

void PassOneClose(COMPILE& c) {
    if (!c.TempFile) return;
    if (dos_samefile(c.TempFile, c.TempName)) dos_remove(c.TempName);
    dos_fclose(c.TempFile);
    c.TempFile = nullptr;
}

void ShowWarnings(const COMPILE& c) {
    std::fflush(stdout);
    for (const std::string& w : c.PassOne.warnings) std::fputs(w.c_str(), stderr);
}

int WarningCount(const COMPILE& c) {
    return int(c.PassOne.warnings.size()) + c.PassOne.title_warnings;
}
