// The emulated PC: video memory, the BIOS video state, the DOS console and
// the clocks, with a front that shows the screen and supplies keys and time.
#include "platform/pc.h"

#include "platform/hostclock.h"
#include "platform/pcdefs.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

using Segment = std::array<uint8_t, VIDEO_SEG_BYTES>;

// Every cell a blank in attribute 7, as the BIOS leaves the screen.
constexpr Segment BlankSegment() {
    Segment s{};
    for (uint32_t i = 0; i < VIDEO_SEG_BYTES; i += 2) {
        s[i] = ' ';
        s[i + 1] = 7;
    }
    return s;
}

constexpr int kPages = 8;
// About one tick of the BIOS clock, which polls and idle waits let pass.
constexpr int kTickMs = 55;
constexpr int kRows = SCREEN_ROWS;
constexpr int kCols = SCREEN_COLS;

struct CursorPos {
    uint8_t row, col;
};

// The PC at power-on, which a reset brings back.
struct PcState {
    Segment colour_memory = BlankSegment();
    Segment mono_memory = BlankSegment();
    uint8_t video_mode = 3;
    uint8_t active_page = 0;
    CursorPos cursors[kPages] = {};
    uint8_t shape_start = 12, shape_end = 13;
    uint8_t status_port = 0;
    int pending_key = KEY_NONE;    // a key that dos_kbhit saw and dos_getch has yet to read
    std::optional<uint8_t> pending_scan;   // the second byte of an extended key
    PCQUITFN quit_routine = nullptr;
    int quit_sig = 0;          // the pending request to end the program
    bool quitting = false;     // the quit routine is running
    unsigned quit_mark = 0;    // the front's end requests when the routine began
};

constinit PcState state;
PcFront* front = nullptr;
sigset_t held_before;      // the signal mask before pc_hold_signals
bool holding = false;

// The front's count of signals that asked the program to end; none without one.
unsigned FrontEndRequests() {
    return front ? front->EndRequests() : 0;
}

uint8_t* Memory(uint16_t seg) {
    if (seg == SEG_COLOUR) return state.colour_memory.data();
    if (seg == SEG_MONO) return state.mono_memory.data();
    return nullptr;
}

// The part of the n bytes at off that lies inside the segment: where it
// starts, and its length in *len; null when none of it does.
uint8_t* Inside(uint16_t seg, uint32_t off, size_t n, size_t* len) {
    uint8_t* mem = Memory(seg);
    if (!mem || off >= VIDEO_SEG_BYTES) return nullptr;
    *len = std::min<size_t>(n, VIDEO_SEG_BYTES - off);
    return mem + off;
}

uint8_t* ActivePage() {
    return Memory(pc_video_segment()) + state.active_page * VIDEO_PAGE_BYTES;
}

// Copies cells left..right of row `from` to row `to` of the page.
void CopyRow(uint8_t* page, int to, int from, int left, int right) {
    std::memmove(page + (to * kCols + left) * 2, page + (from * kCols + left) * 2,
                 (right - left + 1) * 2);
}

void BlankRow(uint8_t* page, int r, int left, int right, uint8_t attr) {
    for (int c = left; c <= right; c++) {
        page[(r * kCols + c) * 2] = ' ';
        page[(r * kCols + c) * 2 + 1] = attr;
    }
}

// Scrolls the rectangle of the active page, clipped to the screen; lines 0,
// or as many lines as the rectangle has rows, blanks it all.
void Scroll(bool up, uint8_t lines, uint8_t attr, uint8_t top, uint8_t left,
            uint8_t bottom, uint8_t right) {
    int b = bottom < kRows ? bottom : kRows - 1;
    int r = right < kCols ? right : kCols - 1;
    if (top > b || left > r) return;
    uint8_t* page = ActivePage();
    int rows = b - top + 1;
    int n = lines == 0 ? rows : std::min<int>(lines, rows);
    if (up) {
        for (int row = top; row <= b - n; row++) CopyRow(page, row, row + n, left, r);
        for (int row = b - n + 1; row <= b; row++) BlankRow(page, row, left, r, attr);
    } else {
        for (int row = b; row >= top + n; row--) CopyRow(page, row, row - n, left, r);
        for (int row = top; row < top + n; row++) BlankRow(page, row, left, r, attr);
    }
}

// Ends the program when it was asked to: the quit routine has its say once,
// then the program ends with the status a shell expects of the signal.
void quit_check() {
    if (!state.quit_sig || state.quitting) return;
    state.quitting = true;
    state.quit_mark = FrontEndRequests();
    if (state.quit_routine) state.quit_routine(state.quit_sig);
    pc_exit(128 + state.quit_sig);
}

// The next key code from the front, waiting as long as it takes; a request
// to end the program ends the wait.
int ReadFrontKey() {
    if (!front) pc_exit(1);   // a PC without a keyboard: a read ends the program
    int key;
    do {
        key = front->ReadKey(-1);
        if (key == 3) pc_request_quit(SIGINT);
        quit_check();
    } while (key == KEY_NONE || key == 0);
    return key;
}

}  // namespace

// --- Video memory ----------------------------------------------------------

uint8_t pc_peek(uint16_t seg, uint32_t off) {
    uint8_t* mem = Memory(seg);
    return (mem && off < VIDEO_SEG_BYTES) ? mem[off] : 0;
}

void pc_poke(uint16_t seg, uint32_t off, uint8_t value) {
    uint8_t* mem = Memory(seg);
    if (mem && off < VIDEO_SEG_BYTES) mem[off] = value;
}

void pc_vread(uint16_t seg, uint32_t off, uint8_t* dst, size_t n) {
    std::memset(dst, 0, n);
    size_t len;
    if (const uint8_t* p = Inside(seg, off, n, &len)) std::memcpy(dst, p, len);
}

void pc_vwrite(uint16_t seg, uint32_t off, const uint8_t* src, size_t n) {
    size_t len;
    if (uint8_t* p = Inside(seg, off, n, &len)) std::memcpy(p, src, len);
}

uint16_t pc_video_segment() {
    return state.video_mode == 7 ? SEG_MONO : SEG_COLOUR;
}

// --- BIOS video ------------------------------------------------------------

void bios_set_cursor_shape(uint8_t start, uint8_t end) {
    state.shape_start = start;
    state.shape_end = end;
}

void bios_get_cursor_shape(uint8_t* start, uint8_t* end) {
    *start = state.shape_start;
    *end = state.shape_end;
}

void bios_set_cursor(uint8_t page, uint8_t row, uint8_t col) {
    if (page < kPages) state.cursors[page] = {row, col};
}

void bios_get_cursor(uint8_t page, uint8_t* row, uint8_t* col) {
    CursorPos pos = page < kPages ? state.cursors[page] : CursorPos{0, 0};
    *row = pos.row;
    *col = pos.col;
}

void bios_scroll_up(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left,
                    uint8_t bottom, uint8_t right) {
    Scroll(true, lines, attr, top, left, bottom, right);
}

void bios_scroll_down(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left,
                      uint8_t bottom, uint8_t right) {
    Scroll(false, lines, attr, top, left, bottom, right);
}

// From the page's cursor on, continuing onto the following rows and stopping
// at the end of the page; the cursor stays where it is. A cursor off the
// screen writes nothing.
void bios_write_char_attr(uint8_t page, uint8_t ch, uint8_t attr, uint16_t count) {
    if (page >= kPages) return;
    CursorPos pos = state.cursors[page];
    if (pos.col >= kCols) return;   // below the last row, the loop ends at once
    uint8_t* mem = Memory(pc_video_segment()) + page * VIDEO_PAGE_BYTES;
    for (int cell = pos.row * kCols + pos.col; count > 0 && cell < kRows * kCols; cell++, count--) {
        mem[cell * 2] = ch;
        mem[cell * 2 + 1] = attr;
    }
}

void bios_get_mode(uint8_t* mode, uint8_t* cols, uint8_t* page) {
    *mode = state.video_mode;
    *cols = kCols;
    *page = state.active_page;
}

// As the BIOS does on a mode set: the new screen blank, page 0, cursors home.
void bios_set_mode(uint8_t mode) {
    state.video_mode = mode == 7 ? 7 : 3;
    (mode == 7 ? state.mono_memory : state.colour_memory) = BlankSegment();
    state.active_page = 0;
    for (CursorPos& c : state.cursors) c = {0, 0};
}

void bios_set_active_page(uint8_t page) {
    if (page < kPages) state.active_page = page;
}

uint8_t pc_inport(uint16_t port) {
    if (port != 0x3DA) return 0xFF;
    state.status_port ^= 0x09;
    return state.status_port;
}

// --- Clocks ----------------------------------------------------------------

uint32_t bios_ticks() {
    uint64_t ms = front ? front->DayMillis() : host_day_millis();
    return static_cast<uint32_t>(ms * TICKS_PER_DAY / 86'400'000);
}

int32_t pc_time() {
    if (front) return front->CalendarTime();
    return host_time();
}

bool pc_localtime(int32_t t, std::tm* out) {
    std::time_t tt = t;
    return localtime_r(&tt, out) != nullptr;
}

int32_t pc_ms_to_next_second() {
    int32_t ms = front ? front->MillisToNextSecond() : host_ms_to_next_second();
    return std::clamp<int32_t>(ms, 1, 1000);
}

void pc_idle() {
    if (front)
        front->Sleep(kTickMs);
    else
        host_sleep_ms(kTickMs);
}

// --- DOS console -----------------------------------------------------------

int dos_getch() {
    if (state.quitting) return 27;   // Esc
    if (state.pending_scan) {
        uint8_t scan = *state.pending_scan;
        state.pending_scan.reset();
        return scan;
    }
    quit_check();
    int key = state.pending_key;
    state.pending_key = KEY_NONE;
    if (key == KEY_NONE) key = ReadFrontKey();
    if (key >= 256) {
        state.pending_scan = uint8_t(key - 256);
        return 0;
    }
    return key & 0xFF;
}

bool dos_kbhit() {
    return dos_kbwait(kTickMs);
}

bool dos_kbwait(int32_t ms) {
    if (state.pending_scan || state.pending_key != KEY_NONE) return true;
    if (!front || state.quitting) return true;   // the next read ends the program, or gets Esc
    quit_check();
    int key = front->ReadKey(ms);
    if (key == 3) pc_request_quit(SIGINT);
    quit_check();   // Ctrl-C ends the program here
    if (key == KEY_NONE || key == 0) return false;
    state.pending_key = key;
    return true;
}

// --- Program end and fronts ------------------------------------------------

void pc_set_quit_routine(PCQUITFN fn) {
    state.quit_routine = fn;
}

void pc_request_quit(int sig) {
    if (!state.quit_sig) state.quit_sig = sig;
}

int pc_quit_signal() {
    return state.quit_sig;
}

namespace {

bool AskedToEnd() {
    unsigned n = FrontEndRequests();
    return state.quitting ? n > state.quit_mark : state.quit_sig != 0 || n > 0;
}

}  // namespace

bool pc_end_requested() {
    return state.quit_sig != 0 || FrontEndRequests() > 0;
}

bool pc_pause(int32_t ms) {
    if (AskedToEnd()) return false;
    if (front)
        front->Nap(ms);
    else
        host_sleep_ms(ms);
    return !AskedToEnd();
}

// The program's own faults stay deliverable: blocked, they would end it
// without the terminal given back.
void pc_hold_signals() {
    if (holding) return;
    sigset_t all;
    sigfillset(&all);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) sigdelset(&all, sig);
    holding = sigprocmask(SIG_BLOCK, &all, &held_before) == 0;
}

void pc_release_signals() {
    if (!holding) return;
    holding = false;
    sigprocmask(SIG_SETMASK, &held_before, nullptr);
}

void pc_exit(int status) {
    if (front) front->Exit(status);
    std::exit(status);
}

void pc_set_front(PcFront* f) {
    front = f;
}

PcFront* pc_front() {
    return front;
}

void pc_reset() {
    state = PcState{};
    pc_release_signals();
}
