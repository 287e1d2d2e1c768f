// The host's clock for the real-time fronts: the local time of day in
// milliseconds, the time to the next second, and sleeps.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "platform/hostclock.h"

namespace {

// Milliseconds since midnight of a moment in a zone east of UTC by offset seconds.
uint64_t DayMillis(const timespec& t, long offset) {
    return uint64_t((t.tv_sec + offset) % 86'400) * 1000 + uint64_t(t.tv_nsec / 1'000'000);
}

TEST(HostClock, DayMillisIsTheLocalTimeOfDay) {
    const struct {
        const char* tz;
        long east;   // seconds
    } zones[] = {{"UTC", 0}, {"UTC-2", 7'200}, {"UTC+5:30", 86'400 - 19'800}};
    for (const auto& z : zones) {
        SCOPED_TRACE(z.tz);
        setenv("TZ", z.tz, 1);
        tzset();
        timespec before, after;
        uint32_t ms;
        do {   // a try that spans midnight says nothing
            clock_gettime(CLOCK_REALTIME, &before);
            ms = host_day_millis();
            clock_gettime(CLOCK_REALTIME, &after);
        } while (DayMillis(after, z.east) < DayMillis(before, z.east));
        EXPECT_GE(ms, DayMillis(before, z.east));
        EXPECT_LE(ms, DayMillis(after, z.east));
    }
}

TEST(HostClock, MillisToTheNextSecond) {
    timespec before, after;
    int32_t ms;
    do {   // both readings in one second
        clock_gettime(CLOCK_REALTIME, &before);
        ms = host_ms_to_next_second();
        clock_gettime(CLOCK_REALTIME, &after);
    } while (after.tv_sec != before.tv_sec);
    EXPECT_LE(ms, 1000 - after.tv_nsec / 1'000'000);
    EXPECT_GE(ms, 1000 - before.tv_nsec / 1'000'000);
    EXPECT_GE(ms, 1);
    EXPECT_EQ(host_time(), int32_t(std::time(nullptr)));
}

// A sleep takes at least the time asked and not half as long again.
TEST(HostClock, SleepsAtLeastAsLongAsAskedAndNotAtAllForNothing) {
    using std::chrono::milliseconds;
    using std::chrono::steady_clock;
    for (int ms : {1, 500, 1'000}) {
        auto start = steady_clock::now();
        host_sleep_ms(ms);
        auto slept = steady_clock::now() - start;
        EXPECT_GE(slept, milliseconds(ms)) << ms;
        EXPECT_LT(slept, milliseconds(ms + ms / 2 + 50)) << ms;
    }
    auto start = steady_clock::now();
    host_sleep_ms(0);
    host_sleep_ms(-5);
    EXPECT_LT(steady_clock::now() - start, milliseconds(50));
}

}  // namespace
