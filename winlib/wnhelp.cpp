// Context help: F1 at any key wait shows a topic of the help file in a paged
// window; F1 there opens the index of all topics, from which any topic can be
// read. Windows nest at most three deep: topic, index, topic.
#include "winlib/wnhelp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "winlib/wnerror.h"
#include "winlib/wngetc.h"
#include "winlib/wnmalloc.h"
#include "winlib/wnopen.h"
#include "winlib/wnputs.h"
#include "winlib/wnvideo.h"

DOSFILE* HelpFile = nullptr;
uint8_t* HelpIndexBlock = nullptr;
const uint8_t** HelpTopics = nullptr;
// Set by WnHelpInit before any help is shown.
int16_t HelpCount;
int16_t HelpPage;
int16_t HelpLevel;
char HelpLine[82];

namespace {

HELPTOPIC Topic(int16_t i) {
    return helpformat::DecodeTopic(HelpTopics[i]);
}

// Index of the topic with this name, or -1.
int16_t FindTopic(const char* name) {
    int16_t lo = 0, hi = int16_t(HelpCount - 1);
    while (lo <= hi) {
        int16_t mid = int16_t((lo + hi) / 2);
        int c = std::strcmp(name, Topic(mid).Name);
        if (c > 0) lo = int16_t(mid + 1);
        else if (c < 0) hi = int16_t(mid - 1);
        else return mid;
    }
    return -1;
}

void NoHelp(const char* name) {
    const char* lines[] = {"Sorry... No help available on ", name, nullptr};
    WnError(lines);
}

// Reads the next text line into HelpLine without its line end. The rest of
// a line too long for the buffer is passed over, so the count of lines stays
// true; past the end of the file the line is empty.
void ReadLine() {
    if (!dos_fgets(HelpLine, sizeof HelpLine, HelpFile)) {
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

void ShowLine(WINDOW* w, int16_t row, const char* line) {
    if (line[0] != HELP_CONTROL) {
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

// Kinds of key-hint line: which of PgUp/Home and PgDn/End a page offers.
enum : int16_t { HINT_ONLY, HINT_FIRST, HINT_LAST, HINT_MIDDLE };

int16_t PageKind(bool first, bool more) {
    if (first) return more ? HINT_FIRST : HINT_ONLY;
    return more ? HINT_MIDDLE : HINT_LAST;
}

// The key-hint line of a kind.
std::string FooterText(int16_t kind) {
    static const char* const lead[] = {" F1 = Help Index ", " F1 = Select ", " F1 = Exit "};
    bool back = kind == HINT_LAST || kind == HINT_MIDDLE;
    bool on = kind == HINT_FIRST || kind == HINT_MIDDLE;
    int16_t level = std::clamp<int16_t>(HelpLevel, 0, int16_t(std::size(lead) - 1));
    return std::string(lead[level]) + "\xB3 Esc " +
           (back ? "\xB3 PgUp \xB3 Home " : "") + (on ? "\xB3 PgDn \xB3 End " : "");
}

// Centred on the last row; never longer than the row, so it cannot spill
// over the border.
void HelpFooter(WINDOW* w, int16_t kind) {
    std::string text = FooterText(kind).substr(0, size_t(w->Width));
    WnPutfa(w, int16_t(w->Height - 1), 0, text.c_str(), w->Width, 0x70);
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
int16_t CellTopic(const Grid& g, int16_t r, int16_t c) {
    if (r < 0 || r >= g.rows || c < 0 || c >= g.cols) return -1;
    int32_t t = int32_t(g.page) * g.cols * g.rows + int32_t(c) * g.rows + r;
    return t < HelpCount ? int16_t(t) : int16_t(-1);
}

void DrawCell(const Grid& g, int16_t r, int16_t c, int16_t attrib) {
    std::string text = std::string(" ") + Topic(CellTopic(g, r, c)).Name + " ";
    WnPutsa(g.w, int16_t(r + 1), int16_t(c * g.cell), text.c_str(), attrib);
}

// The next cell after (r, c), column by column, whose topic begins with the
// key's letter or digit; false when the page holds none. The walk ends at the
// first empty cell, which the page's last topic or the grid's end brings.
bool FindInitial(const Grid& g, int16_t key, int16_t& r, int16_t& c) {
    for (int16_t i = int16_t(c * g.rows + r + 1);; i++) {
        int16_t t = CellTopic(g, int16_t(i % g.rows), int16_t(i / g.rows));
        if (t < 0) return false;
        if (ascii_toupper(uint8_t(Topic(t).Name[0])) == ascii_toupper(key)) {
            r = int16_t(i % g.rows), c = int16_t(i / g.rows);
            return true;
        }
    }
}

// Runs the grid of one page until a key that it does not use. The page's
// topics fill its cells column by column, up to the first empty cell.
int16_t RunGrid(const Grid& g) {
    for (int16_t i = 0; CellTopic(g, int16_t(i % g.rows), int16_t(i / g.rows)) >= 0; i++)
        DrawCell(g, int16_t(i % g.rows), int16_t(i / g.rows), 7);
    int16_t r = 0, c = 0;
    for (;;) {
        DrawCell(g, r, c, 0x70);
        int16_t key = WnKeyGet();
        int16_t nr = r, nc = c;
        if (key == K_UP) nr--;
        else if (key == K_DOWN) nr++;
        else if (key == K_LEFT) nc--;
        else if (key == K_RIGHT) nc++;
        else if (key == K_ENTER || key == K_F1) {
            HelpLevel = 2;
            WnHelp(Topic(CellTopic(g, r, c)).Name);
            HelpLevel = 1;
        } else if (ascii_isalnum(key)) {
            FindInitial(g, key, nr, nc);
        } else {
            return key;
        }
        if (CellTopic(g, nr, nc) < 0) continue;
        DrawCell(g, r, c, 7);
        r = nr, c = nc;
    }
}

// Opened from a topic shown, so there is one topic at least.
void HelpIndex() {
    size_t longest = 0;
    for (int16_t i = 0; i < HelpCount; i++) longest = std::max(longest, std::strlen(Topic(i).Name));
    // The cells and the window's left margin within the widest interior.
    constexpr int16_t GRID_COLS = SCREEN_COLS - 3;
    if (longest + 1 > size_t(GRID_COLS)) return;
    Grid g;
    g.cell = int16_t(longest + 1);
    g.cols = int16_t(GRID_COLS / g.cell);
    int16_t need = int16_t((HelpCount + g.cols - 1) / g.cols);
    int16_t pages = int16_t((need + HelpPage - 1) / HelpPage);
    g.rows = int16_t((need + pages - 1) / pages);
    // 51 columns at least, which hold the title "Help Index" with room to spare.
    int16_t width = int16_t(std::max(g.cell * g.cols + 1, 51));

    // Centred on the screen, border included.
    g.w = WnOpen(0, int16_t((SCREEN_ROWS - (g.rows + 3 + 2)) / 2),
                 int16_t((SCREEN_COLS - (width + 2)) / 2), width, int16_t(g.rows + 3), 7, 15);
    if (!g.w) return;
    WnTitle(g.w, "Help Index");
    g.page = 0;
    for (bool turned = true;;) {
        if (turned) {
            WnClr(g.w);
            HelpFooter(g.w, PageKind(g.page == 0, g.page < pages - 1));
        }
        int16_t key = RunGrid(g);
        if (key == K_ESC) break;
        int16_t was = g.page;
        if (key == K_HOME) g.page = 0;
        else if (key == K_PGUP && g.page > 0) g.page--;
        else if (key == K_END) g.page = int16_t(pages - 1);
        else if (key == K_PGDN && g.page < pages - 1) g.page++;
        turned = g.page != was;
    }
    WnClose(g.w);
}

// --- Paging through a topic -------------------------------------------------

// A topic shown S lines a page: page p holds lines p x S on, so only the
// file position where each page begins has to be found, by reading the pages
// before it once.
struct Pager {
    WINDOW* w;
    HELPTOPIC topic;
    int16_t size;      // S: text lines a page
    int16_t last;      // the last page
    int16_t page;      // the page shown
    int16_t known;     // the last page whose start is in starts
    int32_t* starts;   // file position of each page's first line
};

int16_t LinesOn(const Pager& p, int16_t page) {
    return int16_t(std::min<int32_t>(p.size, p.topic.Lines - int32_t(page) * p.size));
}

// Finds where a page begins, reading on through the pages before it.
int32_t PageStart(Pager& p, int16_t page) {
    while (p.known < page) {
        dos_fseek(HelpFile, p.starts[p.known], SEEK_SET);
        for (int16_t i = LinesOn(p, p.known); i > 0; i--) ReadLine();
        p.starts[++p.known] = dos_ftell(HelpFile);
    }
    return p.starts[page];
}

// Row 0 and row S + 1 stay empty, the text fills rows 1 to S, the key hints
// the last row.
void DrawPage(Pager& p) {
    dos_fseek(HelpFile, PageStart(p, p.page), SEEK_SET);
    WnClr(p.w);
    for (int16_t r = 0, n = LinesOn(p, p.page); r < n; r++) {
        ReadLine();
        ShowLine(p.w, int16_t(r + 1), HelpLine);
    }
    HelpFooter(p.w, PageKind(p.page == 0, p.page < p.last));
}

void HelpShow(WINDOW* w, const HELPTOPIC& t, int16_t s, int32_t* starts) {
    Pager p{w, t, s, int16_t((t.Lines - 1) / s), 0, 0, starts};
    starts[0] = t.Offset;
    DrawPage(p);
    for (;;) {
        int16_t to = p.page;
        switch (WnKeyGet()) {
        case K_ESC:
            return;
        case K_F1:
            // A topic chosen from the index closes; one shown for the program
            // opens the index, which restores the page beneath it.
            if (HelpLevel != 0) return;
            HelpLevel = 1;
            HelpIndex();
            HelpLevel = 0;
            break;
        case K_HOME: to = 0; break;
        case K_UP:
        case K_PGUP: to = int16_t(std::max(0, p.page - 1)); break;
        case K_DOWN:
        case K_PGDN: to = int16_t(std::min<int>(p.last, p.page + 1)); break;
        case K_END: to = p.last; break;
        default: break;
        }
        if (to != p.page) {
            p.page = to;
            DrawPage(p);
        }
    }
}

}  // namespace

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
    while (*topic == HELP_CONTROL) topic++;
    int16_t found = HelpIndexBlock ? FindTopic(topic) : int16_t(-1);
    if (found < 0) {
        NoHelp(topic);
        return 0;
    }
    HELPTOPIC t = Topic(found);
    int16_t s = std::min(t.Lines, HelpPage);
    // A topic of several pages is made wide enough for its widest key-hint
    // line, which a narrow window would cut off.
    int16_t width = std::max<int16_t>(t.Width, HELP_WIDTH_MIN);
    if (t.Lines > s) {
        int16_t widest = t.Lines > 2 * s ? HINT_MIDDLE : HINT_LAST;
        for (int16_t k = HINT_FIRST; k <= widest; k++)
            width = std::max<int16_t>(width, int16_t(FooterText(k).size() - 2));
    }
    width = std::min<int16_t>(width, HELP_WIDTH_MAX);

    uint32_t tablebytes = (uint32_t(t.Lines / s) + 1) * sizeof(int32_t);
    int32_t* starts = tablebytes <= 0xFFFF ? static_cast<int32_t*>(WnMalloc(uint16_t(tablebytes)))
                                           : nullptr;
    if (!starts) {
        NoHelp(topic);
        return 0;
    }
    const uint8_t* saved = WnGetBoxset(0);
    WnBoxset(WnBoxDouble);
    // Centred on the screen: S + 3 rows and width + 2 columns inside the
    // border, the text a column in from either side.
    WINDOW* w = WnOpen(0, int16_t((SCREEN_ROWS - (s + 3 + 2)) / 2),
                       int16_t((SCREEN_COLS - (width + 2 + 2)) / 2), int16_t(width + 2),
                       int16_t(s + 3), 7, 15);
    if (w) {
        WnTitle(w, "Help");
        HelpShow(w, t, s, starts);
        WnClose(w);
    }
    WnFree(starts);
    WnBoxset(saved);
    return w ? 1 : 0;
}
