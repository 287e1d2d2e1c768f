// Answer entry, the normal form of a typed answer, judging and the
// correct-answer box.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/pcdefs.h"
#include "quiz/lxanswer.h"

namespace {

constexpr int16_t INNER_COLS = SCREEN_COLS - 2;   // interior width of a full-width window
const char prompt[] = " Your answer? ";
const char* const answer_title = "Incorrect. The correct answer is";

// The answer row holds the prompt, the field and the points ("%3u.%02u
// points ", 14 characters for every 16-bit value): the field is what is left.
constexpr int16_t PROMPT_CHARS = sizeof prompt - 1;
constexpr int16_t POINTS_CHARS = 14;
constexpr int16_t FIELD_CHARS = INNER_COLS - PROMPT_CHARS - POINTS_CHARS;
static_assert(FIELD_CHARS == ANSWER_FIELD_CHARS, "the answer row must leave the answer field its width");

// Capitals and small letters count alike, for A to Z and for the accented
// letters code page 437 has in both forms (É é, Ü ü, ...); the accents
// themselves count: é is not e.
bool same_answer(const char* a, const char* b) {
    return cp437_casecmp(a, b) == 0;
}

bool is_space(char c) {
    return ascii_isspace(uint8_t(c));
}

}  // namespace

int16_t respond(Quiz& q) {
    WINDOW* w = WnOpen(WN_NOBORDER, 18, 1, INNER_COLS, 1, 7, 7);
    if (!w) return 0;
    WnPuts(w, 0, 0, prompt);
    WnPuts(w, 0, INNER_COLS - POINTS_CHARS, q.PointsText);

    int16_t key;
    do {
        q.Response[0] = 0;
        key = WnGetStr(w, 0, PROMPT_CHARS, q.Response, FIELD_CHARS, "~~Answering", "/");
    } while (key == K_ENTER && !q.Response[0]);
    if (key == K_ENTER) fmtresp(q.Response);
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

int16_t chkans(const Quiz& q) {
    if (!q.AnswerList) return 0;
    for (LISTNODE* node = q.AnswerList->head; node; node = node->next)
        if (same_answer(static_cast<const char*>(node->item), q.Response)) return 1;
    return 0;
}

// The box is centred one column right of the middle, as it always was, but
// never wider than the screen's interior columns nor past its right edge.
void ShowAnswer(const Quiz& q) {
    if (!q.AnswerList || !q.AnswerList->head) return;
    const char* answer = static_cast<const char*>(q.AnswerList->head->item);
    int len = int(std::strlen(answer));
    int width = std::max(int(std::strlen(answer_title)) + 2, len) + 2;
    width = std::min(width, int(INNER_COLS));
    int col = std::min((SCREEN_COLS - width) / 2, INNER_COLS - width);
    const std::string shown(answer, size_t(std::min(len, width)));

    int16_t row, column;
    v_rcpos(0, &row, &column);
    const uint8_t* boxset = WnGetBoxset(0);
    WnBoxset(WnBoxDouble);
    WINDOW* w = WnOpen(0, 15, int16_t(col), int16_t(width), 3, 15, 15);
    if (w) {
        WnTitle(w, answer_title);   // opened without a cursor
        WnCputs(w, 0, shown.c_str());
        WnCputsa(w, 2, " Press any key to continue ", 0x70);
        WnKeyGet();
        WnClose(w);
    }
    v_locate(0, row, column);
    WnBoxset(boxset);
}

int16_t GetWeight(const Quiz& q, int16_t question) {
    if (!q.Index || question < 0 || question >= q.Header.QuestionCount) return 0;
    return q.Index[question].Weight;
}

// Runs after respond ended with Enter. A late answer (time ran out) or a
// question whose answers could not be loaded is not judged.
void judge(Quiz& q) {
    if (q.TimeOut || !q.AnswerList || !q.Answered) return;
    // Marked answered before the correct-answer box waits for its key, so
    // that a report made during that wait (the program told to end) counts
    // the answer.
    SetPut(q.Answered, q.SeqNo, 1);
    if (chkans(q)) {
        SetPut(q.Correct, q.SeqNo, 1);
        q.CurWeight += int32_t(GetWeight(q, q.SeqNo));
    } else if (!q.Header.NoAnswerDisplay) {
        ShowAnswer(q);
    }
    q.SeqNo++;
}
