// lsmain: the command line, the passes over the files, the exit status.
#pragma once

int LexscoreMain(int argc, char** argv);   // the whole program; its exit status
