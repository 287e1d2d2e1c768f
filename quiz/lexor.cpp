// lexor: the quiz program on the terminal.
#include <cstdio>
#include <cstdlib>

#include "platform/pc.h"
#include "quiz/lxmain.h"

// A failed start leaves its message for after the terminal has been given
// back; registered before the front, this runs after the front's own restore.
static void print_message() {
    if (const char* message = LexorMessage()) std::fputs(message, stderr);
}

int main(int argc, char** argv) {
    int status = LexorOptions(argc, argv, stdout, stderr);
    if (status >= 0) return status;
    std::atexit(print_message);
    PcFront* front = pc_terminal_front();
    if (!front) {
        std::fputs("lexor: needs a terminal to run on\n", stderr);
        return 1;
    }
    pc_set_front(front);
    return LexorMain(argc, argv);
}
