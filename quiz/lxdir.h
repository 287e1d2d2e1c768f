// lxdir: the database directory.
#pragma once
#include <cstdint>

void set_curdir(char* path);   // the current directory in database-directory form
int16_t set_directory();       // the Directory command; 0 when its window cannot open
