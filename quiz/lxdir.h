// lxdir: the database directory.
#pragma once
#include <cstdint>

#include "quiz/lxprc.h"

void set_curdir(char* path);       // the current directory in database-directory form
// The one folder databases may come from (lexor --folder) into folder
// (LXPATH_BYTES), or "" for a null dir; 0 when dir is no folder, or too long
// to be the database directory.
int16_t set_folder(char* folder, const char* dir);
// The database directory at start: the current directory, or the folder when
// the current directory lies outside it.
void set_startdir(Quiz& q);
// name lies in the quiz's folder (always, without one); else 0, the DOS error set.
int16_t in_folder(const Quiz& q, const char* name);
int16_t set_directory(Quiz& q);    // the Directory command on lxpath; 0 when its window cannot open
