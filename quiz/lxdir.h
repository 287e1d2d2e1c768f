// lxdir: the database directory.
#pragma once
#include <cstdint>

#include "quiz/lxprc.h"

void set_curdir(char* path);       // the current directory in database-directory form
int16_t set_directory(Quiz& q);    // the Directory command on lxpath; 0 when its window cannot open
