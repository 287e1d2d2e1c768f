#include "web/weblog.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <algorithm>

// The line is written in one call, so lines from a busy server never mix.
void WebLog(const char* format, ...) {
    char line[1024];
    time_t now = time(nullptr);
    struct tm tm;
    gmtime_r(&now, &tm);
    size_t n = strftime(line, sizeof line, "%Y-%m-%dT%H:%M:%SZ lexweb: ", &tm);
    va_list ap;
    va_start(ap, format);
    int m = vsnprintf(line + n, sizeof line - n - 1, format, ap);
    va_end(ap);
    if (m < 0) return;
    n = std::min(sizeof line - 2, n + size_t(m));
    line[n++] = '\n';
    (void)!write(2, line, n);
}
