// Context help: F1 at any key wait shows a topic of the help file in a paged
// window; F1 there opens the index of all topics, from which any topic can be
// read. Windows nest at most three deep: topic, index, topic.
#include "winlib/wnhelp.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "winlib/wnerror.h"
#include "winlib/wngetc.h"
#include "winlib/wnmalloc.h"
#include "winlib/wnopen.h"
#include "winlib/wnputs.h"
#include "winlib/wnvideo.h"

DOSFILE* HelpFile = nullptr;
uint8_t* HelpIndexBlock = nullptr;
const uint8_t** HelpTopics = nullptr;
int16_t HelpCount = 0;
int16_t HelpPage = 14;
int16_t HelpLevel = 0;
char HelpLine[82];

namespace {

constexpr int16_t LINE_READ = 80;    // bytes of a text line read at once
constexpr int16_t WIDTH_MIN = 32;
constexpr int16_t WIDTH_MAX = 76;    // the widest window that fits the screen

// Index of the topic with this name, or -1.
int16_t findtopic(const char* name) {
    int16_t lo = 0, hi = int16_t(HelpCount - 1);
    while (lo <= hi) {
        int16_t mid = int16_t((lo + hi) / 2);
        int c = std::strcmp(name, HelpEntry(HelpTopics[mid]).Name);
        if (c == 0) return mid;
        if (c < 0) hi = int16_t(mid - 1);
        else lo = int16_t(mid + 1);
    }
    return -1;
}

void nohelp(const char* name) {
    const char* lines[] = {"Sorry... No help available on ", name, nullptr};
    WnError(lines);
}

// Reads the next text line into HelpLine without its line end. The rest of
// a line too long for the buffer is passed over, so the count of lines stays
// true; past the end of the file the line is empty.
void readline() {
    if (!dos_fgets(HelpLine, LINE_READ, HelpFile)) {
        HelpLine[0] = '\0';
        return;
    }
    if (!std::strchr(HelpLine, '\n')) {
        int c;
        do c = dos_getc(HelpFile);
        while (c != '\n' && c != DOS_EOF);
    }
    HelpLine[std::strcspn(HelpLine, "\r\n")] = '\0';
}

void showline(WINDOW* w, int16_t row, const char* line) {
    if (line[0] != '~') {
        WnPuts(w, row, 1, line);
        return;
    }
    const char* rest = line + 2;
    switch (line[1]) {
    case 'B': WnPutsa(w, row, 1, rest, 15); break;
    case 'C': WnCputs(w, row, rest); break;
    case 'R': WnPutsa(w, row, 1, rest, 0x70); break;
    case 'T': WnCputsa(w, row, rest, 15); break;
    default: break;   // "~" alone or another letter: an empty row
    }
}

// The key-hint line: kind 0 one page, 1 first of several, 2 last, 3 middle.
// Returns its length.
int16_t footertext(char* buf, size_t size, int16_t kind) {
    static const char* const lead[] = {" F1 = Help Index ", " F1 = Select ", " F1 = Exit "};
    return int16_t(std::snprintf(buf, size, "%s\xB3 Esc %s%s", lead[std::clamp<int16_t>(HelpLevel, 0, 2)],
                                 (kind == 2 || kind == 3) ? "\xB3 PgUp \xB3 Home " : "",
                                 (kind == 1 || kind == 3) ? "\xB3 PgDn \xB3 End " : ""));
}

// Centred on the last row; never longer than the row, so it cannot spill
// over the border.
void HelpFooter(WINDOW* w, int16_t kind) {
    char buf[82];
    int16_t len = footertext(buf, sizeof buf, kind);
    if (len > w->Width) buf[w->Width] = '\0';
    WnPutfa(w, int16_t(w->Height - 1), 0, buf, w->Width, 0x70);
}

int16_t pagekind(bool first, bool more) {
    if (first) return more ? 1 : 0;
    return more ? 3 : 2;
}

// --- The help index ---------------------------------------------------------

struct Grid {
    WINDOW* w;
    int16_t cell;   // C: the width of a cell
    int16_t cols;   // Q
    int16_t rows;   // H: rows on a page
    int16_t page;
};

// The topic at (r, c) of the grid's page, or -1 for an empty cell.
int16_t celltopic(const Grid& g, int16_t r, int16_t c) {
    if (r < 0 || r >= g.rows || c < 0 || c >= g.cols) return -1;
    int32_t t = int32_t(g.page) * g.cols * g.rows + int32_t(c) * g.rows + r;
    return t < HelpCount ? int16_t(t) : int16_t(-1);
}

void drawcell(const Grid& g, int16_t r, int16_t c, int16_t attrib) {
    char buf[82];
    std::snprintf(buf, sizeof buf, " %s ", HelpEntry(HelpTopics[celltopic(g, r, c)]).Name);
    WnPutsa(g.w, int16_t(r + 1), int16_t(c * g.cell), buf, attrib);
}

// Runs the grid of one page until a key that it does not use.
int16_t rungrid(const Grid& g) {
    for (int16_t c = 0; c < g.cols; c++)
        for (int16_t r = 0; r < g.rows; r++)
            if (celltopic(g, r, c) >= 0) drawcell(g, r, c, 7);
    int16_t r = 0, c = 0;
    for (;;) {
        drawcell(g, r, c, 0x70);
        int16_t key = WnKeyGet();
        int16_t nr = r, nc = c;
        if (key == K_UP) nr--;
        else if (key == K_DOWN) nr++;
        else if (key == K_LEFT) nc--;
        else if (key == K_RIGHT) nc++;
        else if (key == K_ENTER || key == K_F1) {
            HelpLevel = 2;
            WnHelp(HelpEntry(HelpTopics[celltopic(g, r, c)]).Name);
            HelpLevel = 1;
        } else if (key > 0 && key < 256 && std::isalnum(key)) {
            for (int16_t i = int16_t(c * g.rows + r + 1); i < g.cols * g.rows; i++) {
                int16_t t = celltopic(g, int16_t(i % g.rows), int16_t(i / g.rows));
                if (t < 0) break;
                if (std::toupper(uint8_t(HelpEntry(HelpTopics[t]).Name[0])) == std::toupper(key)) {
                    nr = int16_t(i % g.rows), nc = int16_t(i / g.rows);
                    break;
                }
            }
        } else {
            return key;
        }
        if (celltopic(g, nr, nc) < 0) continue;
        drawcell(g, r, c, 7);
        r = nr, c = nc;
    }
}

void HelpIndex() {
    if (HelpCount <= 0) return;
    size_t longest = 0;
    for (int16_t i = 0; i < HelpCount; i++)
        longest = std::max(longest, std::strlen(HelpEntry(HelpTopics[i]).Name));
    if (longest + 1 > 77) return;
    Grid g;
    g.cell = int16_t(longest + 1);
    g.cols = int16_t(77 / g.cell);
    int16_t need = int16_t((HelpCount + g.cols - 1) / g.cols);
    int16_t pages = int16_t((need + HelpPage - 1) / HelpPage);
    g.rows = int16_t((need + pages - 1) / pages);
    int16_t width = int16_t(std::max<int>({g.cell * g.cols + 1, 51, int(std::strlen("Help Index")) + 2}));

    g.w = WnOpen(0, int16_t((23 - (g.rows + 3)) / 2), int16_t((78 - width) / 2), width,
                 int16_t(g.rows + 3), 7, 15);
    if (!g.w) return;
    WnTitle(g.w, "Help Index");
    WnCursor(g.w, 0);
    g.page = 0;
    int16_t drawn = -1;
    for (;;) {
        if (g.page != drawn) {
            WnClr(g.w);
            HelpFooter(g.w, pages == 1 ? 0 : pagekind(g.page == 0, g.page < pages - 1));
            drawn = g.page;
        }
        int16_t key = rungrid(g);
        if (key == K_ESC) break;
        if (key == K_HOME) g.page = 0;
        else if (key == K_PGUP && g.page > 0) g.page--;
        else if (key == K_END) g.page = int16_t(pages - 1);
        else if (key == K_PGDN && g.page < pages - 1) g.page++;
    }
    WnClose(g.w);
}

// --- Paging through a topic -------------------------------------------------

void HelpShow(WINDOW* w, const HELPTOPIC& t, int16_t s, int32_t* starts) {
    int16_t page = 0, read = 0, rows = 0;
    int16_t pending = 0;
    starts[0] = t.Offset;
    bool draw = true;
    for (;;) {
        if (draw) {
            dos_fseek(HelpFile, starts[page], SEEK_SET);
            WnClr(w);
            for (rows = 0; rows < s && read < t.Lines; rows++) {
                readline();
                read++;
                if (!pending) showline(w, int16_t(rows + 1), HelpLine);
            }
            HelpFooter(w, pagekind(page == 0, read < t.Lines));
            draw = false;
        }
        bool frompending = pending != 0;
        int16_t key = frompending ? pending : WnKeyGet();
        if (key == K_END) {
            pending = K_PGDN;
            key = K_PGDN;
            frompending = true;
        }
        switch (key) {
        case K_ESC:
            return;
        case K_F1:
            if (HelpLevel != 0) return;
            {
                int32_t at = dos_ftell(HelpFile);
                HelpLevel = 1;
                HelpIndex();
                HelpLevel = 0;
                dos_fseek(HelpFile, at, SEEK_SET);
            }
            break;
        case K_HOME:
            if (page != 0) {
                page = 0, read = 0;
                draw = true;
            }
            break;
        case K_UP:
        case K_PGUP:
            if (page != 0) {
                read = int16_t(read - rows - s);
                page--;
                draw = true;
            }
            break;
        case K_DOWN:
        case K_PGDN:
            if (read < t.Lines) {
                starts[page + 1] = dos_ftell(HelpFile);
                page++;
                draw = true;
            } else if (frompending) {
                pending = 0;
                read = int16_t(read - rows);
                draw = true;
            }
            break;
        default:
            break;
        }
    }
}

}  // namespace

HELPTOPIC HelpEntry(const uint8_t* e) {
    HELPTOPIC t;
    t.Offset = int32_t(uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16 |
                       uint32_t(e[3]) << 24);
    t.Lines = int16_t(e[4] | e[5] << 8);
    t.Width = int16_t(e[6] | e[7] << 8);
    t.Name = reinterpret_cast<const char*>(e + HELPTOPIC_FIXED);
    return t;
}

int16_t WnKeyHelp(const char* topic) {
    for (;;) {
        int16_t key = WnKeyGet();
        if (key != K_F1) return key;
        if (topic) {
            int16_t row, col;
            v_rcpos(0, &row, &col);
            WnHelp(topic);
            v_locate(0, row, col);
        }
    }
}

int16_t WnHelp(const char* topic) {
    if (!topic) {
        const char* lines[] = {"Sorry... No help available", nullptr};
        WnError(lines);
        return 0;
    }
    while (*topic == '~') topic++;
    int16_t found = HelpIndexBlock ? findtopic(topic) : int16_t(-1);
    if (found < 0) {
        nohelp(topic);
        return 0;
    }
    HELPTOPIC t = HelpEntry(HelpTopics[found]);
    int16_t s = std::min(t.Lines, HelpPage);
    // A topic of several pages is made wide enough for its widest key-hint
    // line, which a narrow window would cut off.
    int16_t width = std::max(t.Width, WIDTH_MIN);
    if (t.Lines > s) {
        char hint[82];
        int16_t kind = t.Lines > 2 * s ? 3 : 2;
        for (int16_t k = 1; k <= kind; k++)
            width = std::max<int16_t>(width, int16_t(footertext(hint, sizeof hint, k) - 2));
    }
    width = std::min(width, WIDTH_MAX);

    uint32_t tablebytes = (uint32_t(t.Lines / s) + 1) * sizeof(int32_t);
    int32_t* starts = tablebytes <= 0xFFFF ? static_cast<int32_t*>(WnMalloc(uint16_t(tablebytes)))
                                           : nullptr;
    if (!starts) {
        nohelp(topic);
        return 0;
    }
    const uint8_t* saved = WnGetBoxset(0);
    WnBoxset(WnGetBoxset(2));
    WINDOW* w = WnOpen(0, int16_t((20 - s) / 2), int16_t((76 - width) / 2), int16_t(width + 2),
                       int16_t(s + 3), 7, 15);
    if (w) {
        WnTitle(w, "Help");
        WnCursor(w, 0);
        HelpShow(w, t, s, starts);
        WnClose(w);
    }
    WnFree(starts);
    WnBoxset(saved);
    return w ? 1 : 0;
}
