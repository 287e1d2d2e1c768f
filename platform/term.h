// The terminal front's parts, private to platform/: the key decoder (bytes
// in, PC key codes out), the renderer (the cells shown and the cells wanted
// in, bytes out), the notice for a terminal too small, and the tty itself.
// The decoder and the renderer touch nothing outside their arguments, so
// they are tested from tables without a terminal.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/pcdefs.h"

// --- Keys (term_keys.cpp) ----------------------------------------------------

struct TermKeySeq {
    std::string bytes;   // what the terminal sends: from its Esc on, or one control byte
    int16_t key;         // the PC key code; 0 for a key the PC has not, dropped whole
};

struct TermKeyMap {
    std::vector<TermKeySeq> seqs;   // the first sequence that matches counts
    bool utf8 = true;               // characters come as UTF-8; else one byte each
    uint8_t high[128] = {};         // one-byte locales: byte 0x80 + i as code page 437, 0 none
};

// One key capability of a terminal's description.
struct TermKeyCap {
    std::string name;    // terminfo's name: "kcuu1", "kf13", "kLFT5"
    std::string bytes;   // what the key sends
};

// The PC key a terminfo key capability stands for; 0 where the PC has none.
int16_t term_cap_key(const std::string& name);

// The key map of a terminal: its own key sequences first (a key the PC has
// not as no key, so that it is dropped whole, unless the common emulators
// send the same bytes for a key it has), then the sequences of xterm, rxvt,
// the Linux console and the keypad in application mode that neither begin
// nor continue one of its own, for keys its description leaves out.
void term_load_keys(TermKeyMap* map, const std::vector<TermKeyCap>& caps);

// (front_term.cpp) The key capabilities of the terminal that terminfo's
// setupterm last loaded, extended ones included.
std::vector<TermKeyCap> term_key_caps();

// Turns the bytes a terminal sends into key codes. A lone Esc is a key once
// escdelay ms pass without a byte after it; Esc with a letter in the same
// burst is Alt + letter; Esc O waits as long, then is Alt + O. A control
// sequence (Esc [, or Esc O with parameter bytes) is read to its final byte
// by the rules of ECMA-48 however long it is and however slowly its pieces
// come, and becomes a key or nothing: never typed text. Where the map's
// sequences depart from those rules (the Linux console's Esc [ [ A, vt52's
// Esc ? q, Mach's Esc [ 9) the map decides.
class KeyDecoder {
public:
    static constexpr int kMaxKeys = 3;   // keys one byte can complete

    KeyDecoder(const TermKeyMap* map, int escdelay_ms) : map_(map), escdelay_(escdelay_ms) {}
    // Takes one byte; the keys it completes go to out, counted.
    int Feed(uint8_t byte, int16_t out[kMaxKeys]);
    // How long the decoder waits for the next byte before Expire: -1 when
    // it holds nothing that a pause decides (nothing, or a control sequence,
    // which waits for its final byte).
    int PendingWait() const;
    // The wait has passed: what is held becomes its key (lone Esc, Alt + O)
    // or is dropped (a character cut short). Returns the keys, counted.
    int Expire(int16_t out[kMaxKeys]);

private:
    enum State : uint8_t {
        GROUND,
        ESC,        // Esc
        ESC_PAIR,   // Esc and a byte that a key of the map goes on from
        SS3,        // Esc O
        CSI,        // a control sequence before its final byte
        BROKEN,     // a control sequence with a byte none holds, read to its end
        ENDED,      // a whole control sequence that a key of the map goes on from
        UTF8,       // a character's first bytes
        // What a byte does by the rules alone (never the state kept):
        END, CUT, ALT_O, PAIR, FALL,
    };
    int Ground(uint8_t byte, int16_t* out);
    State Next(uint8_t byte);
    int Utf8(uint8_t byte, int16_t* out);
    int PairKeys(uint8_t second, int16_t* out) const;
    std::optional<int16_t> Match(bool* longer) const;
    void Keep(uint8_t byte);
    void Reset();

    // Longest sequence kept for matching; a longer one is read to its end
    // and dropped.
    static constexpr size_t kMaxSeq = 32;

    const TermKeyMap* map_;
    int escdelay_;
    State state_ = GROUND;
    bool intermediate_ = false;   // the control sequence has an intermediate byte
    std::string seq_;             // the sequence or character so far
    int utf8_left_ = 0;           // continuation bytes still to come
};

// The key code of one character typed (Unicode), 0 when it has none: Enter,
// Backspace and the control keys as the PC gives them.
int16_t term_char_key(char32_t c);

// --- Drawing (term_draw.cpp) -------------------------------------------------

// The terminal's capability strings, null where it has none.
struct TermCaps {
    const char *cup = nullptr, *sgr0 = nullptr, *setaf = nullptr, *setab = nullptr;
    const char *bold = nullptr, *blink = nullptr, *rev = nullptr, *smul = nullptr;
    const char *smacs = nullptr, *rmacs = nullptr, *acsc = nullptr;
    const char *civis = nullptr, *cnorm = nullptr, *cvvis = nullptr;
    const char *rmam = nullptr, *smam = nullptr, *clear = nullptr;
    bool last_cell_scrolls = false;   // writing the bottom-right cell scrolls the screen
};

// How the PC's screen sits on the terminal: rows first_row .. first_row +
// rows - 1 of the page at the terminal's row top, column left.
struct TermView {
    int lines = SCREEN_ROWS, cols = SCREEN_COLS;   // the terminal's size
    int top = 0, left = 0;
    int first_row = 0, rows = SCREEN_ROWS;
    bool utf8 = true;      // glyphs as UTF-8; else ASCII and the line-drawing set
    bool mono = false;     // the monochrome adapter's attributes
    bool sixteen = false;  // 16 foreground colours; else bright via bold
};

// What the terminal's pen is set to (colours as terminal colour numbers).
struct TermPen {
    std::optional<int> fg, bg;   // none: not known
    bool bold = false, blink = false, rev = false, ul = false;
};

// What the terminal shows, as far as the renderer knows it.
struct TermShown {
    uint16_t cells[SCREEN_ROWS][SCREEN_COLS];   // character | attribute << 8
    bool valid = false;     // cells hold the screen; else all is drawn
    std::optional<int> cursor;   // 0 hidden, 1 normal, 2 very visible; none: not known
    TermPen pen;   // set by the clear that a screen not valid starts with
    bool acs_on = false;
    std::optional<int> row, col;   // the terminal's cursor; none: not known
};

// The BIOS cursor: position on the page and shape.
struct TermCursor {
    int row, col;
    uint8_t start, end;
};

// Appends to out the bytes that bring the terminal from what it shows to the
// page (SCREEN_ROWS x SCREEN_COLS cells, character then attribute) with the
// cursor; only cells that differ are sent.
void term_render(TermShown* shown, const uint8_t* page, const TermCursor& cursor,
                 const TermCaps& caps, const TermView& view, std::string* out);

// Which rows of the page a terminal of `lines` rows shows: all of them when
// it has room; on one row less, the last row when it holds nothing but
// blanks and box lines, else the first such row.
void term_fit_rows(const uint8_t* page, int lines, int* first_row, int* rows);

// The notice for a terminal smaller than the screen, broken into lines of at
// most cols characters at blanks; a shorter text where the long one would not
// fit in `lines` rows.
std::vector<std::string> term_notice(int cols, int lines);

// A capability string without its padding requests ("$<5>"), which no
// terminal we drive needs and which would show as text.
void term_append_cap(std::string* out, const char* cap);

// --- The tty (term_tty.cpp) ------------------------------------------------------

// Takes the terminal: raw mode, the signal handlers and the wake-up pipe;
// reset is what gives the screen back (sent at exit and on a fatal signal).
bool tty_open(const std::string& reset);
// Gives the terminal back (once); nothing is written to a terminal gone.
void tty_close();
// Writes every byte; false once the terminal is gone.
bool tty_write(const std::string& bytes);
// Waits up to ms (negative: for ever) for bytes, a signal or a resize; reads
// what came into buf. Returns bytes read, 0 for none; a terminal that hung
// up reads none, and tty_take_signal tells of it.
int tty_wait(int ms, uint8_t* buf, size_t size);
int tty_take_signal();       // the signal that asks the program to end (SIGHUP once the terminal is gone); 0 none
unsigned tty_quit_count();   // signals that asked the program to end, so far
void tty_nap(int ms);        // sleeps up to ms, less when a signal comes
bool tty_take_stop();        // SIGTSTP came since last asked
bool tty_take_continue();    // SIGCONT came since last asked
// Gives the terminal back as at exit and stops the process; returns when it
// is continued. tty_resume then takes raw mode again; the front draws.
void tty_suspend();
void tty_resume();
bool tty_take_resize();      // the terminal changed size since last asked
bool tty_size(int* lines, int* cols);
