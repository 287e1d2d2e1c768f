// lexcomp's driver: the command line, the derived file names and the run,
// with a record of its state (COMPILE) for each run.
#pragma once

constexpr unsigned LEXCOMP_VERSION = 31;   // shown as V3.1

int LexcompMain(int argc, char** argv);          // the whole run; the exit code
char* SetExt(char* name, const char* ext);       // name with its extension replaced
