// Bringing a database into use: the one named on the command line, or one
// picked from the database files of the database directory.
#include <cstdio>
#include <cstring>

#include "quiz/lxselect.h"
#include "quiz/lxprc.h"

char SelectedFile[DOS_NAME_MAX + 1];
char lxpath[132];

namespace {

// The picked name with the database directory becomes the database name;
// 0 after the load error box when the two together do not fit it.
int16_t name_picked() {
    char path[sizeof lxpath + sizeof SelectedFile];
    std::snprintf(path, sizeof path, "%s%s", lxpath, SelectedFile);
    if (set_database_name(path)) return 1;
    const char* lines[] = {"Unable to load database file", path, nullptr};
    WnError(lines);
    return 0;
}

}  // namespace

void get_database(int16_t named) {
    if (named) {
        load_database();
        return;
    }
    char pattern[sizeof lxpath + 8];
    std::snprintf(pattern, sizeof pattern, "%s*.LXD", lxpath);
    for (;;) {
        int16_t key = WnDir(SelectedFile, pattern, "Select Database", 4, 10, 20, 15, "~~Selecting a File");
        if (key == K_ESC) return;
        if (key == K_ENTER && name_picked() && load_database()) return;
    }
}
