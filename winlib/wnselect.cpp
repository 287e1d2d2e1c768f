// The selection list: the strings of a LIST in a window with a highlight bar
// that scrolls; and the file picker, which offers the sorted names of the
// files that match a pattern.
#include "winlib/wnselect.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "winlib/wngetc.h"
#include "winlib/wnhelp.h"
#include "winlib/wnmalloc.h"
#include "winlib/wnopen.h"
#include "winlib/wnputs.h"

namespace {

const char* ItemText(LIST* list, int16_t i) {
    return static_cast<const char*>(ListIndex(list, i));
}

// One row: a blank, the text cut at the right edge, blanks to the edge.
void DrawRow(WINDOW* w, int16_t r, const char* text, int16_t attrib) {
    // The list's window is four columns wide at least.
    int16_t width = std::min<int16_t>(w->Width, SCREEN_COLS);
    std::string row(size_t(width), ' ');
    size_t n = std::min(std::strlen(text), size_t(width - 1));
    std::copy_n(text, n, row.data() + 1);
    WnPutsa(w, r, 0, row.c_str(), attrib);
}

void DrawRows(WINDOW* w, LIST* list, int16_t top, int16_t height) {
    const char* s = ItemText(list, top);
    for (int16_t r = 0; r < height && s; r++) {
        DrawRow(w, r, s, 7);
        s = static_cast<const char*>(ListStep(list));
    }
}

// --- The file picker's items -------------------------------------------------

const char EmptyText[] = "[ empty ]";
constexpr char CutMark = '~';        // where a name too wide for its column was cut
constexpr int16_t TitleFrame = 6;    // the borders and margins beside the title
constexpr size_t PathRoom = 4096;    // any folder of the host

// An item of the picker is one block: the name as shown, then the whole name.
const char* FullName(const void* item) {
    const char* shown = static_cast<const char*>(item);
    return shown + std::strlen(shown) + 1;
}

// The order of the DOS run time's stricmp over the whole names, which folds
// to lower case, so that "A_B" sorts before "AAB". The difference of two
// bytes it returns fits 16 bits.
int16_t ByName(const void* a, const void* b) {
    return int16_t(ascii_casecmp(FullName(a), FullName(b)));
}

// Adds an item in sorted place; false when memory ran out.
bool AddName(LIST* list, const char* shown, const char* full) {
    size_t a = std::strlen(shown) + 1, b = std::strlen(full) + 1;
    char* item = static_cast<char*>(WnMalloc(uint16_t(a + b)));
    if (!item) return false;
    std::memcpy(item, shown, a);
    std::memcpy(item + a, full, b);
    if (!ListSortInsert(list, item, ByName)) {
        WnFree(item);
        return false;
    }
    return true;
}

// The name as it fits a column of at least 2: cut, with the mark before its
// extension (CAPITALS_OF_EUR~.LXD), so the kind of file still shows.
std::string Shorten(const char* name, size_t column) {
    size_t n = std::strlen(name);
    if (n <= column) return name;
    const char* dot = std::strrchr(name, '.');
    size_t ext = dot && dot != name ? std::strlen(dot) : 0;
    if (ext + 2 > column) ext = 0;
    return std::string(name, column - 1 - ext) + CutMark + (name + n - ext);
}

// The title with the folder that pattern lists, as the host spells it, a
// screen row at most. When the window would not fit the screen, the
// folder's start is left out: "Select Database: ...ada/Class_7b"; the title
// alone when even that is too wide.
std::string FolderTitle(const char* title, const char* pattern, int16_t col) {
    std::string out = std::string(title).substr(0, SCREEN_COLS);
    int room = SCREEN_COLS - col - TitleFrame;
    int head = int(out.size()) + 2;
    if (head + 4 > room) return out;

    const char* cut = std::strrchr(pattern, '\\');
    if (const char* slash = std::strrchr(pattern, '/'); slash && (!cut || slash > cut)) cut = slash;
    if (!cut && pattern[0] && pattern[1] == ':') cut = pattern + 1;
    char dir[PathRoom] = ".";
    if (cut && std::snprintf(dir, sizeof dir, "%.*s", int(cut - pattern) + 1, pattern) >= int(sizeof dir))
        return out;
    char folder[PathRoom];
    if (!dos_fullpath(dir, folder, sizeof folder)) return out;
    int n = int(std::strlen(folder));
    if (head + n <= room) return out + ": " + folder;
    return out + ": ..." + (folder + n - (room - head - 3));
}

// The selection list's window and keys; on Enter the chosen item's index
// goes to *chosen.
int16_t Choose(int16_t* chosen, LIST* list, const char* title, int16_t row, int16_t col,
               int16_t width, int16_t height, const char* topic) {
    int16_t count = ListSize(list);
    height = std::min(height, count);
    if (height < 1) return K_ESC;
    width = int16_t(std::max<int>(width, int(std::strlen(title)) + 2) + 2);

    const uint8_t* saved = WnGetBoxset(0);
    WnBoxset(WnBoxDouble);
    WINDOW* w = WnOpen(0, row, col, width, height, 7, 15);
    if (!w) {
        WnBoxset(saved);
        return K_ESC;
    }
    WnTitle(w, title);

    int16_t maxtop = int16_t(count - height);
    int16_t top = 0, cur = 0;
    bool changed = true;
    int16_t key;
    for (;;) {
        if (changed) DrawRows(w, list, top, height);
        changed = false;
        DrawRow(w, cur, ItemText(list, int16_t(top + cur)), 0x70);
        key = WnKeyHelp(topic);
        int16_t oldtop = top, oldcur = cur;

        if (key == K_ENTER || key == K_ESC) break;
        switch (key) {
        case K_UP:
            if (cur > 0) cur--;
            else if (top > 0) top--;
            break;
        case K_DOWN:
            if (cur < height - 1) cur++;
            else if (top < maxtop) top++;
            break;
        case K_HOME:
            top = 0, cur = 0;
            break;
        case K_END:
            top = maxtop, cur = int16_t(height - 1);
            break;
        case K_PGUP:
            if (top >= height) top = int16_t(top - height);
            else top = 0, cur = 0;
            break;
        case K_PGDN:
            if (top + height < maxtop) top = int16_t(top + height);
            else top = maxtop, cur = int16_t(height - 1);
            break;
        default:
            // 0, a wait the background routine ended, is no key: it finds
            // no empty item. Keys with a scan code match no item's first byte.
            if (key > 0) {
                int16_t i = int16_t(top + cur + 1);
                const char* s = ItemText(list, i);
                while (s && ascii_toupper(uint8_t(s[0])) != ascii_toupper(key)) {
                    s = static_cast<const char*>(ListStep(list));
                    i++;
                }
                // The search starts below the bar, so only a find below the
                // view moves it, as far as the list allows.
                if (s) {
                    if (i >= top + height) top = std::min(i, maxtop);
                    cur = int16_t(i - top);
                }
            }
        }
        DrawRow(w, oldcur, ItemText(list, int16_t(oldtop + oldcur)), 7);
        changed = top != oldtop;
    }
    *chosen = int16_t(top + cur);
    WnBoxset(saved);
    WnClose(w);
    return key;
}

}  // namespace

int16_t WnSelect(char* result, LIST* list, const char* title, int16_t row, int16_t col,
                 int16_t width, int16_t height, const char* topic) {
    int16_t chosen = 0;
    int16_t key = Choose(&chosen, list, title, row, col, width, height, topic);
    if (key == K_ENTER) std::strcpy(result, ItemText(list, chosen));
    return key;
}

int16_t WnDir(char* result, const char* pattern, const char* title, int16_t row, int16_t col,
              int16_t width, int16_t height, const char* topic) {
    LIST* list = ListCreate();
    if (!list) return K_ESC;

    std::string heading = FolderTitle(title, pattern, col);
    // Names wider than the column the window gives them are shown cut; the
    // window fits the screen whatever the width asked for.
    size_t column = size_t(std::max<int>(width, int(heading.size()) + 2));
    column = std::min<size_t>(column, size_t(std::max(SCREEN_COLS - col - 4, 2)));

    size_t longest = 0;
    DOSFIND f;
    // The list counts in 16 bits: the names it cannot count are not taken.
    for (int rc = dos_findfirst(pattern, &f); rc == 0; rc = dos_findnext(&f)) {
        if (ListSize(list) == INT16_MAX) break;
        if (f.name.size() > DOS_NAME_MAX) continue;
        std::string shown = Shorten(f.name.c_str(), column);
        if (!AddName(list, shown.c_str(), f.name.c_str())) break;
        longest = std::max(longest, shown.size());
    }
    dos_findclose(&f);
    bool found = ListSize(list) > 0;
    if (!found && AddName(list, EmptyText, EmptyText)) longest = std::strlen(EmptyText);

    // A list left empty by a failed allocation is Esc in Choose.
    int16_t chosen = 0;
    width = int16_t(std::min(column, longest));
    int16_t key = Choose(&chosen, list, heading.c_str(), row, col, width, height, topic);
    if (key == K_ENTER && !found) key = K_ESC;
    if (key == K_ENTER) std::strcpy(result, FullName(ListIndex(list, chosen)));
    while (void* item = ListPull(list)) WnFree(item);
    ListKill(list);
    return key;
}
