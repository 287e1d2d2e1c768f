// Bringing a database into use: the one named on the command line, or one
// picked from the database files of the database directory.
#include <cstdio>
#include <string>

#include "quiz/lxselect.h"
#include "quiz/lxdir.h"
#include "quiz/lxstatus.h"

namespace {

bool load_refused(const char* name) {
    load_error(name);
    return false;
}

// The picked name with the database directory becomes the database name;
// false after the load error box when the two together do not fit it.
bool name_picked(Quiz& q) {
    char path[sizeof q.lxpath + sizeof q.SelectedFile];
    std::snprintf(path, sizeof path, "%s%s", q.lxpath, q.SelectedFile);
    if (set_database_name(q, path)) return true;
    return load_refused(path);
}

// A loaded database starts its quiz: the clock has started, and the time
// check runs while the program waits for keys. A database outside the folder
// of --folder (a link leading out of it) is refused as a file that cannot be
// loaded, and leaves no database in use, as a failed load does.
bool load_and_start(Quiz& q) {
    if (!in_folder(q, q.lxfp_name)) {
        reset_quiz(q);
        return load_refused(q.lxfp_name);
    }
    if (!load_database(q)) return false;
    start_time_check();
    return true;
}

}  // namespace

void get_database(Quiz& q, int16_t named) {
    if (named) {
        load_and_start(q);
        return;
    }
    const std::string pattern = std::string(q.lxpath) + "*.LXD";
    for (;;) {
        int16_t key = WnDir(q.SelectedFile, pattern.c_str(), "Select Database", 4, 10, 20, 15, "~~Selecting a File");
        if (key == K_ESC) return;
        if (key == K_ENTER && name_picked(q) && load_and_start(q)) return;
    }
}
