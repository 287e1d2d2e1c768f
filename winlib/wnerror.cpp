// Stand-in error box until the screen library lands: the lines go to
// standard error.
#include "winlib/wnerror.h"

#include <cstdio>

void WnError(const char* const* lines) {
    for (; *lines; lines++) std::fprintf(stderr, "%s\n", *lines);
}
