// lexcomp: compiles a definition file into a question database.
#include <csignal>

#include "compiler/lxcdrive.h"
#include "platform/pc.h"

int main(int argc, char** argv) {
    // A closed pipe and a file size limit make the failing write report an
    // error, which the run turns into its message and exit code 1.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    // The error box of an exhausted heap needs a screen and a key; the
    // console front gives it both without taking over the terminal.
    pc_set_front(pc_console_front());
    return LexcompMain(argc, argv);
}
