// Bringing a database into use: the one named on the command line, or one
// picked from the database files of the database directory.
#include <cstdio>
#include <cstring>

#include "quiz/lxselect.h"
#include "quiz/lxdir.h"
#include "quiz/lxprc.h"

char SelectedFile[DOS_NAME_MAX + 1];
char lxpath[132];

namespace {

int16_t load_refused(const char* name) {
    load_error(name);
    return 0;
}

// The picked name with the database directory becomes the database name;
// 0 after the load error box when the two together do not fit it.
int16_t name_picked() {
    char path[sizeof lxpath + sizeof SelectedFile];
    std::snprintf(path, sizeof path, "%s%s", lxpath, SelectedFile);
    if (set_database_name(path)) return 1;
    return load_refused(path);
}

// A database outside the folder of --folder (a link leading out of it) is
// refused as a file that cannot be loaded, and leaves no database in use, as
// a failed load does.
int16_t load_confined() {
    if (in_folder(lxfp_name)) return load_database();
    reset_quiz();
    return load_refused(lxfp_name);
}

}  // namespace

void get_database(int16_t named) {
    if (named) {
        load_confined();
        return;
    }
    char pattern[sizeof lxpath + 8];
    std::snprintf(pattern, sizeof pattern, "%s*.LXD", lxpath);
    for (;;) {
        int16_t key = WnDir(SelectedFile, pattern, "Select Database", 4, 10, 20, 15, "~~Selecting a File");
        if (key == K_ESC) return;
        if (key == K_ENTER && name_picked() && load_confined()) return;
    }
}
