// The run's messages. Standard output is flushed before each, so that the
// report and the errors keep their order on one console.
#include "compiler/lxcrun.h"

#include <cstdarg>
#include <cstdio>

#include "platform/cp437.h"

void Message(const char* fmt, ...) {
    std::fflush(stdout);
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
}

void Complain(const COMPILE& c, int32_t line, const char* fmt, ...) {
    std::fflush(stdout);
    std::fprintf(stderr, "File %s : Line %d : ", Shown(c.DefName).c_str(), int(line));
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
}

void NoMemory(const COMPILE& c) {
    Complain(c, c.LineNo, "Insufficient memory\n");
}

std::string Shown(const char* text) {
    return cp437_to_utf8(text, true);
}
