// The status window: time left, question order, counts and score, and the
// time limit, which is enforced while the program waits for a key.
#include <cstdio>

#include "platform/pc.h"
#include "quiz/lxstatus.h"

namespace {

constexpr int16_t VALUE_ATTR = 15;
constexpr int16_t VALUE_ROW = 1;
constexpr size_t VALUE_BYTES = 16;   // room for any value's text, the longest a time left in hours

// Values end in the column where their heading word ends.
constexpr int16_t TIME_COL = 2, MODE_COL = 12, COUNT_COL = 26, ANSWERED_COL = 36,
                  CORRECT_COL = 45, SCORE_COL = 54;

void put_value(const Quiz& q, int16_t col, const char* text) {
    WnPutsa(q.scorewindow, VALUE_ROW, col, text, VALUE_ATTR);
}

void put_count(const Quiz& q, int16_t col, unsigned n) {
    char text[VALUE_BYTES];
    std::snprintf(text, sizeof text, "%7u", n);
    put_value(q, col, text);
}

}  // namespace

void put_status(Quiz& q) {
    if (!q.heading_drawn) {
        WnPuts(q.scorewindow, 0, 1, "Time Left        Mode  Questions  Answered  Correct   Score");
        WnPutsa(q.scorewindow, 0, 65, " F1 for HELP ", 0x70);
        q.heading_drawn = true;
    }
    put_value(q, MODE_COL, q.QuizMode == MODE_SEQUENTIAL ? "Sequential" : "    Random");
    put_count(q, COUNT_COL, uint16_t(q.Header.QuestionCount));
    put_count(q, ANSWERED_COL, q.Answered ? uint16_t(SetTrue(q.Answered)) : 0u);
    put_count(q, CORRECT_COL, q.Correct ? uint16_t(SetTrue(q.Correct)) : 0u);
    ShowScore(q);
}

void ShowScore(Quiz& q) {
    q.Score = percent(q.Header.TotalWeight, q.CurWeight);
    char text[VALUE_BYTES];
    std::snprintf(text, sizeof text, "%3u.%02u%%", unsigned(q.Score / 100), unsigned(q.Score % 100));
    put_value(q, SCORE_COL, text);
}

// Once the limit has run out it ends every wait with key 0 until the quiz
// has been reported, so that the answer being typed is abandoned and the
// main loop makes the report.
bool check_time(Quiz& q) {
    if (q.Timer && !q.TimeOut) {
        int32_t left = time_diff(q.StopTime, pc_time());
        if (left >= 0) {
            WnKeyMpxWake(WN_WAKE_SECOND);   // wake-up hint: the time shown changes once a second
            char text[VALUE_BYTES];
            std::snprintf(text, sizeof text, "%02u:%02u:%02u", unsigned(left / 3600),
                          unsigned((left / 60) % 60), unsigned(left % 60));
            put_value(q, TIME_COL, text);
            return true;
        }
        q.TimeOut = true;
    }
    WnKeyMpxWake(WN_WAKE_KEY);   // nothing shown changes until a key comes
    if (!q.Timer) {
        put_value(q, TIME_COL, "No Limit");
        return true;
    }
    put_value(q, TIME_COL, "Time Out");
    return q.QuizDone;
}

void start_time_check() {
    WnKeyMpx(CheckTime);
}

// Runs between keyboard polls, where no argument can be passed: the quiz is
// the one attached at start-up.
int16_t CheckTime() {
    Quiz* q = RunningQuiz();
    return q ? check_time(*q) : true;
}
