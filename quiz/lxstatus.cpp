// The status window: time left, question order, counts and score, and the
// time limit, which is enforced while the program waits for a key.
#include <cstdio>

#include "platform/pc.h"
#include "quiz/lxstatus.h"
#include "quiz/lxprc.h"

WINDOW* scorewindow = nullptr;
uint16_t Score = 0;

namespace {

uint8_t heading_drawn = 0;

constexpr int16_t VALUE_ATTR = 15;
constexpr int16_t VALUE_ROW = 1;

// Values end in the column where their heading word ends.
constexpr int16_t TIME_COL = 2, MODE_COL = 12, COUNT_COL = 26, ANSWERED_COL = 36,
                  CORRECT_COL = 45, SCORE_COL = 54;

void put_value(int16_t col, const char* text) {
    WnPutsa(scorewindow, VALUE_ROW, col, text, VALUE_ATTR);
}

void put_count(int16_t col, unsigned n) {
    char text[16];
    std::snprintf(text, sizeof text, "%7u", n);
    put_value(col, text);
}

}  // namespace

void put_status() {
    if (!heading_drawn) {
        WnPuts(scorewindow, 0, 1, "Time Left        Mode  Questions  Answered  Correct   Score");
        WnPutsa(scorewindow, 0, 65, " F1 for HELP ", 0x70);
        heading_drawn = 1;
    }
    put_value(MODE_COL, QuizMode == 1 ? "Sequential" : "    Random");
    put_count(COUNT_COL, uint16_t(Header.QuestionCount));
    put_count(ANSWERED_COL, Answered ? uint16_t(SetTrue(Answered)) : 0u);
    put_count(CORRECT_COL, Correct ? uint16_t(SetTrue(Correct)) : 0u);
    ShowScore();
}

void ShowScore() {
    Score = percent(Header.TotalWeight, CurWeight);
    char text[16];
    std::snprintf(text, sizeof text, "%3u.%02u%%", unsigned(Score / 100), unsigned(Score % 100));
    put_value(SCORE_COL, text);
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

// Runs between keyboard polls. Once the limit has run out it ends every wait
// with key 0 until the quiz has been reported, so that the answer being typed
// is abandoned and the main loop makes the report.
int16_t CheckTime() {
    int32_t left = 0;
    if (Timer && !TimeOut) {
        left = time_diff(StopTime, pc_time());
        if (left < 0) {
            left = 0;
            TimeOut = 1;
        }
    }
    WnKeyMpxWake(Timer && !TimeOut ? WN_WAKE_SECOND : WN_WAKE_KEY);   // wake-up hint: the time shown changes once a second
    if (!Timer) {
        put_value(TIME_COL, "No Limit");
        return 1;
    }
    if (TimeOut) {
        put_value(TIME_COL, "Time Out");
        return QuizDone;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", unsigned(left / 3600),
                  unsigned((left / 60) % 60), unsigned(left % 60));
    put_value(TIME_COL, text);
    return 1;
}
