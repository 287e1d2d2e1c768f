// lexweb's log: one line per event on standard error, the time first, in a
// form journald and a plain log file both take.
#pragma once

void WebLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
