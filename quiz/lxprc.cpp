// The quiz state; loading a database, showing a question and loading its
// answers, and the name prompt.
#include <cstdio>
#include <cstring>

#include "platform/pc.h"
#include "platform/pcdefs.h"
#include "quiz/lxprc.h"
#include "quiz/lxstatus.h"

char lxfp_name[DBNAME_BYTES];
DOSFILE* lxfp = nullptr;
uint16_t HeaderSize;
DBHEADER Header;
INDEXENTRY* Index = nullptr;
int16_t IndexSize;
SET* Answered = nullptr;
SET* Correct = nullptr;
int32_t StartTime;
int32_t StopTime;
int16_t Timer;
int16_t TimeOut;
int32_t ElapsedTime;
int16_t QuizMode = 1;
int16_t QuizDone;
char StudentName[41];
LIST* AnswerList = nullptr;
char PointsText[20];
WINDOW* mainwindow = nullptr;
char Response[198];
int32_t CurWeight;
int16_t SeqNo;

namespace {

int16_t name_unavailable = 0;          // the last GetStudent could not open its window
int16_t name_fixed = 0;                // the name was given at start: no prompt changes it
int64_t loaded_length = -1;            // the database's length and stamp when it was loaded
int64_t loaded_stamp = -1;

// One line of the database into buf (max characters kept, the rest read
// and dropped): false when the file ended before any byte of it. ended
// tells whether its line feed came.
bool scan_line(char* buf, int16_t max, DOSFILE* fp, bool* ended) {
    int stored = 0;
    bool any = false;
    *ended = false;
    for (;;) {
        int c = dos_getc(fp);
        if (c == DOS_EOF) break;
        any = true;
        c ^= SCRAMBLE_MASK;
        if (c == '\n') {
            *ended = true;
            break;
        }
        if (stored < max) buf[stored++] = char(c);
    }
    buf[stored] = 0;
    return any;
}

// A whole line, ended by its line feed, read without error.
bool read_line(char* buf, int16_t max, DOSFILE* fp) {
    bool ended;
    return scan_line(buf, max, fp, &ended) && ended && !dos_ferror(fp);
}

// The database as it was loaded: the same length and the same stamp. One
// written over in place (copied onto, cut short) is not; one replaced by a
// rename is, since the quiz keeps the file it opened.
bool unchanged() {
    return dos_filelength(lxfp) == loaded_length && dos_fstamp(lxfp) == loaded_stamp;
}

const char* refusal = nullptr;         // why the last load_database failed

// Gives up the database in use: the file, the index, both sets. The header
// goes back to zeros, so that no setting of a database outlives it.
void release_database() {
    if (lxfp) dos_fclose(lxfp);
    lxfp = nullptr;
    WnFree(Index);
    Index = nullptr;
    SetKill(Answered);
    SetKill(Correct);
    Answered = Correct = nullptr;
    std::memset(&Header, 0, sizeof Header);
    HeaderSize = 0;
    IndexSize = 0;
}

// Refuses the database with the load error box, noting why. Nothing of it
// is kept: the program goes on without a database.
int16_t load_failed(const char* why) {
    reset_quiz();
    refusal = why;
    load_error(lxfp_name);
    return 0;
}

// Refuses the database without the load error box: the allocator has shown
// its own.
int16_t load_no_memory(const char* why) {
    reset_quiz();
    refusal = why;
    return 0;
}

// An index entry is usable when its text lies inside the file: both offsets
// within the text area, and at least one byte per answer line left. Null,
// or why the entry is refused.
const char* entry_fault(const INDEXENTRY& e, int64_t text_start, int64_t size) {
    // The compiler writes at most QUESTION_LINES lines a question.
    if (e.QuestionLines < 0 || e.QuestionLines > QUESTION_LINES) return "question line count out of range";
    // Question text is read from the text area, which follows the index.
    if (e.QuestionOffset < text_start || e.QuestionOffset > size) return "question text outside the file";
    if (e.AnswerOffset < text_start || e.AnswerOffset > size) return "answer text outside the file";
    // Every question has an answer, and each answer line takes at least its
    // line feed.
    if (e.AnswerLines < 1 || e.AnswerLines > size - e.AnswerOffset) return "answer line count out of range";
    return nullptr;
}

// The index is decoded into in-memory records, which are wider than the
// 14 bytes stored, so a full index of 4670 questions takes more than a
// 16-bit allocation can give.
INDEXENTRY* index_alloc(int16_t count) {
    return static_cast<INDEXENTRY*>(WnCalloc(size_t(count), sizeof(INDEXENTRY)));
}

}  // namespace

void load_error(const char* name) {
    const char* lines[] = {"Unable to load database file", name, nullptr};
    WnError(lines);
}

int16_t load_database() {
    reset_quiz();
    lxfp = dos_fopen_file(lxfp_name, "rb");
    if (!lxfp) return load_failed("the file cannot be opened");
    loaded_length = dos_filelength(lxfp);
    loaded_stamp = dos_fstamp(lxfp);

    uint8_t word[2];
    uint8_t image[DBHEADER_BYTES];
    // The header-size word and the whole header come first.
    if (dos_fread(word, 1, sizeof word, lxfp) != sizeof word) return load_failed("no header-size word");
    if (dos_fread(image, 1, sizeof image, lxfp) != sizeof image) return load_failed("header cut short");
    HeaderSize = le_get16(word);
    DBHEADER header;
    dbformat::DecodeHeader(image, header);
    int16_t count = header.QuestionCount;
    // A quiz needs a question, and the format has room for MAX_QUESTIONS.
    if (count < 1 || count > MAX_QUESTIONS) return load_failed("question count out of range");
    // The word counts the header and the index: one that disagrees is not a
    // database the compiler wrote.
    if (HeaderSize != DBHEADER_BYTES + INDEXENTRY_BYTES * count)
        return load_failed("header size disagrees with the question count");
    int64_t size = loaded_length;
    int64_t text_start = 2 + int64_t(HeaderSize);
    // The whole index must be in the file.
    if (size < text_start) return load_failed("index cut short");

    // 14 x 4670 passes 32767: the byte count is kept as its 16-bit pattern.
    IndexSize = int16_t(uint16_t(INDEXENTRY_BYTES * count));
    Index = index_alloc(count);
    if (!Index) return load_no_memory("no memory for the index");
    Answered = SetCreate(count);
    Correct = Answered ? SetCreate(count) : nullptr;
    if (!Correct) return load_no_memory("no memory for the question sets");
    for (int16_t i = 0; i < count; i++) {
        uint8_t entry[INDEXENTRY_BYTES];
        // The length was checked, but the read itself can still fail.
        if (dos_fread(entry, 1, sizeof entry, lxfp) != sizeof entry) return load_failed("index unreadable");
        dbformat::DecodeEntry(entry, Index[i]);
        if (const char* why = entry_fault(Index[i], text_start, size)) return load_failed(why);
    }

    if (mainwindow) WnTitle(mainwindow, header.Title[0] ? header.Title : "Question");
    if (header.ModeLock) QuizMode = header.ModeLock;

    // A score report needs a name; without a window to ask for it the
    // database cannot be used. Header is set once the name is given: until
    // then there is no quiz to report.
    if (header.ScoreFile[0] && !name_fixed) {
        StudentName[0] = 0;
        while (!StudentName[0]) {
            GetStudent();
            if (name_unavailable) {
                if (mainwindow) WnTitle(mainwindow, "No Database");
                return load_no_memory("no window for the student's name");
            }
        }
    }

    // The clock starts once the name is given.
    Header = header;
    new_attempt();
    return 1;
}

void quiz_defaults() {
    reset_quiz();
    QuizMode = 1;
    StudentName[0] = 0;
    name_fixed = 0;
    lxfp_name[0] = 0;
}

void fix_student(const char* name) {
    std::snprintf(StudentName, sizeof StudentName, "%s", name);
    name_fixed = 1;
}

int16_t set_database_name(const char* name) {
    size_t n = std::strlen(name);
    if (n > sizeof lxfp_name - 1) return 0;
    std::memcpy(lxfp_name, name, n + 1);
    return 1;
}

const char* LoadRefusal() {
    return refusal;
}

void new_attempt() {
    if (Answered) SetFill(Answered, 0);
    if (Correct) SetFill(Correct, 0);
    SeqNo = 0;
    CurWeight = 0;
    QuizDone = 0;
    ElapsedTime = 0;
    TimeOut = 0;
    Timer = 0;
    if (!lxfp) return;
    StartTime = pc_time();
    StopTime = time_add(StartTime, Header.TimeLimit);
    Timer = Header.TimeLimit != 0;
    if (mainwindow) WnTitle(mainwindow, Header.Title[0] ? Header.Title : "Question");
    WnKeyMpx(CheckTime);
}

void reset_quiz() {
    release_database();
    refusal = nullptr;
    new_attempt();
}

void mark_reported() {
    QuizDone = 1;
}

// Before a database is loaded the header is all zeros: no lock.
int16_t choose_mode(int16_t mode) {
    if (Header.ModeLock) return 0;
    QuizMode = mode;
    return 1;
}

int16_t ask(int16_t question) {
    KillAnswer();
    if (!lxfp || !Index || !mainwindow || question < 0 || question >= Header.QuestionCount)
        return ASK_FAILED;
    if (!unchanged()) return ASK_DAMAGED;
    const INDEXENTRY& e = Index[question];
    WnClr(mainwindow);

    // Every line the index promises must be there whole, ended by its line
    // feed: anything less is a database damaged since it was loaded.
    char line[LINE_CHARS + 1];
    int16_t shown = e.QuestionLines;
    if (shown > mainwindow->Height - 3) shown = int16_t(mainwindow->Height - 3);
    if (dos_fseek(lxfp, e.QuestionOffset, SEEK_SET) != 0) return ASK_DAMAGED;
    for (int16_t i = 0; i < shown; i++) {
        if (!read_line(line, LINE_CHARS, lxfp)) return ASK_DAMAGED;
        WnPuts(mainwindow, int16_t(i + 1), 1, line);
    }

    uint16_t points = percent(Header.TotalWeight, e.Weight);
    std::snprintf(PointsText, sizeof PointsText, "%3u.%02u points ", unsigned(points / 100),
                  unsigned(points % 100));

    const char* const no_memory[] = {"Insufficient memory for answer", nullptr};
    AnswerList = ListCreate();
    if (!AnswerList) {
        WnError(no_memory);
        return ASK_FAILED;
    }
    if (dos_fseek(lxfp, e.AnswerOffset, SEEK_SET) != 0) {
        KillAnswer();
        return ASK_DAMAGED;
    }
    for (int16_t i = 0; i < e.AnswerLines; i++) {
        if (!read_line(line, LINE_CHARS, lxfp)) {
            KillAnswer();
            return ASK_DAMAGED;
        }
        size_t n = std::strlen(line);
        auto* copy = static_cast<char*>(WnMalloc(uint16_t(n + 1)));
        if (copy) std::memcpy(copy, line, n + 1);
        if (!copy || !ListAppend(AnswerList, copy)) {
            WnFree(copy);
            KillAnswer();
            WnError(no_memory);
            return ASK_FAILED;
        }
    }
    return ASK_SHOWN;
}

// Bytes past max are read and dropped, so the stream still ends up at the
// start of the next line.
char* GetLine(char* buf, int16_t max, DOSFILE* fp) {
    bool ended;
    return scan_line(buf, max, fp, &ended) ? buf : nullptr;
}

void KillAnswer() {
    if (!AnswerList) return;
    while (void* item = ListPull(AnswerList)) WnFree(item);
    ListKill(AnswerList);
    AnswerList = nullptr;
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
    if (r >= 0 && r % 10 >= 5) r += 10;
    r /= 10;
    if (r < 0) r = -r;
    return uint16_t(r);
}

// A name given at start is refused silently, as a locked mode is.
int16_t GetStudent() {
    constexpr int16_t width = 40;   // wider than the title, so the title fits
    if (name_fixed) return K_ESC;
    WINDOW* w = WnOpen(0, 14, (SCREEN_COLS - 2 - width) / 2, width, 1, 7, 15);
    name_unavailable = !w;
    if (!w) return K_ESC;
    WnTitle(w, "Please Enter Your Name");
    WnCursor(w, 1);
    int16_t key = WnGetStr(w, 0, 0, StudentName, width, "~~Entering Your Name", nullptr);
    WnClose(w);
    return key;
}
