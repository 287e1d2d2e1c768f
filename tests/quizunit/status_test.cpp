// The time field of the status window while the program waits for a key.
#include <ostream>
#include <string>
#include <vector>

#include "quiz/lexor.h"
#include "unit_fixture.h"

namespace {

// The moments the background routine ran at.
std::vector<uint32_t> runs;
int16_t Recording() {
    runs.push_back(pc_script_millis());
    return CheckTime();
}

size_t WakeUps() {
    size_t n = 0;
    for (size_t i = 0; i < runs.size(); i++) n += i == 0 || runs[i] != runs[i - 1];
    return n;
}

struct WaitCase {
    const char* what;
    bool timer, timeout;
    int32_t limit;          // seconds left when the wait starts
    int16_t key;            // what the wait gives: the key that comes after 5 s, or 0
    const char* shown;      // the time field then (the key comes before the fifth second is shown)
    size_t min_wakes, max_wakes;
};
void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.what;
}

class TimeField : public UnitTest, public ::testing::WithParamInterface<WaitCase> {};

// The clock wakes once a second while a limit runs and only for keys when
// nothing it shows can change; once the limit runs out, the wait ends with
// key 0 on the second after the last one shown.
TEST_P(TimeField, WakesOnlyWhenItsTextCanChange) {
    const WaitCase& c = GetParam();
    pc_start_script(Script{}.Wait(5000).Key('z'));
    q.scorewindow = WnOpen(0, 21, 0, SCREEN_COLS - 2, 2, 7, 7);
    ASSERT_NE(q.scorewindow, nullptr);
    q.Timer = c.timer;
    q.TimeOut = c.timeout;
    q.QuizDone = c.timeout;   // a quiz timed out before the wait has been reported
    q.StopTime = time_add(pc_time(), c.limit);
    QuizAttach(&q);
    runs.clear();
    const uint32_t start = pc_script_millis();
    WnKeyMpx(Recording);
    EXPECT_EQ(WnKeyGet(), c.key);
    WnKeyMpx(nullptr);
    QuizAttach(nullptr);
    EXPECT_EQ(pc_snapshot().At(23, 3, 8), c.shown);
    EXPECT_GE(WakeUps(), c.min_wakes);
    EXPECT_LE(WakeUps(), c.max_wakes);
    if (c.key == 0) {
        EXPECT_TRUE(q.TimeOut);
        EXPECT_EQ(runs.back() - start, 3000u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Waits, TimeField,
    ::testing::Values(WaitCase{"no limit", false, false, 0, 'z', "No Limit", 1, 1},
                      WaitCase{"limit running", true, false, 60, 'z', "00:00:56", 5, 6},
                      WaitCase{"timed out and reported", true, true, 0, 'z', "Time Out", 1, 1},
                      WaitCase{"limit running out", true, false, 2, 0, "Time Out", 3, 4}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

}  // namespace
