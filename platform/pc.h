// The emulated PC: what the window library and both programs use where they
// would call the BIOS, touch video memory or read the DOS console.
//
// Video memory, the BIOS video state, the keyboard buffer and the clocks live
// here. A front (terminal, scripted, console) shows the active page and
// supplies keys and time; nothing above this layer knows which one is in use.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>

// --- Video memory ----------------------------------------------------------
// Two segments, colour (B800h) and monochrome (B000h), each VIDEO_SEG_BYTES
// long. Pages are 4096 bytes; a cell is the character byte, then the
// attribute byte. Every access is checked: reads outside give 0, writes
// outside are dropped.
constexpr uint16_t SEG_COLOUR = 0xB800;
constexpr uint16_t SEG_MONO = 0xB000;
constexpr uint32_t VIDEO_SEG_BYTES = 0x8000;
constexpr uint32_t VIDEO_PAGE_BYTES = 4096;

uint8_t pc_peek(uint16_t seg, uint32_t off);                // one byte; 0 outside
void pc_poke(uint16_t seg, uint32_t off, uint8_t value);    // one byte; dropped outside
void pc_vread(uint16_t seg, uint32_t off, uint8_t* dst, size_t n);        // bytes outside read as 0
void pc_vwrite(uint16_t seg, uint32_t off, const uint8_t* src, size_t n); // bytes outside dropped

// The segment of the current video mode: B000h in mode 7, else B800h.
uint16_t pc_video_segment();

// --- BIOS video (interrupt 10h) --------------------------------------------
// Registers as the BIOS takes them: 8-bit rows, columns, pages, attributes.
void bios_set_cursor_shape(uint8_t start, uint8_t end);            // 01h: CH, CL
void bios_get_cursor_shape(uint8_t* start, uint8_t* end);          // the shape set last
void bios_set_cursor(uint8_t page, uint8_t row, uint8_t col);      // 02h
void bios_get_cursor(uint8_t page, uint8_t* row, uint8_t* col);    // 03h
void bios_scroll_up(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left,
                    uint8_t bottom, uint8_t right);                // 06h, lines 0 clears
void bios_scroll_down(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left,
                      uint8_t bottom, uint8_t right);              // 07h, lines 0 clears
void bios_write_char_attr(uint8_t page, uint8_t ch, uint8_t attr,
                          uint16_t count);                         // 09h, wraps to next row
void bios_get_mode(uint8_t* mode, uint8_t* cols, uint8_t* page);   // 0Fh
void bios_set_mode(uint8_t mode);                                  // 3 colour or 7 monochrome
void bios_set_active_page(uint8_t page);

// Colour adapter status port 3DAh: the retrace bits toggle on every read, so
// retrace waits end at once. Other ports read as FFh.
uint8_t pc_inport(uint16_t port);

// --- Clocks ----------------------------------------------------------------
constexpr uint32_t TICKS_PER_DAY = 0x1800B0;   // the BIOS count wraps at midnight
uint32_t bios_ticks();      // ticks since midnight, about 18.2 a second (0040:006Ch)
int32_t pc_time();          // calendar time in seconds, as time() gives it
bool pc_localtime(int32_t t, std::tm* out);
void pc_idle();             // let about one tick pass: sleep, or advance a virtual clock

// --- DOS console (interrupt 21h) -------------------------------------------
// Function 08h: one byte without echo; an extended key comes as 0, then its
// scan code. Ctrl-C asks to end the program, as SIGINT does.
int dos_getch();
// Function 0Bh: true when a byte is waiting. Waits up to about one tick
// for a key before it answers no, so polling loops sleep instead of spinning.
bool dos_kbhit();
// The same test waiting up to ms for a key (negative: until one comes, or a
// request to end the program): how an idle wait sleeps until it has work.
bool dos_kbwait(int32_t ms);
// Milliseconds until the calendar time (pc_time) next changes, 1..1000.
int32_t pc_ms_to_next_second();

// --- Program end -----------------------------------------------------------
// Ends the program: the front gives the terminal back, then the process exits
// with the status (the scripted front throws PcExit instead).
[[noreturn]] void pc_exit(int status);

struct PcExit {
    int status;
};

// --- Ending on request -------------------------------------------------------
// A front that is told to end the program (Ctrl-C, SIGINT, SIGHUP, SIGTERM,
// SIGQUIT, a terminal that hung up) calls pc_request_quit from normal code,
// never from a signal handler. The next console read or test then runs the
// quit routine once (the program's last words, such as a report) and ends the
// program with status 128 + sig. While the routine runs, console reads get Esc
// at once, so a dialog it opens closes by itself.
using PCQUITFN = void (*)(int sig);
void pc_set_quit_routine(PCQUITFN fn);   // null: end at once
void pc_request_quit(int sig);           // the first request counts
int pc_quit_signal();                    // the pending request, 0 if none
// Sleeps up to ms; false at once, or as soon as, the program is asked to end
// (while the quit routine runs: asked once more), so that a wait for
// something outside (a lock) never outlasts the wish to quit.
bool pc_pause(int32_t ms);
// The program has been asked to end, though the request may not have reached
// a console read yet (a signal during a wait).
bool pc_end_requested();
// Holds back every signal that would end or stop the program until
// pc_release_signals, which lets them take effect: what is written between
// the two (a report) is never cut short.
void pc_hold_signals();
void pc_release_signals();

// --- Fronts ----------------------------------------------------------------
// Key codes a front delivers: 1..255 characters (code page 437), 256 + scan
// code for extended keys; the PC turns them into DOS console bytes.
constexpr int KEY_NONE = -1;

class PcFront {
public:
    virtual ~PcFront() = default;
    // Bring the display up to date with the active page, cursor and shape.
    virtual void Show() = 0;
    // One key code, waiting up to wait_ms (negative: for ever); KEY_NONE if
    // none came, or when a signal or a hang-up asked the program to end (the
    // front has called pc_request_quit). Shows the screen before it waits.
    virtual int ReadKey(int wait_ms) = 0;
    // Milliseconds since midnight, and the calendar time.
    virtual uint32_t DayMillis() = 0;
    virtual int32_t CalendarTime() = 0;
    // Milliseconds until CalendarTime next changes.
    virtual int32_t MillisToNextSecond() { return int32_t(1000 - DayMillis() % 1000); }
    // Let ms milliseconds pass (sleep, or advance a virtual clock).
    virtual void Sleep(int ms) = 0;
    // Signals that asked the program to end so far, for a wait that one more
    // ends; 0 for a front that takes none.
    virtual unsigned EndRequests() { return 0; }
    // Sleeps up to ms, less when a signal comes; shows nothing.
    virtual void Nap(int ms) { Sleep(ms); }
    // Give the display back before the process ends.
    [[noreturn]] virtual void Exit(int status) = 0;
};

// Installs the front. The PC starts in mode 3 (a front without colours sets
// mode 7), page 0, every cell a blank in attribute 7, cursors at (0, 0),
// cursor shape 12 to 13.
void pc_set_front(PcFront* front);
PcFront* pc_front();
// Back to the state at power-on (video memory cleared, cursors home, mode 3).
void pc_reset();

// Fronts provided by the platform layer.
// The controlling terminal, through its terminfo description; null when
// standard input or output is no terminal. A terminal type that cannot show
// a full screen (none set, unknown, or dumb) ends the program with a message
// and status 1.
PcFront* pc_terminal_front();
PcFront* pc_console_front();    // the compiler's: never takes over the terminal
