// The terminal front: shows the active video page on the controlling terminal
// and turns the terminal's keys into PC key codes.
//
// terminfo describes the terminal; the tty, the key decoder and the renderer
// are our own. The cells go out only when the program waits (Show, ReadKey,
// Sleep), and only those that differ from what the terminal shows, so a
// clock ticking in a corner costs a few bytes a second. The 80 x 25 screen
// is centred on a larger terminal; on one of 24 rows it is shown without a
// row that holds nothing but box lines; a smaller one gets a notice until it
// grows, while the program goes on (its clock too).
#include <curses.h>
#include <langinfo.h>
#include <term.h>
#include <unistd.h>
#undef lines
#undef columns

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <algorithm>
#include <deque>
#include <optional>

#include "platform/cp437.h"
#include "platform/hostclock.h"
#include "platform/pc.h"
#include "platform/term.h"

namespace {

// Esc alone waits this long for the rest of a key, unless ESCDELAY says
// otherwise: quick for a person, long enough for most network links.
constexpr int kDefaultEscDelay = 100;

TermCaps caps;
TermKeyMap keymap;
TermView view;
TermShown shown;
bool too_small = false;   // the notice is up
std::string start_seq;    // what takes the screen: the alternate screen, keypad mode

// A capability string of the terminal, null where it has none.
const char* Cap(const char* name) {
    char* s = tigetstr(name);
    return (s && s != reinterpret_cast<char*>(-1) && *s) ? s : nullptr;
}

void LoadCaps() {
    caps.cup = Cap("cup");
    caps.sgr0 = Cap("sgr0");
    caps.setaf = Cap("setaf");
    caps.setab = Cap("setab");
    caps.bold = Cap("bold");
    caps.blink = Cap("blink");
    caps.rev = Cap("rev");
    caps.smul = Cap("smul");
    caps.smacs = Cap("smacs");
    caps.rmacs = Cap("rmacs");
    caps.acsc = Cap("acsc");
    caps.civis = Cap("civis");
    caps.cnorm = Cap("cnorm");
    caps.cvvis = Cap("cvvis");
    caps.rmam = Cap("rmam");
    caps.smam = Cap("smam");
    caps.clear = Cap("clear");
    caps.last_cell_scrolls = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
}

}  // namespace

std::vector<TermKeyCap> term_key_caps() {
    std::vector<TermKeyCap> caps;
    auto add = [&caps](const char* name) {
        if (name[0] != 'k') return;
        if (const char* s = Cap(name)) caps.push_back({name, s});
    };
    for (int i = 0; strnames[i]; i++) add(strnames[i]);
    // The extended names follow the extended booleans and numbers.
    const TERMTYPE& type = cur_term->type;
    int first = type.ext_Booleans + type.ext_Numbers;
    for (int i = 0; i < type.ext_Strings; i++) add(type.ext_Names[first + i]);
    return caps;
}

namespace {

// The terminal's keys and, in a one-byte locale, what its characters are.
void LoadKeys(bool utf8) {
    term_load_keys(&keymap, term_key_caps());
    keymap.utf8 = utf8;
    for (int b = 0x80; b < 0x100; b++) {
        wint_t w = btowc(b);
        keymap.high[b - 0x80] = uint8_t(w == WEOF ? 0 : term_char_key(char32_t(w)));
    }
}

int EscDelay() {
    const char* s = std::getenv("ESCDELAY");
    if (!s || !*s) return kDefaultEscDelay;
    char* end;
    long ms = std::strtol(s, &end, 10);
    return (*end || ms < 0 || ms > 10000) ? kDefaultEscDelay : int(ms);
}

KeyDecoder decoder(&keymap, kDefaultEscDelay);
std::deque<int16_t> keys;   // decoded and not yet taken

long NowMs() {
    using namespace std::chrono;
    return long(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void ShowNotice() {
    std::string out;
    term_append_cap(&out, caps.sgr0);
    term_append_cap(&out, caps.clear);
    std::vector<std::string> lines = term_notice(view.cols, view.lines);
    for (size_t i = 0; i < lines.size(); i++) {
        term_append_cap(&out, tiparm(caps.cup, int(i), 0));
        out += lines[i];
    }
    term_append_cap(&out, caps.civis);
    tty_write(out);
    shown = TermShown{};
}

// Brings the terminal up to date with the active page: changed cells only.
void Draw() {
    if (view.lines < SCREEN_ROWS - 1 || view.cols < SCREEN_COLS) {
        if (!too_small) ShowNotice();
        too_small = true;
        return;
    }
    if (too_small) shown.valid = false;
    too_small = false;
    uint8_t mode, cols, page;
    bios_get_mode(&mode, &cols, &page);
    uint8_t cells[SCREEN_ROWS * SCREEN_COLS * 2];
    pc_vread(pc_video_segment(), uint32_t(page) * VIDEO_PAGE_BYTES, cells, sizeof cells);
    int first, rows;
    term_fit_rows(cells, view.lines, &first, &rows);
    if (first != view.first_row || rows != view.rows) shown.valid = false;
    view.first_row = first;
    view.rows = rows;
    view.top = (view.lines - rows) / 2;
    view.left = (view.cols - SCREEN_COLS) / 2;
    TermCursor cursor{};
    uint8_t row, col;
    bios_get_cursor(page, &row, &col);
    cursor.row = row;
    cursor.col = col;
    bios_get_cursor_shape(&cursor.start, &cursor.end);
    std::string out;
    term_render(&shown, cells, cursor, caps, view, &out);
    tty_write(out);
}

// The terminal has a new size: everything is drawn again.
void Resized() {
    tty_size(&view.lines, &view.cols);
    shown.valid = false;
    too_small = false;
    Draw();
}

// The program goes on after a stop: raw mode, the alternate screen and the
// whole screen again, at the size the terminal has now.
void Retake() {
    tty_resume();
    tty_write(start_seq);
    tty_take_continue();
    Resized();
}

class TerminalFront : public PcFront {
public:
    void Show() override { Draw(); }

    // Keys decoded, signals and resizes are seen between waits for bytes; a
    // signal or a hang-up ends the read with a request to end the program.
    int ReadKey(int wait_ms) override {
        Draw();
        std::optional<long> deadline;
        if (wait_ms >= 0) deadline = NowMs() + wait_ms;
        for (;;) {
            while (!keys.empty()) {
                int key = keys.front();
                keys.pop_front();
                if (key == 3 || !too_small) return key;   // Ctrl-C quits, small or not
            }
            if (int sig = tty_take_signal()) {
                pc_request_quit(sig);
                return KEY_NONE;
            }
            if (tty_take_stop()) {
                tty_suspend();
                Retake();
            }
            if (tty_take_continue()) Retake();
            if (tty_take_resize()) Resized();
            long now = NowMs();
            int16_t out[KeyDecoder::kMaxKeys];
            if (held_since_ && now >= *held_since_ + decoder.PendingWait()) {
                for (int i = 0, n = decoder.Expire(out); i < n; i++) keys.push_back(out[i]);
                held_since_.reset();
                continue;
            }
            if (deadline && now >= *deadline) return KEY_NONE;
            long wait = deadline ? *deadline - now : -1;   // -1: for ever
            if (held_since_) {
                long rest = *held_since_ + decoder.PendingWait() - now;
                wait = deadline ? std::min(wait, rest) : rest;
            }
            uint8_t buf[256];
            int n = tty_wait(int(wait), buf, sizeof buf);
            for (int i = 0; i < n; i++)
                for (int j = 0, k = decoder.Feed(buf[i], out); j < k; j++) keys.push_back(out[j]);
            if (n > 0) {
                if (decoder.PendingWait() >= 0)
                    held_since_ = NowMs();
                else
                    held_since_.reset();
            }
        }
    }

    uint32_t DayMillis() override { return host_day_millis(); }

    int32_t CalendarTime() override { return host_time(); }

    int32_t MillisToNextSecond() override { return host_ms_to_next_second(); }

    void Sleep(int ms) override {
        Draw();
        host_sleep_ms(ms);
    }

    unsigned EndRequests() override { return tty_quit_count(); }

    void Nap(int ms) override { tty_nap(ms); }

    [[noreturn]] void Exit(int status) override {
        tty_close();
        std::exit(status);
    }

private:
    std::optional<long> held_since_;   // when the decoder began to hold a part of a key
};

TerminalFront* the_front = nullptr;

// A terminal we cannot draw on (known: terminfo describes it): say why and
// what to do, and end the program.
[[noreturn]] void Unusable(const char* term, bool known) {
    const char* prog = program_invocation_short_name;
    if (!term || !*term)
        std::fprintf(stderr, "%s: TERM is not set, so the terminal cannot show a full screen; "
                     "run it in a terminal such as xterm, or set TERM\n", prog);
    else if (!known)
        std::fprintf(stderr, "%s: terminal type '%s' is not known on this system; "
                     "run it in a terminal such as xterm, or set TERM\n", prog, term);
    else
        std::fprintf(stderr, "%s: terminal type '%s' cannot show a full screen; "
                     "run it in a terminal such as xterm, or set TERM\n", prog, term);
    std::exit(1);
}

std::string ResetSequence() {
    std::string reset;
    for (const char* name : {"rmacs", "sgr0", "cnorm", "rmkx"}) term_append_cap(&reset, Cap(name));
    // Where the terminal has no alternate screen, the shell would go on in
    // the middle of the program's screen: clear it instead.
    term_append_cap(&reset, Cap("rmcup") ? Cap("rmcup") : Cap("clear"));
    return reset;
}

}  // namespace

PcFront* pc_terminal_front() {
    if (the_front) return the_front;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return nullptr;
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    view.utf8 = codeset && std::strcmp(codeset, "UTF-8") == 0;
    const char* term = std::getenv("TERM");
    // Asked for, so that setupterm fails instead of ending the program; a
    // printing terminal it refuses too, though it found it: found is 1.
    int found = 0;
    if (!term || !*term || setupterm(term, STDOUT_FILENO, &found) != OK) Unusable(term, found == 1);
    LoadCaps();
    if (!caps.cup) Unusable(term, true);
    const char* no_color = std::getenv("NO_COLOR");
    int colours = tigetnum("colors");
    view.mono = (no_color && *no_color) || colours < 8 || !caps.setaf || !caps.setab;
    view.sixteen = colours >= 16;
    LoadKeys(view.utf8);
    decoder = KeyDecoder(&keymap, EscDelay());
    if (!tty_size(&view.lines, &view.cols)) {
        view.lines = tigetnum("lines") > 0 ? tigetnum("lines") : SCREEN_ROWS;
        view.cols = tigetnum("cols") > 0 ? tigetnum("cols") : SCREEN_COLS;
    }
    if (!tty_open(ResetSequence())) return nullptr;
    term_append_cap(&start_seq, Cap("smcup"));
    term_append_cap(&start_seq, Cap("smkx"));
    tty_write(start_seq);
    if (view.mono) bios_set_mode(7);
    the_front = new TerminalFront;
    return the_front;
}
