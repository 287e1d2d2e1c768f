// The quiz state; loading a database, showing a question and loading its
// answers, the name prompt, percentages and sums of calendar times.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formats/dbread.h"
#include "platform/pc.h"
#include "platform/pcdefs.h"
#include "quiz/lxprc.h"

namespace {

Quiz* running = nullptr;   // the quiz the callbacks work on

// A whole line, ended by its line feed, read without error.
bool read_line(char* buf, int16_t max, DOSFILE* fp) {
    bool ended;
    return dbformat::GetLine(fp, buf, max, &ended) >= 0 && ended && !dos_ferror(fp);
}

// The database as it was loaded: the same length and the same stamp. One
// written over in place (copied onto, cut short) is not; one replaced by a
// rename is, since the quiz keeps the file it opened.
bool unchanged(const Quiz& q) {
    return dos_filelength(q.lxfp) == q.loaded_length && dos_fstamp(q.lxfp) == q.loaded_stamp;
}

// Gives up the database in use: the file, the index, both sets. The header
// goes back to zeros, so that no setting of a database outlives it.
void release_database(Quiz& q) {
    if (q.lxfp) dos_fclose(q.lxfp);
    q.lxfp = nullptr;
    WnFree(q.Index);
    q.Index = nullptr;
    SetKill(q.Answered);
    SetKill(q.Correct);
    q.Answered = q.Correct = nullptr;
    std::memset(&q.Header, 0, sizeof q.Header);
}

// Refuses the database with the load error box, noting why. Nothing of it
// is kept: the program goes on without a database.
int16_t load_failed(Quiz& q, const char* why) {
    reset_quiz(q);
    q.refusal = why;
    load_error(q.lxfp_name);
    return 0;
}

// Refuses the database without the load error box: the allocator has shown
// its own.
int16_t load_no_memory(Quiz& q, const char* why) {
    reset_quiz(q);
    q.refusal = why;
    return 0;
}

// The index is decoded into in-memory records, which are wider than the
// 14 bytes stored, so a full index of 4670 questions takes more than a
// 16-bit allocation can give.
INDEXENTRY* index_alloc(int16_t count) {
    return static_cast<INDEXENTRY*>(WnCalloc(size_t(count), sizeof(INDEXENTRY)));
}

}  // namespace

void QuizAttach(Quiz* quiz) {
    running = quiz;
}

Quiz* RunningQuiz() {
    return running;
}

void load_error(const char* name) {
    const char* lines[] = {"Unable to load database file", name, nullptr};
    WnError(lines);
}

int16_t load_database(Quiz& q) {
    reset_quiz(q);
    DBFILE db;
    if (DbFault fault = dbformat::OpenDatabase(q.lxfp_name, db); fault != DbFault::NONE)
        return load_failed(q, dbformat::FaultText(fault));
    q.lxfp = db.fp;
    q.loaded_length = db.Size;
    q.loaded_stamp = dos_fstamp(db.fp);
    DBHEADER header = db.Header;
    int16_t count = header.QuestionCount;
    // A quiz needs a question.
    if (count == 0) return load_failed(q, dbformat::FaultText(DbFault::QUESTION_COUNT));

    q.Index = index_alloc(count);
    if (!q.Index) return load_no_memory(q, "no memory for the index");
    q.Answered = SetCreate(count);
    q.Correct = q.Answered ? SetCreate(count) : nullptr;
    if (!q.Correct) return load_no_memory(q, "no memory for the question sets");
    if (DbFault fault = dbformat::ReadIndex(db, q.Index); fault != DbFault::NONE)
        return load_failed(q, dbformat::FaultText(fault));

    if (q.mainwindow) WnTitle(q.mainwindow, header.Title[0] ? header.Title : "Question");
    if (header.ModeLock != MODE_FREE) q.QuizMode = header.ModeLock;

    // A score report needs a name; without a window to ask for it the
    // database cannot be used. Header is set once the name is given: until
    // then there is no quiz to report.
    if (header.ScoreFile[0] && !q.name_fixed) {
        q.StudentName[0] = 0;
        while (!q.StudentName[0]) {
            GetStudent(q);
            if (q.name_unavailable) {
                if (q.mainwindow) WnTitle(q.mainwindow, "No Database");
                return load_no_memory(q, "no window for the student's name");
            }
        }
    }

    // The clock starts once the name is given.
    q.Header = header;
    new_attempt(q);
    return 1;
}

void fix_student(Quiz& q, const char* name) {
    std::snprintf(q.StudentName, sizeof q.StudentName, "%s", name);
    q.name_fixed = true;
}

void set_database_name(Quiz& q, const char* name) {
    std::snprintf(q.lxfp_name, sizeof q.lxfp_name, "%s", name);
}

const char* file_part(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; p++)
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    return name;
}

const char* LoadRefusal(const Quiz& q) {
    return q.refusal;
}

void new_attempt(Quiz& q) {
    if (q.Answered) SetFill(q.Answered, 0);
    if (q.Correct) SetFill(q.Correct, 0);
    q.SeqNo = 0;
    q.CurWeight = 0;
    q.QuizDone = false;
    q.TimeOut = false;
    q.Timer = false;
    if (!q.lxfp) return;
    q.StartTime = pc_time();
    q.StopTime = time_add(q.StartTime, q.Header.TimeLimit);
    q.Timer = q.Header.TimeLimit != 0;
    if (q.mainwindow) WnTitle(q.mainwindow, q.Header.Title[0] ? q.Header.Title : "Question");
}

void reset_quiz(Quiz& q) {
    release_database(q);
    q.refusal = nullptr;
    new_attempt(q);
}

void mark_reported(Quiz& q) {
    q.QuizDone = true;
}

// Before a database is loaded the header is all zeros: no lock.
int16_t choose_mode(Quiz& q, int16_t mode) {
    if (q.Header.ModeLock != MODE_FREE) return 0;
    q.QuizMode = mode;
    return 1;
}

int16_t ask(Quiz& q, int16_t question) {
    KillAnswer(q);
    if (!q.lxfp || !q.Index || !q.mainwindow || question < 0 || question >= q.Header.QuestionCount)
        return ASK_FAILED;
    if (!unchanged(q)) return ASK_DAMAGED;
    const INDEXENTRY& e = q.Index[question];
    WnClr(q.mainwindow);

    // Every line the index promises must be there whole, ended by its line
    // feed: anything less is a database damaged since it was loaded.
    char line[LINE_CHARS + 1];
    const int16_t shown = std::min(e.QuestionLines, int16_t(q.mainwindow->Height - 3));
    if (dos_fseek(q.lxfp, e.QuestionOffset, SEEK_SET) != 0) return ASK_DAMAGED;
    for (int16_t i = 0; i < shown; i++) {
        if (!read_line(line, LINE_CHARS, q.lxfp)) return ASK_DAMAGED;
        WnPuts(q.mainwindow, int16_t(i + 1), 1, line);
    }

    uint16_t points = percent(q.Header.TotalWeight, e.Weight);
    std::snprintf(q.PointsText, sizeof q.PointsText, "%3u.%02u points ", unsigned(points / 100),
                  unsigned(points % 100));

    if (dos_fseek(q.lxfp, e.AnswerOffset, SEEK_SET) != 0) return ASK_DAMAGED;
    const char* const no_memory[] = {"Insufficient memory for answer", nullptr};
    q.AnswerList = ListCreate();
    if (!q.AnswerList) {
        WnError(no_memory);
        return ASK_FAILED;
    }
    for (int16_t i = 0; i < e.AnswerLines; i++) {
        if (!read_line(line, LINE_CHARS, q.lxfp)) {
            KillAnswer(q);
            return ASK_DAMAGED;
        }
        size_t n = std::strlen(line);
        auto* copy = static_cast<char*>(WnMalloc(uint16_t(n + 1)));
        if (copy) std::memcpy(copy, line, n + 1);
        if (!copy || !ListAppend(q.AnswerList, copy)) {
            WnFree(copy);
            KillAnswer(q);
            WnError(no_memory);
            return ASK_FAILED;
        }
    }
    return ASK_SHOWN;
}

// Bytes past max are read and dropped, so the stream still ends up at the
// start of the next line.
char* GetLine(char* buf, int16_t max, DOSFILE* fp) {
    return dbformat::GetLine(fp, buf, max) < 0 ? nullptr : buf;
}

void KillAnswer(Quiz& q) {
    if (!q.AnswerList) return;
    while (void* item = ListPull(q.AnswerList)) WnFree(item);
    ListKill(q.AnswerList);
    q.AnswerList = nullptr;
}

char* strtsp(char* s) {
    size_t n = std::strlen(s);
    while (n > 0 && ascii_isspace(uint8_t(s[n - 1]))) n--;
    s[n] = 0;
    return s;
}

// The part is scaled as far as 32 bits allow and the total divided down to
// match, so large weights lose precision, never magnitude. The quotient is
// taken in 64 bits: a negative part or a total of -1 cannot overflow it.
uint16_t percent(int32_t total, int32_t part) {
    int32_t m = 100000, d = 1;
    while (m > 1 && part >= 2147483647 / m) {
        m /= 10;
        d *= 10;
    }
    int64_t scaled = int64_t(part) * m;
    total /= d;
    int64_t r = total ? scaled / total : 0;
    if (r % 10 >= 5) r += 10;   // rounds up positives only: a negative r has no positive remainder
    return uint16_t(std::abs(r / 10));
}

// A name given at start is refused silently, as a locked mode is.
int16_t GetStudent(Quiz& q) {
    constexpr int16_t width = int16_t(STUDENT_NAME_CHARS);   // wider than the title, so the title fits
    if (q.name_fixed) return K_ESC;
    WINDOW* w = WnOpen(0, 14, (SCREEN_COLS - 2 - width) / 2, width, 1, 7, 15);
    q.name_unavailable = !w;
    if (!w) return K_ESC;
    WnTitle(w, "Please Enter Your Name");
    int16_t key = WnGetStr(w, 0, 0, q.StudentName, width, "~~Entering Your Name", nullptr);
    WnClose(w);
    return key;
}

// The calendar clock is 32 bits wide and wraps (in January 2038): times are
// added and compared modulo 2^32, so a quiz that spans the wrap keeps its
// time limit and elapsed time, and no sum can overflow.
int32_t time_add(int32_t t, int32_t seconds) {
    return int32_t(uint32_t(t) + uint32_t(seconds));
}

int32_t time_diff(int32_t later, int32_t earlier) {
    return int32_t(uint32_t(later) - uint32_t(earlier));
}
