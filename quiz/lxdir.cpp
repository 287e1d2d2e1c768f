// The database directory: set to the current directory at start, changed by
// the Directory command once the typed directory is known to exist.
#include <cstring>

#include "platform/dos.h"
#include "platform/pcdefs.h"
#include "quiz/lxdir.h"
#include "quiz/lxerr.h"
#include "winlib/winlib.h"

namespace {

constexpr int16_t FIELD = 64;     // characters the Directory field can edit
constexpr size_t DIR_BYTES = FIELD + 2;   // a field's directory, the backslash DirAddSlash may add, the terminator
constexpr int HOST_PATH = 4096;   // room for any current directory of the host

bool is_slash(char c) {
    return c == '\\' || c == '/';
}

// The length of path without its trailing white space.
size_t trimmed(const char* path) {
    size_t n = std::strlen(path);
    while (n > 0 && ascii_isspace(uint8_t(path[n - 1]))) n--;
    return n;
}

// Copies src into dst of size bytes, cut to fit.
void copy_text(char* dst, size_t size, const char* src) {
    size_t n = std::strlen(src);
    if (n >= size) n = size - 1;
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

// Ends path with one backslash, dropping trailing white space; an empty
// path becomes the root. path needs room for one more character.
char* DirAddSlash(char* path) {
    size_t n = trimmed(path);
    if (n == 0 || !is_slash(path[n - 1])) path[n++] = '\\';
    path[n] = 0;
    return path;
}

// Removes the trailing backslash, except where it names a root (\ or C:\).
char* DirCutSlash(char* path) {
    size_t n = trimmed(path);
    if (n > 1 && is_slash(path[n - 1]) && path[n - 2] != ':') path[n - 1] = 0;
    return path;
}

// Whether dir names an existing directory: change into it and straight
// back, so the program's directory stays as it was. The directory to return
// to is kept as the host spells it. Only drive C exists: dos_chdir refuses
// a path on any other as an invalid drive.
bool DirTest(Quiz& q, const char* dir) {
    err_clear(q);
    // A longer path is never cut to one that names another directory.
    char copy[DIR_BYTES];
    if (std::strlen(dir) > FIELD) return false;
    copy_text(copy, sizeof copy, dir);
    DirAddSlash(copy);

    char saved[HOST_PATH];
    if (!dos_getcwd(saved, sizeof saved)) return false;
    bool found = dos_chdir(DirCutSlash(copy)) == 0;
    if (found) dos_chdir(saved);
    return found;
}

}  // namespace

// A current directory too long for the Directory field is kept in its
// relative form, so the database directory stays where the program runs.
// Its letters stay as the host spells them: two folders may differ in case
// only. path needs room for 64 characters and the terminator.
void set_curdir(char* path) {
    char cwd[FIELD];
    if (dos_getcwd(cwd, sizeof cwd)) {
        copy_text(path, FIELD, cwd);
        DirAddSlash(path);
    } else {
        std::strcpy(path, ".\\");
    }
}

int16_t set_folder(char* folder, const char* dir) {
    folder[0] = 0;
    if (!dir) return 1;
    if (!dir[0] || std::strlen(dir) + 2 > LXPATH_BYTES || !dos_inside(dir, dir)) return 0;
    copy_text(folder, LXPATH_BYTES, dir);
    DirAddSlash(folder);
    return 1;
}

void set_startdir(Quiz& q) {
    set_curdir(q.lxpath);
    if (!in_folder(q, q.lxpath)) copy_text(q.lxpath, sizeof q.lxpath, q.folder);
}

int16_t in_folder(const Quiz& q, const char* name) {
    return !q.folder[0] || dos_inside(name, q.folder);
}

int16_t set_directory(Quiz& q) {
    WINDOW* w = WnOpen(0, 10, 2, FIELD, 1, 7, 15);
    if (!w) return 0;
    WnTitle(w, "Enter Database File Directory");

    // The field shows and takes the folder as the host spells it
    // (/home/ada/Class_7b); the database directory keeps its DOS form.
    char entry[FIELD + 1];
    char host[HOST_PATH];
    copy_text(entry, sizeof entry, dos_hostpath(q.lxpath, host, sizeof host) ? host : q.lxpath);
    DirCutSlash(entry);
    for (;;) {
        int16_t key = WnGetStr(w, 0, 0, entry, FIELD, "~~Entering a Directory Path", nullptr);
        if (key == K_ESC) break;
        if (key != K_ENTER) continue;
        char dir[DIR_BYTES];
        copy_text(dir, sizeof dir, entry);
        DirCutSlash(dir);
        // Under --folder a directory outside it is refused as one that
        // cannot be reached: "Access denied".
        if (DirTest(q, dir) && in_folder(q, dir)) {
            DirAddSlash(dir);
            for (char* p = dir; *p; p++)
                if (*p == '/') *p = '\\';
            if (dir[1] == ':') dir[0] = char(ascii_toupper(uint8_t(dir[0])));   // dir holds a backslash at least
            copy_text(q.lxpath, sizeof q.lxpath, dir);
            break;
        }
        WnExtError(q);
    }
    WnClose(w);
    return 1;
}
