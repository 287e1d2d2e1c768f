// lexcomp: compiles a definition file into a question database.
#include "compiler/lxc.h"
#include "platform/pc.h"

int main(int argc, char** argv) {
    // The error box of an exhausted heap needs a screen and a key; the
    // console front gives it both without taking over the terminal.
    pc_set_front(pc_console_front());
    return LexcompMain(argc, argv);
}
