// The host's clock, for the fronts that run on real time.
#pragma once
#include <cstdint>

uint32_t host_day_millis();   // milliseconds since local midnight
int32_t host_ms_to_next_second();  // until host_time next changes, 1..1000
int32_t host_time();          // calendar time in seconds
void host_sleep_ms(int ms);   // sleeps, resuming after signals; ms <= 0 returns at once
