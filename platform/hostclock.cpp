// The host's clock, for the fronts that run on real time.
#include "platform/hostclock.h"

#include <ctime>

uint32_t host_day_millis() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local;
    time_t secs = ts.tv_sec;
    if (!localtime_r(&secs, &local)) return 0;
    // Built from wall-clock fields, so a daylight-saving change makes it jump; 01:02:03.5 gives
    // 3723 * 1000 + 500 = 3723500.
    uint32_t s = uint32_t(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    return s * 1000 + uint32_t(ts.tv_nsec / 1'000'000);
}

int32_t host_ms_to_next_second() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    // On an exact second tv_nsec is 0, giving 1000 rather than 0.
    return int32_t(1000 - ts.tv_nsec / 1'000'000);
}

int32_t host_time() {
    return int32_t(std::time(nullptr));
}

void host_sleep_ms(int ms) {
    if (ms <= 0) return;
    timespec ts{ms / 1000, long(ms % 1000) * 1'000'000};
    // A signal leaves the unslept time in ts, so the next pass waits only for that.
    while (nanosleep(&ts, &ts) != 0) {
    }
}
