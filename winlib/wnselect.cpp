// The selection list: the strings of a LIST in a window with a highlight bar
// that scrolls; and the file picker, which offers the sorted names of the
// files that match a pattern.
#include "winlib/wnselect.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/dos.h"
#include "winlib/wngetc.h"
#include "winlib/wnhelp.h"
#include "winlib/wnmalloc.h"
#include "winlib/wnopen.h"
#include "winlib/wnputs.h"

namespace {

constexpr size_t DOSNAME_MAX = 12;   // "NAME.EXT": what the caller's 13 bytes hold
const char EmptyText[] = "[ empty ]";

int16_t upper(int c) {
    return int16_t((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c);
}

const char* itemtext(LIST* list, int16_t i) {
    return static_cast<const char*>(ListIndex(list, i));
}

// One row: a blank, the text cut at the right edge, blanks to the edge.
void drawrow(WINDOW* w, int16_t r, const char* text, int16_t attrib) {
    char row[81];
    int16_t width = std::min<int16_t>(w->Width, 80);
    std::memset(row, ' ', size_t(width));
    size_t n = std::min(std::strlen(text), size_t(std::max(width - 1, 0)));
    std::memcpy(row + 1, text, n);
    row[width] = '\0';
    WnPutsa(w, r, 0, row, attrib);
}

void drawrows(WINDOW* w, LIST* list, int16_t top, int16_t height) {
    const char* s = itemtext(list, top);
    for (int16_t r = 0; r < height && s; r++) {
        drawrow(w, r, s, 7);
        s = static_cast<const char*>(ListStep(list));
    }
}

int16_t lower(int c) {
    return int16_t((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
}

// The order of the DOS run time's stricmp, which folds to lower case, so
// that "A_B" sorts before "AAB".
int16_t nocase(const void* a, const void* b) {
    const unsigned char* p = static_cast<const unsigned char*>(a);
    const unsigned char* q = static_cast<const unsigned char*>(b);
    for (; *p && lower(*p) == lower(*q); p++, q++) {}
    return int16_t(lower(*p) - lower(*q));
}

char* copyof(const char* s) {
    char* p = static_cast<char*>(WnMalloc(uint16_t(std::strlen(s) + 1)));
    if (p) std::strcpy(p, s);
    return p;
}

// Adds a copy of name in sorted place; false when memory ran out.
bool addname(LIST* list, const char* name) {
    char* copy = copyof(name);
    if (!copy) return false;
    if (!ListSortInsert(list, copy, nocase)) {
        WnFree(copy);
        return false;
    }
    return true;
}

}  // namespace

int16_t WnSelect(char* result, LIST* list, const char* title, int16_t row, int16_t col,
                 int16_t width, int16_t height, const char* topic) {
    int16_t count = ListSize(list);
    height = std::min(height, count);
    if (height < 1) return K_ESC;
    width = int16_t(std::max<int>(width, int(std::strlen(title)) + 2) + 2);

    const uint8_t* saved = WnGetBoxset(0);
    WnBoxset(WnGetBoxset(2));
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
        if (changed) drawrows(w, list, top, height);
        changed = false;
        drawrow(w, cur, itemtext(list, int16_t(top + cur)), 0x70);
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
            if (key > 0 && key < 256) {
                int16_t i = int16_t(top + cur + 1);
                const char* s = itemtext(list, i);
                while (s && upper(uint8_t(s[0])) != upper(key)) {
                    s = static_cast<const char*>(ListStep(list));
                    i++;
                }
                if (s) {
                    if (i >= top && i < top + height) cur = int16_t(i - top);
                    else if (i > maxtop) top = maxtop, cur = int16_t(i - maxtop);
                    else top = i, cur = 0;
                }
            }
        }
        drawrow(w, oldcur, itemtext(list, int16_t(oldtop + oldcur)), 7);
        changed = top != oldtop;
    }
    if (key == K_ENTER) std::strcpy(result, itemtext(list, int16_t(top + cur)));
    WnBoxset(saved);
    WnClose(w);
    return key;
}

int16_t WnDir(char* result, const char* pattern, const char* title, int16_t row, int16_t col,
              int16_t width, int16_t height, const char* topic) {
    LIST* list = ListCreate();
    if (!list) return K_ESC;

    // Names too long for the caller's buffer are left out: cutting one could
    // name another file.
    size_t longest = 0;
    DOSFIND f;
    // The list counts in 16 bits: the names it cannot count are not taken.
    for (int rc = dos_findfirst(pattern, &f); rc == 0; rc = dos_findnext(&f)) {
        if (ListSize(list) == INT16_MAX) break;
        if (f.name.size() > DOSNAME_MAX) continue;
        if (!addname(list, f.name.c_str())) break;
        longest = std::max(longest, f.name.size());
    }
    dos_findclose(&f);
    bool found = ListSize(list) > 0;
    if (!found && addname(list, EmptyText)) longest = std::strlen(EmptyText);

    int16_t key = K_ESC;
    if (ListSize(list) > 0) {
        char chosen[DOSNAME_MAX + 1];
        width = int16_t(std::min<size_t>(size_t(std::max<int16_t>(width, 0)), longest));
        key = WnSelect(chosen, list, title, row, col, width, height, topic);
        if (key == K_ENTER && !found) key = K_ESC;
        if (key == K_ENTER) std::strcpy(result, chosen);
    }
    while (void* name = ListPull(list)) WnFree(name);
    ListKill(list);
    return key;
}
