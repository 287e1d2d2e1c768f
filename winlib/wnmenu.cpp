// The menu bar and its pull-downs. The menu key enters bar mode, where a
// pull-down item is chosen with Enter; Alt + a bar entry's hot letter opens
// that pull-down in shortcut mode, where an item's letter chooses it at once.
#include "winlib/wnmenu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "winlib/wngetc.h"
#include "winlib/wnhelp.h"
#include "winlib/wnmalloc.h"
#include "winlib/wnputs.h"
#include "winlib/wnvideo.h"

namespace {

// Box set of the pull-downs: tees for the top corners, so that the top edge
// joins the line under the bar. Chosen by MenuCreate.
const uint8_t PullSingle[] = {0xC2, 0xC2, 0xB3, 0xC0, 0xC4, 0xD9};
const uint8_t PullDouble[] = {0xCB, 0xCB, 0xBA, 0xC8, 0xCD, 0xBC};
static_assert(sizeof PullSingle == sizeof WINDOW::Box && sizeof PullDouble == sizeof WINDOW::Box);
const uint8_t* PullBox = PullDouble;

// True during a MenuSelect entered by Alt + letter, false once it is in bar mode.
bool Shortcut = true;

const char MenuText[] = " MENU ";
constexpr int16_t MENU_LEN = 6;

const MENUITEM& BarEntry(const MENU* m, int16_t j) {
    return m->def[j][0];
}

bool EmptyEntry(const MENU* m, int16_t j) {
    return BarEntry(m, j).text[0] == '\0';
}

// Interior column of entry j's leading blank, less the bar's first blank.
int16_t EntryColumn(const MENU* m, int16_t j) {
    int16_t col = 0;
    for (int16_t i = 0; i < j; i++) col = int16_t(col + std::strlen(BarEntry(m, i).text) + 2);
    return col;
}

void DrawEntry(const MENU* m, int16_t j, int16_t hot, int16_t normal) {
    const MENUITEM& e = BarEntry(m, j);
    MenuPutItem(m->wn, 0, int16_t(1 + EntryColumn(m, j)), e.text, e.key, hot, normal);
}

void DrawBar(const MENU* m, int16_t hot, int16_t normal) {
    for (int16_t j = 0; j < m->count; j++) DrawEntry(m, j, hot, normal);
}

void DrawIndicator(const MENU* m, bool on) {
    WINDOW* w = m->wn;
    for (int16_t i = 0; i < MENU_LEN; i++) {
        int16_t cell = on ? int16_t((0x70 << 8) | uint8_t(MenuText[i])) : int16_t((7 << 8) | ' ');
        WnPutca(w, cell, 0, int16_t(w->Width - MENU_LEN + i));
    }
}

// The first or else the last bar entry with text, or -1.
int16_t OuterEntry(const MENU* m, bool first) {
    int16_t step = first ? 1 : -1;
    int16_t j = first ? 0 : int16_t(m->count - 1);
    for (; j >= 0 && j < m->count; j = int16_t(j + step))
        if (!EmptyEntry(m, j)) return j;
    return -1;
}

// Moves bar one entry left (step -1) or right (step 1), round the ends,
// passing over spacers.
void StepBar(MENU* m, int16_t step) {
    for (int16_t n = 0; n < m->count; n++) {
        m->bar = int16_t((m->bar + step + m->count) % m->count);
        if (!EmptyEntry(m, m->bar)) return;
    }
}

// Runs the current entry's pull-down; returns Enter, Esc, Left or Right.
// With Enter, item is set to the chosen record (0: the bar record itself).
int16_t MenuPull(MENU* m, int16_t column) {
    const MENUITEM* g = m->def[m->bar];
    int16_t n = 0, len = 0;
    while (g[n + 1].text) {
        len = int16_t(std::max<size_t>(size_t(len), std::strlen(g[n + 1].text)));
        n++;
    }
    if (n == 0 && Shortcut) {
        m->item = 0;
        return K_ENTER;
    }

    char* buf = nullptr;
    WINDOW* pw = nullptr;
    if (n > 0) {
        buf = static_cast<char*>(WnMalloc(uint16_t(len + 3)));
        if (!buf) return K_ESC;
        // Shifted left where it would reach the bar's right border.
        int16_t rightmost = int16_t(m->wn->Width - (len + 2) - 2);
        int16_t left = int16_t(std::min(column, rightmost) + m->wn->Border);
        const uint8_t* saved = WnGetBoxset(0);
        WnBoxset(PullBox);
        pw = WnOpen(m->wn->Page, int16_t(m->wn->Border + 1), left, int16_t(len + 2), n, 7, 7);
        WnBoxset(saved);
        if (!pw) {
            WnFree(buf);
            return K_ESC;
        }
        for (int16_t i = 0; i < n; i++) MenuPutItem(pw, i, 0, g[i + 1].text, g[i + 1].key, 1, 7);
    }

    int16_t hl = -1;
    int16_t result;
    for (;;) {
        if (hl >= 0) {
            std::snprintf(buf, size_t(len + 3), "%-*s", int(len), g[hl + 1].text);
            MenuPutItem(pw, hl, 0, buf, 0, 0x70, 0x70);
        }
        int16_t was = hl;
        int16_t key = WnKeyHelp(hl >= 0 ? g[hl + 1].help : g[0].help);
        if (int16_t letter = MenuAltLetter(key)) key = letter;

        if (key == K_ENTER) {
            if (n == 0) {
                m->item = 0;
                result = K_ENTER;
                break;
            }
            if (hl >= 0) {
                m->item = int16_t(hl + 1);
                result = K_ENTER;
                break;
            }
        } else if (key == K_ESC || key == K_LEFT || key == K_RIGHT) {
            result = key;
            break;
        } else if (key == K_UP) {
            hl = hl <= 0 ? int16_t(n - 1) : int16_t(hl - 1);   // stays -1 without items
        } else if (n > 0 && key == K_DOWN) {
            hl = (hl < 0 || hl == n - 1) ? int16_t(0) : int16_t(hl + 1);
        } else if (ascii_isalpha(key)) {
            int16_t i = 0;
            while (i < n && ascii_toupper(uint8_t(g[i + 1].key)) != ascii_toupper(key)) i++;
            if (i < n) {
                hl = i;
                if (Shortcut) {
                    m->item = int16_t(i + 1);
                    result = K_ENTER;
                    break;
                }
            }
        }
        if (was >= 0 && was != hl) MenuPutItem(pw, was, 0, buf, g[was + 1].key, 1, 7);
    }
    if (pw) {
        WnFree(buf);
        WnClose(pw);
    }
    return result;
}

// Runs pull-downs from the current bar entry until one ends with Enter or Esc.
int16_t MenuRun(MENU* m) {
    int16_t key;
    for (;;) {
        int16_t shown = m->bar;
        int16_t column = EntryColumn(m, shown);
        DrawEntry(m, shown, 0x70, 0x70);
        key = MenuPull(m, column);
        if (key == K_LEFT) StepBar(m, -1);
        else if (key == K_RIGHT) StepBar(m, 1);
        DrawEntry(m, shown, 7, 7);
        if (key == K_ENTER || key == K_ESC) break;
    }
    if (key == K_ESC) return 0;
    return m->def[m->bar][m->item].cmd;
}

}  // namespace

int16_t MenuPutItem(WINDOW* w, int16_t row, int16_t col, const char* text, char key,
                    int16_t hot, int16_t normal) {
    bool marked = false;
    WnPutca(w, int16_t((normal << 8) | ' '), row, col);
    int16_t i = 0;
    for (; text[i]; i++) {
        uint8_t c = uint8_t(text[i]);
        int16_t attr = normal;
        if (!marked && ascii_toupper(c) == ascii_toupper(uint8_t(key))) {
            attr = hot;
            marked = true;
        }
        WnPutca(w, int16_t((attr << 8) | c), row, int16_t(col + 1 + i));
    }
    WnPutca(w, int16_t((normal << 8) | ' '), row, int16_t(col + 1 + i));
    return int16_t(i + 2);
}

int16_t MenuAltKey(int16_t letter) {
    return pc_altkey(letter);
}

int16_t MenuAltLetter(int16_t key) {
    return pc_altletter(key);
}

MENU* MenuCreate(MENUDEF def, const char* title, int16_t menukey) {
    PullBox = WnGetBoxset(0)[0] == 0xDA ? PullSingle : PullDouble;

    int16_t count = 0;
    int32_t width = 0;
    while (def[count] && def[count][0].text) {
        width += int32_t(std::strlen(def[count][0].text)) + 2;
        count++;
    }
    if (width >= SCREEN_COLS - MENU_LEN) return nullptr;

    MENU* m = static_cast<MENU*>(WnMalloc(sizeof(MENU)));
    if (!m) return nullptr;
    // With a title, a bordered bar across the screen; without, two rows.
    m->wn = title ? WnOpen(0, 0, 0, SCREEN_COLS - 2, 1, 7, 7)
                  : WnOpen(WN_NOBORDER, 0, 0, SCREEN_COLS, 2, 7, 7);
    if (!m->wn) {
        WnFree(m);
        return nullptr;
    }
    m->def = def;
    m->title = title;
    m->menukey = menukey;
    m->count = count;
    if (title) WnTitle(m->wn, title);
    else w_putmc(0, 0xC4, 7, 1, 0, SCREEN_COLS);
    DrawBar(m, 7, 7);
    return m;
}

int16_t MenuSelect(int16_t key, MENU* m, const char* topic) {
    Shortcut = true;
    if (key == m->menukey) {
        Shortcut = false;
        DrawIndicator(m, true);
        DrawBar(m, 15, 7);
        int16_t k;
        do k = WnKeyHelp(topic);
        while (!ascii_isalpha(k) && k != m->menukey && k != K_ESC && k != K_LEFT && k != K_RIGHT);
        DrawIndicator(m, false);
        DrawBar(m, 7, 7);

        if (k == m->menukey) return -1;
        if (k == K_ESC) return 0;
        if (k == K_LEFT || k == K_RIGHT) {
            // A bar of spacers only has nothing to open.
            int16_t j = OuterEntry(m, k == K_LEFT);
            if (j < 0) return 0;
            m->bar = j;
            return MenuRun(m);
        }
        key = MenuAltKey(k);
    }
    int16_t letter = MenuAltLetter(key);
    if (!letter) return -1;
    for (int16_t j = 0; j < m->count; j++) {
        if (ascii_toupper(uint8_t(BarEntry(m, j).key)) == letter) {
            m->bar = j;
            return MenuRun(m);
        }
    }
    return -1;
}

int16_t MenuKill(MENU* m) {
    WnClose(m->wn);
    WnFree(m);
    return 1;
}
