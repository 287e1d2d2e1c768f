// lexcomp: compiles a definition file into a question database.
#include "compiler/lxcdrive.h"
#include "platform/pc.h"

int main(int argc, char** argv) {
    // The console front gives the error box of an exhausted heap a screen
    // and a key without taking over the terminal, and it has a closed pipe
    // and the file size limit make the failing write report an error, which
    // the run turns into its message and exit code 1.
    pc_set_front(pc_console_front());
    return LexcompMain(argc, argv);
}
