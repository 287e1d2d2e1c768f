// A small program for the real-terminal test: two windows, one in each box
// set, on the terminal front; a key closes them, another key ends the
// program. With a file name as argument it writes its process id there, so
// the test can end it with a signal instead.
#include <cstdio>
#include <unistd.h>

#include "platform/pc.h"
#include "winlib/wngetc.h"
#include "winlib/wnopen.h"
#include "winlib/wnputs.h"

int main(int argc, char** argv) {
    PcFront* front = pc_terminal_front();
    if (!front) {
        std::fprintf(stderr, "screen_check: no terminal\n");
        return 1;
    }
    pc_set_front(front);
    if (argc > 1) {
        if (FILE* f = std::fopen(argv[1], "w")) {
            std::fprintf(f, "%d\n", int(getpid()));
            std::fclose(f);
        }
    }
    WnBoxset(WnGetBoxset(2));
    WINDOW* outer = WnOpen(0, 2, 4, 34, 5, 0x1E, 0x1F);
    WnTitle(outer, " Double ");
    WnPuts(outer, 1, 2, "Yellow on blue");
    WnBoxset(WnGetBoxset(1));
    WINDOW* inner = WnOpen(0, 10, 30, 30, 4, 0x70, 0x70);
    WnTitle(inner, " Single ");
    WnPuts(inner, 1, 2, "Black on grey");
    WnKeyGet();
    WnClose(inner);
    WnClose(outer);
    WnKeyGet();
    pc_exit(0);
}
