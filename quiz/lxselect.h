// lxselect: database selection.
#pragma once
#include <cstdint>

#include "platform/dos.h"

extern char SelectedFile[DOS_NAME_MAX + 1];   // the picked file's whole name
extern char lxpath[132];       // database directory, DOS form, trailing backslash

void get_database(int16_t named);   // load lxfp_name (named) or one picked, and start its quiz
