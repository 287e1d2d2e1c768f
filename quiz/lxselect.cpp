// Bringing a database into use: the one named on the command line, or one
// picked from the database files of the database directory.
#include <cstdio>
#include <cstring>

#include "quiz/lxselect.h"
#include "quiz/lxprc.h"
#include "quiz/lxstatus.h"

char SelectedFile[DOS_NAME_MAX + 1];
char lxpath[132];

namespace {

// The picked name with the database directory; 0 after the load error box
// when the two together do not fit lxfp_name.
int16_t name_picked() {
    size_t dir = std::strlen(lxpath), name = std::strlen(SelectedFile);
    if (dir + name > sizeof lxfp_name - 1) {
        char shown[sizeof lxpath + sizeof SelectedFile];
        std::snprintf(shown, sizeof shown, "%s%s", lxpath, SelectedFile);
        const char* lines[] = {"Unable to load database file", shown, nullptr};
        WnError(lines);
        return 0;
    }
    std::memcpy(lxfp_name, lxpath, dir);
    std::memcpy(lxfp_name + dir, SelectedFile, name + 1);
    return 1;
}

}  // namespace

void get_database(int16_t named) {
    if (named) {
        load_database();
        put_status();
        return;
    }
    char pattern[sizeof lxpath + 8];
    std::snprintf(pattern, sizeof pattern, "%s*.LXD", lxpath);
    for (;;) {
        int16_t key = WnDir(SelectedFile, pattern, "Select Database", 4, 10, 20, 15, "~~Selecting a File");
        if (key == K_ESC) return;
        if (key == K_ENTER && name_picked() && load_database()) break;
    }
    put_status();
}
