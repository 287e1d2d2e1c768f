// lexscore: reads score files and prints what a teacher wants to know.
#include "scores/lsmain.h"

int main(int argc, char** argv) {
    return LexscoreMain(argc, argv);
}
