// lxdir: the database directory.
#pragma once
#include <cstdint>

void set_curdir(char* path);   // the current directory in database-directory form
// The one folder databases may come from (lexor --folder), or null for
// none; 0 when dir is no folder, or too long to be the database directory.
int16_t set_folder(const char* dir);
// The database directory at start: the current directory, or the folder when
// the current directory lies outside it.
void set_startdir(char* path);
// name lies in the folder (always, without one); else 0, the DOS error set.
int16_t in_folder(const char* name);
int16_t set_directory();       // the Directory command; 0 when its window cannot open
