// The terminal front: shows the active video page on the controlling terminal
// and turns the terminal's keys into PC key codes, with ncursesw.
//
// curses sets the terminal up, reads and decodes the keys and gives the
// terminal back. The cells themselves are sent with the terminal's own
// capability strings: only when the program waits (Show, ReadKey, Sleep),
// only the cells that differ from what the terminal already shows, and
// without the attribute reset curses adds after every update, so that a
// clock ticking in a corner costs a few bytes a second. Every byte is drawn
// as its code page 437 glyph, so nothing in video memory can reach the
// terminal as a control sequence.
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <initializer_list>
#include <string>

#include "platform/cp437.h"
#include "platform/hostclock.h"
#include "platform/pc.h"

namespace {

constexpr int kRows = 25;
constexpr int kCols = 80;

// What the terminal shows: the character and attribute of every cell, valid
// only after a full draw.
uint16_t shown[kRows][kCols];
bool shown_valid = false;
int shown_cursor = -1;      // 0 hidden, 1 normal, 2 very visible; -1 unknown
bool too_small = false;     // the terminal is under 80 x 25; a notice is up

bool utf8 = false;          // the locale can show every glyph
bool single_byte = false;   // every byte typed is one character of the locale
bool mono = false;          // no colours: the PC runs in mode 7
bool sixteen = false;       // 16 foreground colours; else bright via bold
int pending = KEY_NONE;     // a key read after Esc that was not part of Alt+letter

// Extra keys found through terminfo or defined by us: curses code -> PC code.
struct ExtraKey {
    int curses, pc;
};
ExtraKey extra_keys[64];
int extra_count = 0;

// Given back on exit and on a fatal signal; the reset is written with write(2)
// from a signal handler, so it is prepared in advance.
struct termios saved_tty;
bool have_saved_tty = false;
volatile sig_atomic_t active = 0;
char reset_seq[512];
size_t reset_len = 0;
size_t rmcup_len = 0;     // the alternate-screen exit at the end of reset_seq
bool clear_at_end = false; // no alternate screen: the end of reset_seq clears instead

// What the terminal's pen is set to: colours (curses numbers, -1 unknown)
// and attributes; the line-drawing set is tracked apart.
struct Pen {
    int fg = -1, bg = -1;
    bool bold = false, blink = false, rev = false, ul = false;
};
Pen pen;
bool pen_known = false;
bool acs_on = false;
int cur_row = -1, cur_col = -1;   // where the terminal's cursor is, -1 unknown
std::string out;                  // bytes of the update being made

// The terminal's capability strings, null where it has none.
struct Caps {
    const char *cup, *sgr0, *setaf, *setab, *bold, *blink, *rev, *smul;
    const char *smacs, *rmacs, *civis, *cnorm, *cvvis, *rmam, *smam;
    bool last_cell_scrolls;   // writing the bottom-right cell scrolls the screen
};
Caps caps;

// PC colour number -> curses colour (the PC orders blue, green, red; ANSI red, green, blue).
constexpr short kAnsi[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                            COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Letters as PC scan codes, for Alt+letter (256 + scan code).
constexpr uint8_t kLetterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// ASCII stand-ins for bytes 0x80..0xFF where the locale is not UTF-8; the
// box and block glyphs come from the terminal's line-drawing set first.
constexpr char kAsciiHigh[] =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?~~%%!<>"
    "################################################"
    "aBGpSsmtFTOd8fen=+><()/~o..vn2# ";
static_assert(sizeof kAsciiHigh == 129);

void WriteAll(const char* s, size_t n) {
    while (n > 0) {
        ssize_t w = write(STDOUT_FILENO, s, n);
        if (w <= 0) return;
        s += w;
        n -= size_t(w);
    }
}

// Gives the terminal back without curses: safe inside a signal handler.
void MinimalReset() {
    if (!active) return;
    active = 0;
    WriteAll(reset_seq, reset_len);
    if (have_saved_tty) tcsetattr(STDIN_FILENO, TCSANOW, &saved_tty);
}

void OnSignal(int sig) {
    MinimalReset();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Gives the terminal back through curses, at the normal end of the program.
// curses does not know the pen and cursor we set, so those are reset first.
void Restore() {
    if (!active) return;
    active = 0;
    WriteAll(reset_seq, reset_len - rmcup_len);
    endwin();
    if (clear_at_end) WriteAll(reset_seq + reset_len - rmcup_len, rmcup_len);
}

// Where a terminfo padding request "$<5>" or "$<2*/>" starts in s, its
// length; 0 if none starts there. No terminal we drive needs the delay, and
// sent as it stands it would show as text.
size_t PaddingAt(const char* s) {
    if (s[0] != '$' || s[1] != '<') return 0;
    size_t n = 2;
    while ((s[n] >= '0' && s[n] <= '9') || s[n] == '.' || s[n] == '*' || s[n] == '/') n++;
    return s[n] == '>' ? n + 1 : 0;
}

// A capability string of the terminal, null where it has none.
const char* Cap(const char* name) {
    char* s = tigetstr(name);
    return (s && s != reinterpret_cast<char*>(-1) && *s) ? s : nullptr;
}

void AppendCap(const char* name) {
    const char* s = Cap(name);
    if (!s) return;
    for (; *s; s++) {
        if (size_t pad = PaddingAt(s)) {
            s += pad - 1;
            continue;
        }
        if (reset_len + 1 >= sizeof reset_seq) return;
        reset_seq[reset_len++] = *s;
    }
}

void PrepareReset() {
    reset_len = 0;
    AppendCap("rmacs");
    AppendCap("sgr0");
    AppendCap("cnorm");
    AppendCap("rmkx");
    size_t before = reset_len;
    // Where the terminal has no alternate screen, the shell would go on in
    // the middle of the program's screen: clear it instead.
    clear_at_end = !Cap("rmcup");
    AppendCap(clear_at_end ? "clear" : "rmcup");
    rmcup_len = reset_len - before;
}

void InstallSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE})
        sigaction(sig, &sa, nullptr);
}

void AddExtraKey(int curses, int pc) {
    if (curses <= 0 || extra_count == int(sizeof extra_keys / sizeof extra_keys[0])) return;
    extra_keys[extra_count++] = {curses, pc};
}

// Ctrl+cursor keys have no standard curses code: take them from the
// terminal's extended capabilities, and define the xterm sequences where the
// terminal description lacks them. The cursor keys come in both the normal
// and the application form, whichever mode the terminal is in. The other
// keys get the sequences of xterm, rxvt and the Linux console where the
// description has none of its own (vt100 or ansi on a modern emulator).
void DefineExtraKeys() {
    struct Def {
        const char* cap;
        const char* seq;
        int pc;
    };
    static const Def defs[] = {
        {"kEND5", "\033[1;5F", 256 + 0x75}, {"kHOM5", "\033[1;5H", 256 + 0x77},
        {"kLFT5", "\033[1;5D", 256 + 0x73}, {"kRIT5", "\033[1;5C", 256 + 0x74},
        {"kPRV5", "\033[5;5~", 256 + 0x84}, {"kNXT5", "\033[6;5~", 256 + 0x76},
        {nullptr, "\033[H", 256 + 0x47},    {nullptr, "\033[F", 256 + 0x4F},
        {nullptr, "\033OH", 256 + 0x47},    {nullptr, "\033OF", 256 + 0x4F},
        {nullptr, "\033[1~", 256 + 0x47},   {nullptr, "\033[4~", 256 + 0x4F},
        {nullptr, "\033[A", 256 + 0x48},    {nullptr, "\033[B", 256 + 0x50},
        {nullptr, "\033[C", 256 + 0x4D},    {nullptr, "\033[D", 256 + 0x4B},
        {nullptr, "\033OA", 256 + 0x48},    {nullptr, "\033OB", 256 + 0x50},
        {nullptr, "\033OC", 256 + 0x4D},    {nullptr, "\033OD", 256 + 0x4B},
        {nullptr, "\033[7~", 256 + 0x47},   {nullptr, "\033[8~", 256 + 0x4F},
        {nullptr, "\033[5~", 256 + 0x49},   {nullptr, "\033[6~", 256 + 0x51},
        {nullptr, "\033[2~", 256 + 0x52},   {nullptr, "\033[3~", 256 + 0x53},
        {nullptr, "\033[Z", 256 + 0x0F},    {nullptr, "\033OP", 256 + 0x3B},
        {nullptr, "\033OQ", 256 + 0x3C},    {nullptr, "\033OR", 256 + 0x3D},
        {nullptr, "\033OS", 256 + 0x3E},    {nullptr, "\033[11~", 256 + 0x3B},
        {nullptr, "\033[12~", 256 + 0x3C},  {nullptr, "\033[13~", 256 + 0x3D},
        {nullptr, "\033[14~", 256 + 0x3E},  {nullptr, "\033[[A", 256 + 0x3B},
        {nullptr, "\033[[B", 256 + 0x3C},   {nullptr, "\033[[C", 256 + 0x3D},
        {nullptr, "\033[[D", 256 + 0x3E},   {nullptr, "\033[[E", 256 + 0x3F},
        {nullptr, "\033[15~", 256 + 0x3F},  {nullptr, "\033[17~", 256 + 0x40},
        {nullptr, "\033[18~", 256 + 0x41},  {nullptr, "\033[19~", 256 + 0x42},
        {nullptr, "\033[20~", 256 + 0x43},  {nullptr, "\033[21~", 256 + 0x44},
    };
    static_assert(sizeof defs / sizeof defs[0] <= sizeof extra_keys / sizeof extra_keys[0]);
    int next_private = KEY_MAX + 0x1000;
    for (const Def& d : defs) {
        if (d.cap) {
            if (const char* s = Cap(d.cap)) {
                int code = key_defined(s);
                if (code > 0) {
                    AddExtraKey(code, d.pc);
                    continue;
                }
            }
        }
        int code = key_defined(d.seq);
        if (code > 0) {
            if (code >= KEY_MAX) AddExtraKey(code, d.pc);   // standard codes map below
        } else if (code == 0 && define_key(d.seq, next_private) == OK) {
            AddExtraKey(next_private++, d.pc);
        }
    }
}

void LoadCaps() {
    caps = {Cap("cup"),   Cap("sgr0"),  Cap("setaf"), Cap("setab"), Cap("bold"),
            Cap("blink"), Cap("rev"),   Cap("smul"),  Cap("smacs"), Cap("rmacs"),
            Cap("civis"), Cap("cnorm"), Cap("cvvis"), Cap("rmam"),  Cap("smam"),
            tigetflag("am") > 0 && tigetflag("xenl") <= 0};
}

void SetupColours() {
    const char* no_color = std::getenv("NO_COLOR");
    int colours = tigetnum("colors");
    mono = (no_color && *no_color) || colours < 8 || !caps.setaf || !caps.setab;
    sixteen = !mono && colours >= 16;
}

// The pen for a PC attribute byte; a cell that the monochrome adapter would
// not show comes back as invisible.
Pen PenOf(uint8_t attr, bool* invisible) {
    int fg = attr & 0x0F, bg = (attr >> 4) & 7;
    Pen p;
    p.blink = (attr & 0x80) != 0;
    *invisible = false;
    if (mono) {
        if (bg == 7)
            p.rev = true;
        else if ((fg & 7) == 0)
            *invisible = true;
        else if ((fg & 7) == 1 && bg == 0)
            p.ul = true;
        p.bold = (fg & 8) != 0;
        return p;
    }
    p.fg = kAnsi[fg & 7] + ((sixteen && (fg & 8)) ? 8 : 0);
    p.bold = !sixteen && (fg & 8);
    p.bg = kAnsi[bg];
    return p;
}

// Appends a capability string (without its padding) or a glyph's bytes.
void Emit(const char* s) {
    if (!s) return;
    for (; *s; s++) {
        if (size_t pad = PaddingAt(s))
            s += pad - 1;
        else
            out += *s;
    }
}

// Sets the terminal's pen, sending only what differs. Attributes can only be
// turned off all at once, which resets the colours too.
void SetPen(const Pen& want) {
    if (!pen_known || (pen.bold && !want.bold) || (pen.blink && !want.blink) ||
        (pen.rev && !want.rev) || (pen.ul && !want.ul)) {
        if (acs_on) Emit(caps.rmacs);
        acs_on = false;
        Emit(caps.sgr0);
        pen = Pen{};
        pen_known = true;
    }
    if (want.bold && !pen.bold) Emit(caps.bold);
    if (want.blink && !pen.blink) Emit(caps.blink);
    if (want.rev && !pen.rev) Emit(caps.rev);
    if (want.ul && !pen.ul) Emit(caps.smul);
    if (!mono && want.fg != pen.fg) Emit(tiparm(caps.setaf, want.fg));
    if (!mono && want.bg != pen.bg) Emit(tiparm(caps.setab, want.bg));
    pen = want;
}

void MoveTo(int row, int col) {
    if (row == cur_row && col == cur_col) return;
    Emit(tiparm(caps.cup, row, col));
    cur_row = row;
    cur_col = col;
}

// The terminal's line-drawing character for a box or block glyph, or 0.
chtype AcsGlyph(uint8_t ch) {
    switch (cp437_unicode(ch)) {
    case 0x2500: case 0x2550: return ACS_HLINE;
    case 0x2502: case 0x2551: return ACS_VLINE;
    case 0x250C: case 0x2554: case 0x2552: case 0x2553: return ACS_ULCORNER;
    case 0x2510: case 0x2557: case 0x2555: case 0x2556: return ACS_URCORNER;
    case 0x2514: case 0x255A: case 0x2558: case 0x2559: return ACS_LLCORNER;
    case 0x2518: case 0x255D: case 0x255B: case 0x255C: return ACS_LRCORNER;
    case 0x251C: case 0x2560: case 0x255E: case 0x255F: return ACS_LTEE;
    case 0x2524: case 0x2563: case 0x2561: case 0x2562: return ACS_RTEE;
    case 0x252C: case 0x2566: case 0x2564: case 0x2565: return ACS_TTEE;
    case 0x2534: case 0x2569: case 0x2567: case 0x2568: return ACS_BTEE;
    case 0x253C: case 0x256C: case 0x256A: case 0x256B: return ACS_PLUS;
    case 0x2591: case 0x2592: case 0x2593: return ACS_CKBOARD;
    case 0x2588: case 0x2584: case 0x258C: case 0x2590: case 0x2580: case 0x25A0:
        return ACS_BLOCK;
    case 0x2191: case 0x25B2: return ACS_UARROW;
    case 0x2193: case 0x25BC: return ACS_DARROW;
    case 0x2192: case 0x25BA: return ACS_RARROW;
    case 0x2190: case 0x25C4: return ACS_LARROW;
    case 0x00B0: return ACS_DEGREE;
    case 0x00B1: return ACS_PLMINUS;
    case 0x2264: return ACS_LEQUAL;
    case 0x2265: return ACS_GEQUAL;
    case 0x03C0: return ACS_PI;
    case 0x00A3: return ACS_STERLING;
    case 0x2022: case 0x2219: case 0x00B7: case 0x25D8: case 0x25CB: case 0x25D9:
        return ACS_BULLET;
    case 0x2666: return ACS_DIAMOND;
    default: return 0;
    }
}

// A cell where the locale is not UTF-8: ASCII, the line-drawing set, or '?'.
chtype NarrowGlyph(uint8_t ch) {
    if (ch >= 0x20 && ch < 0x7F) return ch;
    if (chtype acs = AcsGlyph(ch)) return acs;
    if (ch == 0 || ch == 0xFF) return ' ';
    if (ch >= 0x80) return chtype(kAsciiHigh[ch - 0x80]);
    return '?';
}

void PutCell(int row, int col, uint8_t ch, uint8_t attr) {
    bool invisible;
    Pen want = PenOf(attr, &invisible);
    if (invisible) ch = ' ';
    bool corner = row == LINES - 1 && col == COLS - 1;
    if (corner && caps.last_cell_scrolls && !(caps.rmam && caps.smam)) return;
    MoveTo(row, col);
    SetPen(want);
    if (corner && caps.last_cell_scrolls) Emit(caps.rmam);
    if (utf8) {
        Emit(cp437_utf8(ch));
    } else {
        chtype glyph = NarrowGlyph(ch);
        bool alt = (glyph & A_ALTCHARSET) && caps.smacs && caps.rmacs;
        if (alt != acs_on) Emit(alt ? caps.smacs : caps.rmacs);
        acs_on = alt;
        char c = char(glyph & A_CHARTEXT);
        if (!alt && (c < 0x20 || c > 0x7E)) c = '?';
        out += c;
    }
    if (corner && caps.last_cell_scrolls) Emit(caps.smam);
    // After the last column the cursor waits at the margin: position unknown.
    cur_col = col + 1 < COLS ? col + 1 : -1;
    if (cur_col < 0) cur_row = -1;
}

// curses has drawn over the screen (the notice, a clear): nothing we knew of
// the terminal holds any more.
void Forget() {
    shown_valid = false;
    pen_known = false;
    acs_on = false;
    cur_row = cur_col = -1;
    shown_cursor = -1;
}

void ShowTooSmall() {
    clear();
    char text[120];
    std::snprintf(text, sizeof text,
                  "This terminal is %d x %d. Lexora needs 80 x 25: please enlarge it.",
                  COLS, LINES);
    mvaddstr(0, 0, text);
    curs_set(0);
    refresh();
    Forget();
    shown_cursor = 0;
}

void PlaceCursor() {
    uint8_t mode, cols, page, row, col, start, end;
    bios_get_mode(&mode, &cols, &page);
    bios_get_cursor(page, &row, &col);
    bios_get_cursor_shape(&start, &end);
    int want;
    if (row >= kRows || col >= kCols || (start & 0x20)) {
        want = 0;
    } else {
        // A tall cursor (the line editor's insert mode) shows as the very
        // visible one, where the terminal has it.
        int height = int(end & 0x1F) - int(start & 0x1F) + 1;
        want = (height >= 3 && caps.cvvis) ? 2 : 1;
        MoveTo(row, col);
    }
    if (want != shown_cursor) {
        // cvvis may only add to the normal cursor: go back to normal first.
        if (want == 0) Emit(caps.civis);
        if (want >= 1) Emit(caps.cnorm);
        if (want == 2) Emit(caps.cvvis);
        shown_cursor = want;
    }
}

// Brings the terminal up to date with the active page: changed cells only.
void Draw() {
    if (!active) return;
    if (LINES < kRows || COLS < kCols) {
        if (!too_small) ShowTooSmall();
        too_small = true;
        return;
    }
    if (too_small) {
        too_small = false;
        clear();
        refresh();
        Forget();
    }
    uint8_t mode, cols, page;
    bios_get_mode(&mode, &cols, &page);
    uint8_t cells[kRows * kCols * 2];
    pc_vread(pc_video_segment(), uint32_t(page) * VIDEO_PAGE_BYTES, cells, sizeof cells);
    out.clear();
    for (int r = 0; r < kRows; r++)
        for (int c = 0; c < kCols; c++) {
            uint8_t ch = cells[(r * kCols + c) * 2], attr = cells[(r * kCols + c) * 2 + 1];
            uint16_t cell = uint16_t(ch | attr << 8);
            if (shown_valid && shown[r][c] == cell) continue;
            PutCell(r, c, ch, attr);
            shown[r][c] = cell;
        }
    shown_valid = true;
    PlaceCursor();
    WriteAll(out.data(), out.size());
}

// Key codes of the cursor and function keys that curses reports by code.
int FunctionKey(int code) {
    switch (code) {
    case KEY_ENTER: return 13;
    case KEY_BACKSPACE: return 8;
    case KEY_BTAB: return 256 + 0x0F;
    case KEY_HOME: case KEY_A1: case KEY_FIND: return 256 + 0x47;
    case KEY_UP: return 256 + 0x48;
    case KEY_PPAGE: case KEY_A3: return 256 + 0x49;
    case KEY_LEFT: return 256 + 0x4B;
    case KEY_RIGHT: return 256 + 0x4D;
    case KEY_END: case KEY_C1: case KEY_SELECT: return 256 + 0x4F;
    case KEY_DOWN: return 256 + 0x50;
    case KEY_NPAGE: case KEY_C3: return 256 + 0x51;
    case KEY_IC: return 256 + 0x52;
    case KEY_DC: return 256 + 0x53;
    }
    if (code >= KEY_F(1) && code <= KEY_F(60)) {
        int n = code - KEY_F0;
        if (n <= 10) return 256 + 0x3A + n;           // F1..F10
        if (n == 11 || n == 12) return 256 + 0x7A + n;  // F11, F12
        int base = (n - 1) / 12, f = (n - 1) % 12 + 1;  // shifted sets of twelve
        if (f > 10) return KEY_NONE;
        if (base == 1) return 256 + 0x53 + f;         // Shift-F1..F10
        if (base == 2) return 256 + 0x5D + f;         // Ctrl-F1..F10
        if (base == 4) return 256 + 0x67 + f;         // Alt-F1..F10
        return KEY_NONE;
    }
    for (int i = 0; i < extra_count; i++)
        if (extra_keys[i].curses == code) return extra_keys[i].pc;
    return KEY_NONE;
}

// The key code of a character; KEY_NONE for one without a code page 437 form.
int CharKey(wint_t wc) {
    if (wc == '\n' || wc == '\r') return 13;
    if (wc == 127 || wc == 8) return 8;
    if (wc == 0) return KEY_NONE;
    if (wc < 0x20) return int(wc);
    int b = cp437_from_unicode(char32_t(wc));
    return b > 0 ? b : KEY_NONE;
}

int AltLetter(int key) {
    if (key >= 'a' && key <= 'z') return 256 + kLetterScan[key - 'a'];
    if (key >= 'A' && key <= 'Z') return 256 + kLetterScan[key - 'A'];
    return KEY_NONE;
}

// One key from curses, as get_wch gives it. Where each byte is a character
// of the locale, the bytes are read one by one and converted here: in the C
// locale get_wch would wait for ever to complete a byte above 127 and take
// every key after it. Such a byte that the locale does not define becomes a
// character with no code page 437 form, and so is dropped.
int GetWch(wint_t* wc) {
    if (!single_byte) return get_wch(wc);
    int c = getch();
    if (c == ERR) return ERR;
    if (c >= KEY_MIN) {
        *wc = wint_t(c);
        return KEY_CODE_YES;
    }
    wint_t w = btowc(c);
    *wc = w == WEOF ? wint_t(0xFFFD) : w;
    return OK;
}

long NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return long(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

// A read failed before its time: if the terminal has hung up, the program
// ends as it does on SIGHUP; otherwise wait a little, so a failing read
// cannot spin.
void TerminalGone() {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        MinimalReset();
        std::_Exit(128 + SIGHUP);
    }
    timespec ts{0, 10'000'000};
    nanosleep(&ts, nullptr);
}

// curses has taken the new size and blanked its screen: draw it all again.
void Resized() {
    clear();
    refresh();
    Forget();
    too_small = false;
    Draw();
}

// One key from curses within wait_ms (negative: for ever): its code, KEY_NONE
// on timeout. Keys without a PC code and resizes are absorbed.
int ReadCursesKey(int wait_ms) {
    long deadline = wait_ms < 0 ? 0 : NowMs() + wait_ms;
    for (;;) {
        int left = -1;
        if (wait_ms >= 0) {
            long rest = deadline - NowMs();
            left = rest > 0 ? int(rest) : 0;
        }
        timeout(left);
        wint_t wc;
        int rc = GetWch(&wc);
        if (rc == ERR) {
            if (wait_ms >= 0 && NowMs() >= deadline) return KEY_NONE;
            if (errno != EINTR) TerminalGone();
            continue;
        }
        int key;
        if (rc == KEY_CODE_YES) {
            if (wc == KEY_RESIZE) {
                Resized();
                continue;
            }
            key = FunctionKey(int(wc));
        } else {
            key = CharKey(wc);
        }
        if (key == 3) return key;               // Ctrl-C ends the program, small or not
        if (key != KEY_NONE && !too_small) return key;
        if (wait_ms >= 0 && NowMs() >= deadline) return KEY_NONE;
    }
}

class TerminalFront : public PcFront {
public:
    void Show() override { Draw(); }

    int ReadKey(int wait_ms) override {
        Draw();
        if (pending != KEY_NONE) {
            int key = pending;
            pending = KEY_NONE;
            return key;
        }
        int key = ReadCursesKey(wait_ms);
        if (key != 27) return key;
        return AfterEsc();
    }

private:
    // Esc with a letter in the same burst is how terminals send Alt+letter;
    // the rest of an escape sequence that curses does not know is dropped
    // whole, so that it never arrives as typed text.
    static int AfterEsc() {
        wint_t c;
        if (!NextChar(&c)) return 27;
        if (c == '[') {
            for (int n = 0; n < 16 && NextChar(&c); n++)
                if (c >= 0x40 && c <= 0x7E) break;   // the sequence's final byte
            return KEY_NONE;
        }
        if (c == 'O') {
            wint_t final;
            return NextChar(&final) ? KEY_NONE : AltLetter('O');
        }
        int alt = AltLetter(int(c));
        if (alt != KEY_NONE) return alt;
        pending = CharKey(c);
        return 27;
    }

    // The next plain character if one is already there.
    static bool NextChar(wint_t* c) {
        timeout(0);
        int rc = GetWch(c);
        if (rc == OK) return true;
        if (rc == KEY_CODE_YES && *c == KEY_RESIZE)
            Resized();
        else if (rc == KEY_CODE_YES)
            pending = FunctionKey(int(*c));
        return false;
    }

public:
    uint32_t DayMillis() override { return host_day_millis(); }

    int32_t CalendarTime() override { return host_time(); }

    void Sleep(int ms) override {
        Draw();
        host_sleep_ms(ms);
    }

    [[noreturn]] void Exit(int status) override {
        Restore();
        std::exit(status);
    }
};

TerminalFront* the_front = nullptr;

}  // namespace

PcFront* pc_terminal_front() {
    if (the_front) return the_front;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return nullptr;
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    utf8 = codeset && std::strcmp(codeset, "UTF-8") == 0;
    single_byte = MB_CUR_MAX == 1;
    have_saved_tty = tcgetattr(STDIN_FILENO, &saved_tty) == 0;
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (!screen) return nullptr;
    set_term(screen);
    active = 1;
    PrepareReset();
    InstallSignals();
    std::atexit(Restore);
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    set_escdelay(25);
    LoadCaps();
    if (!caps.cup) {
        Restore();
        return nullptr;
    }
    SetupColours();
    DefineExtraKeys();
    if (mono) bios_set_mode(7);
    clear();
    refresh();
    Forget();
    the_front = new TerminalFront;
    return the_front;
}
