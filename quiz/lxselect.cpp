// Bringing a database into use: the one named on the command line, or one
// picked from the database files of the database directory.
#include <string>

#include "quiz/lxselect.h"
#include "quiz/lxdir.h"
#include "quiz/lxstatus.h"

namespace {

// The picked name with the database directory becomes the database name,
// which has room for the longest of both.
void name_picked(Quiz& q) {
    static_assert(sizeof Quiz::lxpath - 1 + sizeof Quiz::SelectedFile - 1 < DBNAME_BYTES);
    set_database_name(q, (std::string(q.lxpath) + q.SelectedFile).c_str());
}

// A loaded database starts its quiz: the clock has started, and the time
// check runs while the program waits for keys. A database outside the folder
// of --folder (a link leading out of it) is refused as a file that cannot be
// loaded, and leaves no database in use, as a failed load does.
bool load_and_start(Quiz& q) {
    if (!in_folder(q, q.lxfp_name)) {
        reset_quiz(q);
        load_error(q.lxfp_name);
        return false;
    }
    if (!load_database(q)) return false;
    start_time_check();
    return true;
}

}  // namespace

void get_database(Quiz& q, bool named) {
    if (named) {
        load_and_start(q);
        return;
    }
    const std::string pattern = std::string(q.lxpath) + "*.LXD";
    for (;;) {
        int16_t key = WnDir(q.SelectedFile, pattern.c_str(), "Select Database", 4, 10, 20, 15, "~~Selecting a File");
        if (key == K_ESC) return;
        if (key != K_ENTER) continue;
        name_picked(q);
        if (load_and_start(q)) return;
    }
}
