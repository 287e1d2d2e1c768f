// The quiz engine: loading a database, showing a question and loading its
// answers, the name prompt, answer entry and judging, and the question order.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pc.h"
#include "platform/pcdefs.h"
#include "quiz/lxprc.h"
#include "quiz/lxstatus.h"

char lxfp_name[65];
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

constexpr int LINE_CHARS = 192;        // characters kept of a question or answer line
constexpr int16_t INNER_COLS = SCREEN_COLS - 2;   // interior width of a full-width window
const char prompt[] = " Your answer? ";
const char* const answer_title = "Incorrect. The correct answer is";

// The answer row holds the prompt, the field and the points ("%3u.%02u
// points ", 14 characters for every 16-bit value): the field is what is left.
constexpr int16_t PROMPT_CHARS = sizeof prompt - 1;
constexpr int16_t POINTS_CHARS = 14;
constexpr int16_t FIELD_CHARS = INNER_COLS - PROMPT_CHARS - POINTS_CHARS;
static_assert(FIELD_CHARS == ANSWER_FIELD_CHARS, "the answer row must leave the answer field its width");

int16_t name_unavailable = 0;          // the last GetStudent could not open its window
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
    const char* lines[] = {"Unable to load database file", lxfp_name, nullptr};
    WnError(lines);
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
    // The question window shows at most QUESTION_LINES lines of a question.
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

// Case-insensitive comparison that folds the ASCII letters only, as strcmpi
// does: accented letters of code page 437 must match exactly.
bool same_answer(const char* a, const char* b) {
    return ascii_casecmp(a, b) == 0;
}

bool is_space(char c) {
    return ascii_isspace(uint8_t(c));
}

}  // namespace

int16_t load_database() {
    reset_quiz();
    lxfp = dos_fopen(lxfp_name, "rb");
    if (!lxfp) return load_failed("the file cannot be opened");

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
    int64_t size = dos_filelength(lxfp);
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
    if (header.ScoreFile[0]) {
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

int16_t ask(int16_t question) {
    KillAnswer();
    if (!lxfp || !Index || !mainwindow || question < 0 || question >= Header.QuestionCount)
        return 0;
    const INDEXENTRY& e = Index[question];
    WnClr(mainwindow);

    char line[LINE_CHARS + 1];
    int16_t shown = e.QuestionLines;
    if (shown > mainwindow->Height - 3) shown = int16_t(mainwindow->Height - 3);
    if (dos_fseek(lxfp, e.QuestionOffset, SEEK_SET) == 0) {
        for (int16_t i = 0; i < shown; i++) {
            if (!GetLine(line, LINE_CHARS, lxfp)) break;
            WnPuts(mainwindow, int16_t(i + 1), 1, line);
        }
    }

    uint16_t points = percent(Header.TotalWeight, e.Weight);
    std::snprintf(PointsText, sizeof PointsText, "%3u.%02u points ", unsigned(points / 100),
                  unsigned(points % 100));

    const char* const no_memory[] = {"Insufficient memory for answer", nullptr};
    AnswerList = ListCreate();
    if (!AnswerList) {
        WnError(no_memory);
        return 0;
    }
    if (dos_fseek(lxfp, e.AnswerOffset, SEEK_SET) != 0) return 1;
    for (int16_t i = 0; i < e.AnswerLines; i++) {
        if (!GetLine(line, LINE_CHARS, lxfp)) break;
        size_t n = std::strlen(line);
        auto* copy = static_cast<char*>(WnMalloc(uint16_t(n + 1)));
        if (copy) std::memcpy(copy, line, n + 1);
        if (!copy || !ListAppend(AnswerList, copy)) {
            WnFree(copy);
            KillAnswer();
            WnError(no_memory);
            return 0;
        }
    }
    return 1;
}

// Bytes past max are read and dropped, so the stream still ends up at the
// start of the next line.
char* GetLine(char* buf, int16_t max, DOSFILE* fp) {
    int stored = 0;
    bool any = false;
    for (;;) {
        int c = dos_getc(fp);
        if (c == DOS_EOF) break;
        any = true;
        c ^= SCRAMBLE_MASK;
        if (c == '\n') break;
        if (stored < max) buf[stored++] = char(c);
    }
    buf[stored] = 0;
    return any ? buf : nullptr;
}

void KillAnswer() {
    if (!AnswerList) return;
    while (void* item = ListPull(AnswerList)) WnFree(item);
    ListKill(AnswerList);
    AnswerList = nullptr;
}

char* strtsp(char* s) {
    size_t n = std::strlen(s);
    while (n > 0 && is_space(s[n - 1])) n--;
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

int16_t GetStudent() {
    constexpr int16_t width = 40;   // wider than the title, so the title fits
    WINDOW* w = WnOpen(0, 14, (INNER_COLS - width) / 2, width, 1, 7, 15);
    name_unavailable = !w;
    if (!w) return K_ESC;
    WnTitle(w, "Please Enter Your Name");
    WnCursor(w, 1);
    int16_t key = WnGetStr(w, 0, 0, StudentName, width, "~~Entering Your Name", nullptr);
    WnClose(w);
    return key;
}

int16_t respond() {
    WINDOW* w = WnOpen(WN_NOBORDER, 18, 1, INNER_COLS, 1, 7, 7);
    if (!w) return 0;
    WnWrap(w, 0);
    WnCursor(w, 1);
    WnPuts(w, 0, 0, prompt);
    WnPuts(w, 0, INNER_COLS - POINTS_CHARS, PointsText);

    int16_t key;
    do {
        Response[0] = 0;
        key = WnGetStr(w, 0, PROMPT_CHARS, Response, FIELD_CHARS, "~~Answering", "/");
    } while (key == K_ENTER && !Response[0]);
    if (key == K_ENTER) fmtresp(Response);
    WnClose(w);
    return key;
}

// Leading blanks go, each inner run of white space becomes one blank, and at
// most 192 characters are kept, the form the compiler gives answer lines.
void fmtresp(char* s) {
    size_t n = std::strlen(s);
    if (n >= 0xFFFF) return;
    auto* copy = static_cast<char*>(WnMalloc(uint16_t(n + 1)));
    if (!copy) return;
    std::memcpy(copy, s, n + 1);
    strtsp(copy);

    int written = 0;
    bool started = false, in_run = false;
    for (const char* p = copy; *p && written < LINE_CHARS; p++) {
        if (is_space(*p)) {
            if (started && !in_run) s[written++] = ' ';
            in_run = true;
        } else {
            s[written++] = *p;
            started = true;
            in_run = false;
        }
    }
    s[written] = 0;
    WnFree(copy);
}

int16_t chkans() {
    if (!AnswerList) return 0;
    for (LISTNODE* node = AnswerList->head; node; node = node->next)
        if (same_answer(static_cast<const char*>(node->item), Response)) return 1;
    return 0;
}

// The box is centred one column right of the middle, as it always was, but
// never wider than the screen's interior columns nor past its right edge.
void ShowAnswer() {
    if (!AnswerList || !AnswerList->head) return;
    const char* answer = static_cast<const char*>(AnswerList->head->item);
    int width = int(std::strlen(answer_title)) + 2;
    int len = int(std::strlen(answer));
    if (len > width) width = len;
    width += 2;
    if (width > INNER_COLS) width = INNER_COLS;
    int col = (SCREEN_COLS - width) / 2;
    if (col > INNER_COLS - width) col = INNER_COLS - width;

    char shown[INNER_COLS + 1];
    std::snprintf(shown, sizeof shown, "%.*s", width, answer);

    int16_t row, column;
    v_rcpos(0, &row, &column);
    const uint8_t* boxset = WnGetBoxset(0);
    WnBoxset(WnGetBoxset(2));
    WINDOW* w = WnOpen(0, 15, int16_t(col), int16_t(width), 3, 15, 15);
    if (w) {
        WnTitle(w, answer_title);
        WnCursor(w, 0);
        WnCputs(w, 0, shown);
        WnCputsa(w, 2, " Press any key to continue ", 0x70);
        WnKeyGet();
        WnClose(w);
    }
    v_locate(0, row, column);
    WnBoxset(boxset);
}

int16_t GetWeight(int16_t question) {
    if (!Index || question < 0 || question >= Header.QuestionCount) return 0;
    return Index[question].Weight;
}

// Runs after respond ended with Enter. A late answer (time ran out) or a
// question whose answers could not be loaded is not judged.
void judge() {
    if (TimeOut || !AnswerList || !Answered) return;
    if (chkans()) {
        SetPut(Correct, SeqNo, 1);
        CurWeight += int32_t(GetWeight(SeqNo));
    } else if (!Header.NoAnswerDisplay) {
        ShowAnswer();
    }
    SetPut(Answered, SeqNo, 1);
    SeqNo++;
}

int16_t GetNextSeqNo() {
    if (!Answered || Header.QuestionCount < 1) return 0;
    if (QuizMode == 1) {
        SeqNo = SetFind(Answered, SeqNo, 0);
        if (SeqNo < 0) SeqNo = SetFind(Answered, 0, 0);
        return SeqNo >= 0;
    }
    int16_t left = int16_t(Header.QuestionCount - SetTrue(Answered));
    if (left <= 0) return 0;
    if (left == 1) {
        SeqNo = SetFind(Answered, 0, 0);
        return 1;
    }
    // The question just answered or skipped is not drawn again at once.
    int16_t previous = int16_t(SeqNo - 1);
    do {
        SeqNo = int16_t((std::rand() & 0x7FFF) % Header.QuestionCount);
    } while (SeqNo == previous || SetGet(Answered, SeqNo));
    return 1;
}

void seed() {
    std::srand(unsigned(bios_ticks() % 65535));
}
