// The PC's screen as terminal bytes: colours and the monochrome adapter's
// attributes, glyphs with their fallbacks, and only the cells that changed.
// Every byte is drawn as its code page 437 glyph, so nothing in video memory
// can reach the terminal as a control sequence.
#include <curses.h>

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"
#include "platform/term.h"

namespace {

// PC colour number -> terminal colour (the PC orders blue, green, red; ANSI
// red, green, blue).
constexpr int kAnsi[] = {0, 4, 2, 6, 1, 5, 3, 7};

// ASCII stand-ins for bytes 0x80..0xFF where the locale is not UTF-8 and the
// terminal has no line-drawing glyph for them.
constexpr char kAsciiHigh[] =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?~~%%!<>"
    "################################################"
    "aBGpSsmtFTOd8fen=+><()/~o..vn2# ";
static_assert(sizeof kAsciiHigh == 129);

// Where a padding request "$<5>" or "$<2*/>" starts in s, its length; 0 if
// none starts there.
size_t PaddingAt(const char* s) {
    if (s[0] != '$' || s[1] != '<') return 0;
    size_t n = 2;
    while ((s[n] >= '0' && s[n] <= '9') || s[n] == '.' || s[n] == '*' || s[n] == '/') n++;
    return s[n] == '>' ? n + 1 : 0;
}

// The VT100 line-drawing letter of a box or block glyph, or 0.
char AcsLetter(uint8_t ch) {
    switch (cp437_unicode(ch)) {
    case 0x2500: case 0x2550: return 'q';
    case 0x2502: case 0x2551: return 'x';
    case 0x250C: case 0x2554: case 0x2552: case 0x2553: return 'l';
    case 0x2510: case 0x2557: case 0x2555: case 0x2556: return 'k';
    case 0x2514: case 0x255A: case 0x2558: case 0x2559: return 'm';
    case 0x2518: case 0x255D: case 0x255B: case 0x255C: return 'j';
    case 0x251C: case 0x2560: case 0x255E: case 0x255F: return 't';
    case 0x2524: case 0x2563: case 0x2561: case 0x2562: return 'u';
    case 0x252C: case 0x2566: case 0x2564: case 0x2565: return 'w';
    case 0x2534: case 0x2569: case 0x2567: case 0x2568: return 'v';
    case 0x253C: case 0x256C: case 0x256A: case 0x256B: return 'n';
    case 0x2591: case 0x2592: case 0x2593: return 'a';
    case 0x2588: case 0x2584: case 0x258C: case 0x2590: case 0x2580: case 0x25A0: return '0';
    case 0x2191: case 0x25B2: return '-';
    case 0x2193: case 0x25BC: return '.';
    case 0x2192: case 0x25BA: return '+';
    case 0x2190: case 0x25C4: return ',';
    case 0x00B0: return 'f';
    case 0x00B1: return 'g';
    case 0x2264: return 'y';
    case 0x2265: return 'z';
    case 0x03C0: return '{';
    case 0x00A3: return '}';
    case 0x2022: case 0x2219: case 0x00B7: case 0x25D8: case 0x25CB: case 0x25D9: return '~';
    case 0x2666: return '`';
    default: return 0;
    }
}

// The terminal's character for a line-drawing letter, 0 where it has none.
// Without an acsc table the terminal uses the VT100's own letters.
char AcsChar(const TermCaps& caps, char letter) {
    if (!caps.smacs || !caps.rmacs || !letter) return 0;
    if (!caps.acsc) return letter;
    for (const char* p = caps.acsc; p[0] && p[1]; p += 2)
        if (p[0] == letter) return p[1];
    return 0;
}

class Renderer {
public:
    Renderer(TermShown* shown, const TermCaps& caps, const TermView& view, std::string* out)
        : s_(*shown), caps_(caps), view_(view), out_(*out) {}

    void Cell(int trow, int tcol, uint8_t ch, uint8_t attr) {
        bool invisible;
        TermPen want = PenOf(attr, &invisible);
        if (invisible) ch = ' ';
        bool corner = trow == view_.lines - 1 && tcol == view_.cols - 1;
        bool guard = corner && caps_.last_cell_scrolls;
        if (guard && !(caps_.rmam && caps_.smam)) return;
        MoveTo(trow, tcol);
        SetPen(want);
        if (guard) Emit(caps_.rmam);
        if (view_.utf8) {
            out_ += cp437_utf8(ch);
        } else {
            char acs = AcsChar(caps_, AcsLetter(ch));
            if (bool(acs) != s_.acs_on) Emit(acs ? caps_.smacs : caps_.rmacs);
            s_.acs_on = bool(acs);
            out_ += acs ? acs : Narrow(ch);
        }
        if (guard) Emit(caps_.smam);
        // After the last column the cursor waits at the margin: position unknown.
        if (tcol + 1 < view_.cols)
            s_.col = tcol + 1;
        else
            s_.row = s_.col = std::nullopt;
    }

    void Cursor(const TermCursor& c) {
        int want;
        int prow = c.row - view_.first_row;
        if (prow < 0 || prow >= view_.rows || c.col < 0 || c.col >= SCREEN_COLS || (c.start & 0x20)) {
            want = 0;
        } else {
            // A tall cursor (the line editor's insert mode) shows as the very
            // visible one, where the terminal has it.
            int height = int(c.end & 0x1F) - int(c.start & 0x1F) + 1;
            want = (height >= 3 && caps_.cvvis) ? 2 : 1;
            MoveTo(view_.top + prow, view_.left + c.col);
        }
        if (want != s_.cursor) {
            // cvvis may only add to the normal cursor: go back to normal first.
            if (want == 0) Emit(caps_.civis);
            if (want >= 1) Emit(caps_.cnorm);
            if (want == 2) Emit(caps_.cvvis);
            s_.cursor = want;
        }
    }

    void Clear() {
        if (s_.acs_on) Emit(caps_.rmacs);
        Emit(caps_.sgr0);
        Emit(caps_.clear);
        s_.pen = TermPen{};
        s_.acs_on = false;
        s_.row = s_.col = std::nullopt;
    }

private:
    void Emit(const char* cap) { term_append_cap(&out_, cap); }

    // The pen for a PC attribute byte; a cell that the monochrome adapter
    // would not show comes back as invisible.
    TermPen PenOf(uint8_t attr, bool* invisible) const {
        int fg = attr & 0x0F, bg = (attr >> 4) & 7;
        TermPen p;
        p.blink = (attr & 0x80) != 0;
        *invisible = false;
        if (view_.mono) {
            if (bg == 7)
                p.rev = true;
            else if ((fg & 7) == 0)
                *invisible = true;
            else if ((fg & 7) == 1 && bg == 0)
                p.ul = true;
            p.bold = (fg & 8) != 0;
            return p;
        }
        p.fg = kAnsi[fg & 7] + ((view_.sixteen && (fg & 8)) ? 8 : 0);
        p.bold = !view_.sixteen && (fg & 8);
        p.bg = kAnsi[bg];
        return p;
    }

    // Sets the terminal's pen, sending only what differs. Attributes can only
    // be turned off all at once, which resets the colours too.
    void SetPen(const TermPen& want) {
        TermPen& pen = s_.pen;
        if ((pen.bold && !want.bold) || (pen.blink && !want.blink) || (pen.rev && !want.rev) ||
            (pen.ul && !want.ul)) {
            if (s_.acs_on) Emit(caps_.rmacs);
            s_.acs_on = false;
            Emit(caps_.sgr0);
            pen = TermPen{};
        }
        if (want.bold && !pen.bold) Emit(caps_.bold);
        if (want.blink && !pen.blink) Emit(caps_.blink);
        if (want.rev && !pen.rev) Emit(caps_.rev);
        if (want.ul && !pen.ul) Emit(caps_.smul);
        if (!view_.mono && want.fg != pen.fg && caps_.setaf) Emit(tiparm(caps_.setaf, *want.fg));
        if (!view_.mono && want.bg != pen.bg && caps_.setab) Emit(tiparm(caps_.setab, *want.bg));
        pen = want;
    }

    void MoveTo(int row, int col) {
        if (row == s_.row && col == s_.col) return;
        Emit(tiparm(caps_.cup, row, col));
        s_.row = row;
        s_.col = col;
    }

    // A cell where the locale is not UTF-8 and no line glyph fits: ASCII.
    static char Narrow(uint8_t ch) {
        if (ch >= 0x20 && ch < 0x7F) return char(ch);
        if (ch == 0 || ch == 0xFF) return ' ';
        if (ch >= 0x80) return kAsciiHigh[ch - 0x80];
        return '?';
    }

    TermShown& s_;
    const TermCaps& caps_;
    const TermView& view_;
    std::string& out_;
};

// A cell that a missing row may hold without loss: a blank or a box line.
bool Plain(uint8_t ch) {
    return ch == ' ' || ch == 0 || ch == 0xFF || (ch >= 0xB3 && ch <= 0xDA);
}

bool PlainRow(const uint8_t* page, int row) {
    for (int c = 0; c < SCREEN_COLS; c++)
        if (!Plain(page[(row * SCREEN_COLS + c) * 2])) return false;
    return true;
}

// Appends words to lines no wider than width; a word wider takes a line of
// its own.
std::vector<std::string> Wrap(const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    for (const char* p = text.c_str(); *p;) {
        while (*p == ' ') p++;
        const char* end = p;
        while (*end && *end != ' ') end++;
        std::string word(p, end);
        p = end;
        if (word.empty()) break;
        if (!line.empty() && int(line.size() + 1 + word.size()) > width) {
            lines.push_back(line);
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

bool Fits(const std::vector<std::string>& lines, int cols, int rows) {
    if (int(lines.size()) > rows) return false;
    for (const std::string& l : lines)
        if (int(l.size()) > cols) return false;
    return true;
}

}  // namespace

void term_append_cap(std::string* out, const char* s) {
    if (!s) return;
    for (; *s; s++) {
        if (size_t pad = PaddingAt(s))
            s += pad - 1;
        else
            *out += *s;
    }
}

void term_render(TermShown* shown, const uint8_t* page, const TermCursor& cursor,
                 const TermCaps& caps, const TermView& view, std::string* out) {
    Renderer r(shown, caps, view, out);
    if (!shown->valid) r.Clear();
    for (int row = view.first_row; row < view.first_row + view.rows; row++)
        for (int c = 0; c < SCREEN_COLS; c++) {
            uint8_t ch = page[(row * SCREEN_COLS + c) * 2];
            uint8_t attr = page[(row * SCREEN_COLS + c) * 2 + 1];
            uint16_t cell = uint16_t(ch | attr << 8);
            if (shown->valid && shown->cells[row][c] == cell) continue;
            r.Cell(view.top + row - view.first_row, view.left + c, ch, attr);
            shown->cells[row][c] = cell;
        }
    shown->valid = true;
    r.Cursor(cursor);
}

void term_fit_rows(const uint8_t* page, int lines, int* first_row, int* rows) {
    *first_row = 0;
    *rows = SCREEN_ROWS;
    if (lines >= SCREEN_ROWS) return;
    *rows = SCREEN_ROWS - 1;
    if (!PlainRow(page, SCREEN_ROWS - 1) && PlainRow(page, 0)) *first_row = 1;
}

std::vector<std::string> term_notice(int cols, int lines) {
    const std::string need = std::to_string(SCREEN_COLS) + " x " + std::to_string(SCREEN_ROWS - 1);
    std::vector<std::string> notice =
        Wrap("This terminal is " + std::to_string(cols) + " x " + std::to_string(lines) +
                 ". Lexora needs at least " + need + ": please enlarge it, or press Ctrl-C to quit.",
             cols);
    if (Fits(notice, cols, lines)) return notice;
    notice = Wrap("Needs " + need + ". Ctrl-C quits.", cols);
    // Narrower still: as much as fits.
    notice.resize(std::min(notice.size(), size_t(std::max(lines, 0))));
    for (std::string& l : notice) l.resize(std::min(l.size(), size_t(std::max(cols, 0))));
    return notice;
}
