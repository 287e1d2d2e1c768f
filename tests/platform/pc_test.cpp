// The emulated PC: video memory limits, the BIOS video functions, the
// retrace port, the clocks and the DOS console.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include "platform/hostclock.h"
#include "platform/pc.h"
#include "platform/scripted.h"

namespace {

// Drives the emulated PC through its BIOS, DOS and port calls and checks what ends up in video
// memory, the cursors, the clocks and the exit status. The PC is shared by the tests, so each one
// first starts a script, sets a front or takes the front away. Screen tests then act and read the
// result back with pc_peek or as a pc_snapshot. Tests that may end the emulated program put their
// calls in a body for pc_run_scripted, which gives the exit status, or -1 when the body returns by
// itself.
uint32_t CellOffset(int page, int row, int col) {
    return page * VIDEO_PAGE_BYTES + (row * 80 + col) * 2;
}

// Writes the character to the even byte of the cell and the attribute to the odd byte after it,
// straight to page 0 of colour memory, so no BIOS call or cursor takes part.
void PutChar(int row, int col, uint8_t ch, uint8_t attr = 7) {
    pc_poke(SEG_COLOUR, CellOffset(0, row, col), ch);
    pc_poke(SEG_COLOUR, CellOffset(0, row, col) + 1, attr);
}

TEST(VideoMemory, StartsBlankInNormalAttributeWithCursorsHome) {
    pc_start_script(Script{});
    Snapshot s = pc_snapshot();
    for (int r = 0; r < 25; r++)
        for (int c = 0; c < 80; c++) {
            ASSERT_EQ(s.chars[r][c], ' ');
            ASSERT_EQ(s.attrs[r][c], 7);
        }
    EXPECT_EQ(s.cursor_row, 0);
    EXPECT_EQ(s.cursor_col, 0);
    EXPECT_EQ(s.shape_start, 12);
    EXPECT_EQ(s.shape_end, 13);
    EXPECT_EQ(pc_video_segment(), SEG_COLOUR);
}

TEST(VideoMemory, AccessOutsideASegmentReadsZeroAndWritesNothing) {
    pc_start_script(Script{});
    pc_poke(SEG_COLOUR, VIDEO_SEG_BYTES, 'X');
    pc_poke(SEG_MONO, VIDEO_SEG_BYTES, 7);
    EXPECT_EQ(pc_peek(SEG_MONO, 0), ' ') << "a poke past one segment reached the next";
    EXPECT_EQ(pc_video_segment(), SEG_COLOUR) << "a poke past the segments reached the BIOS state";
    EXPECT_EQ(pc_peek(SEG_COLOUR, VIDEO_SEG_BYTES), 0);
    EXPECT_EQ(pc_peek(SEG_MONO, VIDEO_SEG_BYTES), 0);
    EXPECT_EQ(pc_peek(SEG_COLOUR, 0xFFFFFFFF), 0);
    EXPECT_EQ(pc_peek(0xA000, 0), 0);
    pc_poke(0xA000, 0, 'X');

    // A block straddling the end: the part inside is copied, the rest dropped
    // on writes and read as 0.
    const uint8_t src[4] = {'a', 'b', 'c', 'd'};
    pc_vwrite(SEG_COLOUR, VIDEO_SEG_BYTES - 2, src, 4);
    uint8_t dst[4] = {9, 9, 9, 9};
    pc_vread(SEG_COLOUR, VIDEO_SEG_BYTES - 2, dst, 4);
    EXPECT_EQ(dst[0], 'a');
    EXPECT_EQ(dst[1], 'b');
    EXPECT_EQ(dst[2], 0);
    EXPECT_EQ(dst[3], 0);
    pc_vread(0xC000, 2, dst, 4);
    EXPECT_EQ(dst[0] | dst[1] | dst[2] | dst[3], 0);
    pc_vwrite(0xC000, 2, src, 4);
    pc_vwrite(SEG_COLOUR, VIDEO_SEG_BYTES, src, 4);
    EXPECT_EQ(pc_peek(SEG_MONO, 0), ' ');
}

TEST(VideoMemory, MonochromeModeUsesSegmentB000) {
    pc_start_script(Script{}, {}, true);
    uint8_t mode, cols, page;
    bios_get_mode(&mode, &cols, &page);
    EXPECT_EQ(mode, 7);
    EXPECT_EQ(cols, 80);
    EXPECT_EQ(pc_video_segment(), SEG_MONO);
    pc_poke(SEG_MONO, CellOffset(0, 2, 3), 'M');
    // Colour memory is written one cell to the right of the 'M'. The snapshot must show a blank
    // there, as it reads the monochrome segment in this mode.
    pc_poke(SEG_COLOUR, CellOffset(0, 2, 4), 'C');
    Snapshot s = pc_snapshot();
    EXPECT_EQ(s.At(2, 3, 2), "M ");
}

TEST(BiosVideo, WriteCharAttrRunsOnToNextRowsAndStopsAtPageEnd) {
    pc_start_script(Script{});
    bios_set_cursor(0, 3, 78);
    bios_write_char_attr(0, 'x', 0x1F, 4);
    Snapshot s = pc_snapshot();
    EXPECT_EQ(s.At(3, 78, 2), "xx");
    EXPECT_EQ(s.At(4, 0, 3), "xx ");
    EXPECT_EQ(s.attrs[4][1], 0x1F);
    EXPECT_EQ(s.cursor_row, 3);
    EXPECT_EQ(s.cursor_col, 78);

    bios_set_cursor(0, 24, 79);
    bios_write_char_attr(0, 'y', 0x70, 500);
    EXPECT_EQ(pc_snapshot().At(24, 79, 1), "y");
    EXPECT_EQ(pc_peek(SEG_COLOUR, CellOffset(0, 25, 0)), ' ');
    EXPECT_EQ(pc_peek(SEG_COLOUR, CellOffset(0, 25, 0) + 1), 7);
    EXPECT_EQ(pc_peek(SEG_COLOUR, CellOffset(1, 0, 0)), ' ');

    // A cursor beyond the screen writes nothing.
    bios_set_cursor(0, 0, 80);
    bios_write_char_attr(0, 'z', 7, 2);
    bios_set_cursor(0, 25, 0);
    bios_write_char_attr(0, 'z', 7, 2);
    EXPECT_EQ(pc_snapshot().At(1, 0, 2), "  ");
}

TEST(BiosVideo, EachPageHasItsOwnCursor) {
    pc_start_script(Script{});
    bios_set_cursor(0, 1, 2);
    bios_set_cursor(3, 10, 20);
    uint8_t r, c;
    bios_get_cursor(0, &r, &c);
    // Row and column are packed into one number, so 1 and 2 give 102 and a swap of the two would
    // give 201.
    EXPECT_EQ(r * 100 + c, 102);
    bios_get_cursor(3, &r, &c);
    EXPECT_EQ(r * 100 + c, 1020);
    bios_write_char_attr(3, 'p', 7, 1);
    EXPECT_EQ(pc_peek(SEG_COLOUR, CellOffset(3, 10, 20)), 'p');
    EXPECT_EQ(pc_snapshot(3).At(10, 20, 1), "p");
}

// The adapter has pages 0 to 7; a higher page number changes nothing.
TEST(BiosVideo, PagesPastTheEighthAreRefused) {
    pc_start_script(Script{});
    for (int page = 0; page < 8; page++) bios_set_cursor(uint8_t(page), uint8_t(page), uint8_t(page + 1));
    for (uint8_t page : {8, 9, 255}) {
        SCOPED_TRACE(int(page));
        bios_set_cursor(page, 20, 30);
        bios_set_active_page(page);
        bios_write_char_attr(page, 'w', 0x70, 2);
        uint8_t r = 99, c = 99;
        bios_get_cursor(page, &r, &c);
        EXPECT_EQ(r * 100 + c, 0);
    }
    for (int page = 0; page < 8; page++) {
        uint8_t r, c;
        bios_get_cursor(uint8_t(page), &r, &c);
        EXPECT_EQ(r * 100 + c, page * 100 + page + 1) << page;
        EXPECT_EQ(pc_snapshot(page).Dump().find('w'), std::string::npos) << page;
    }
    for (uint32_t off = 0; off < VIDEO_SEG_BYTES; off++)
        ASSERT_NE(pc_peek(SEG_MONO, off), 'w') << "the other adapter's memory, at " << off;
    Snapshot s = pc_snapshot();
    EXPECT_EQ(s.shape_start, 12);
    EXPECT_EQ(s.shape_end, 13);
    uint8_t mode, cols, active;
    bios_get_mode(&mode, &cols, &active);
    EXPECT_EQ(active, 0);
}

// Rows 0..4 of columns 0..2 hold "A".."E" in column 1 before each scroll.
struct ScrollCase {
    const char* name;
    bool up;
    uint8_t lines, top, left, bottom, right;
    // The character columns are read as text from top to bottom, one letter a row, so a shift by
    // one line shows as a shift by one letter.
    const char* column1;   // rows 0..4, column 1, afterwards
    const char* column3;   // column 3 is outside the rectangle in every case
    const char* filled;    // rows 0..4 of column 1 blanked in the fill attribute
};

TEST(BiosVideo, ScrollMovesOnlyTheRectangleAndFillsWithTheAttribute) {
    const ScrollCase cases[] = {
        {"up by one", true, 1, 0, 0, 4, 2, "BCDE ", "abcde", "....x"},
        {"down by two", false, 2, 0, 0, 4, 2, "  ABC", "abcde", "xx..."},
        {"clear with zero", true, 0, 1, 0, 3, 2, "A   E", "abcde", ".xxx."},
        {"more lines than rows clears", false, 9, 0, 0, 4, 2, "     ", "abcde", "xxxxx"},
        {"clipped to the screen", true, 1, 3, 0, 200, 2, "ABCE ", "abcde", "....."},
        {"bottom above top does nothing", true, 1, 4, 0, 2, 2, "ABCDE", "abcde", "....."},
        {"one cell", true, 1, 2, 1, 2, 1, "AB DE", "abcde", "..x.."},
        {"right left of left does nothing", true, 1, 0, 2, 4, 0, "ABCDE", "abcde", "....."},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        pc_start_script(Script{});
        for (int r = 0; r < 5; r++) {
            PutChar(r, 1, static_cast<uint8_t>('A' + r));
            PutChar(r, 3, static_cast<uint8_t>('a' + r));
        }
        if (c.up)
            bios_scroll_up(c.lines, 0x4E, c.top, c.left, c.bottom, c.right);
        else
            bios_scroll_down(c.lines, 0x4E, c.top, c.left, c.bottom, c.right);
        Snapshot s = pc_snapshot();
        std::string col1, col3, filled;
        for (int r = 0; r < 5; r++) {
            col1 += static_cast<char>(s.chars[r][1]);
            col3 += static_cast<char>(s.chars[r][3]);
            filled += s.attrs[r][1] == 0x4E ? 'x' : '.';
        }
        EXPECT_EQ(col1, c.column1);
        EXPECT_EQ(col3, c.column3);
        EXPECT_EQ(filled, c.filled);
    }
}

// The last row and column are the screen's: a rectangle reaching past them
// touches neither the next row's start nor the memory after the screen.
TEST(BiosVideo, ScrollStopsAtTheLastRowAndColumn) {
    pc_start_script(Script{});
    for (int r = 0; r < 5; r++) PutChar(r, 0, static_cast<uint8_t>('A' + r));
    bios_scroll_up(1, 0x4E, 0, 70, 4, 80);
    bios_scroll_down(1, 0x4E, 0, 70, 4, 80);
    bios_scroll_up(1, 0x4E, 20, 70, 25, 79);
    Snapshot s = pc_snapshot();
    std::string column0;
    for (int r = 0; r < 5; r++) column0 += static_cast<char>(s.chars[r][0]);
    EXPECT_EQ(column0, "ABCDE");
    EXPECT_EQ(s.attrs[24][70], 0x4E);
    EXPECT_EQ(s.attrs[0][79], 0x4E) << "the last column, clipped";
    for (uint32_t off = CellOffset(0, 25, 0); off < CellOffset(1, 1, 0); off++)
        ASSERT_EQ(pc_peek(SEG_COLOUR, off), off % 2 ? 7 : ' ') << off;
}

TEST(BiosVideo, ScrollActsOnTheActivePage) {
    pc_start_script(Script{});
    bios_set_active_page(1);
    // Zero lines clears the rectangle, here the single cell in the corner. Its attribute byte
    // tells which page was changed.
    bios_scroll_up(0, 0x70, 0, 0, 0, 0);
    EXPECT_EQ(pc_peek(SEG_COLOUR, CellOffset(1, 0, 0) + 1), 0x70);
    EXPECT_EQ(pc_peek(SEG_COLOUR, CellOffset(0, 0, 0) + 1), 7);
    uint8_t mode, cols, page;
    bios_get_mode(&mode, &cols, &page);
    EXPECT_EQ(page, 1);
}

TEST(RetracePort, StatusBitsToggleOnEveryRead) {
    pc_start_script(Script{});
    uint8_t first = pc_inport(0x3DA) & 0x09;
    EXPECT_EQ(first, 0x09) << "the first read after power-on is in a retrace";
    uint8_t second = pc_inport(0x3DA) & 0x09;
    EXPECT_EQ(first ^ second, 0x09);
    EXPECT_EQ(pc_inport(0x3DA) & 0x09, first);
    EXPECT_EQ(pc_inport(0x60), 0xFF);
}

TEST(Clocks, TicksAndCalendarFollowTheFrontsClock) {
    pc_start_script(Script{}, {.calendar = 1000, .day_ms = 3'600'000});
    // 1573040 / 24 is 65543.3, rounded down.
    EXPECT_EQ(bios_ticks(), 65543u);   // one hour of 1573040 ticks a day
    EXPECT_EQ(pc_time(), 1000);
    // An idle call lasts 55 ms, so twenty take 1100 ms: the day clock gains all of it, the
    // calendar one whole second.
    for (int i = 0; i < 20; i++) pc_idle();
    EXPECT_EQ(pc_script_millis(), 3'601'100u);
    EXPECT_EQ(pc_time(), 1001);
    std::tm tm{};
    ASSERT_TRUE(pc_localtime(0, &tm));
    EXPECT_EQ(tm.tm_year, 70);
}

TEST(Clocks, TicksReturnToZeroAtMidnight) {
    pc_start_script(Script{}, {.calendar = 0, .day_ms = 86'400'000 - 30});
    // 30 ms is about half a tick of 54.9 ms, so the count is still the last one of the day.
    EXPECT_EQ(bios_ticks(), TICKS_PER_DAY - 1);
    // 55 ms from there passes midnight by 25 ms, which is less than one tick. The calendar stays
    // at 0 because no whole second has gone by.
    pc_idle();
    EXPECT_EQ(bios_ticks(), 0u);
    EXPECT_EQ(pc_script_millis(), 25u);
    EXPECT_EQ(pc_time(), 0);
}

// A front that tells the time to the next second and the requests to end as
// they are set to, and counts the time it naps.
class SetFront : public PcFront {
public:
    int32_t next = 0;
    unsigned ends = 0;
    int napped = 0;
    void Show() override {}
    int ReadKey(int) override { return 'k'; }
    uint32_t DayMillis() override { return 0; }
    int32_t CalendarTime() override { return 0; }
    int32_t MillisToNextSecond() override { return next; }
    void Sleep(int) override {}
    unsigned EndRequests() override { return ends; }
    void Nap(int ms) override { napped += ms; }
    [[noreturn]] void Exit(int status) override { throw PcExit{status}; }
};

// A wait for the next second neither spins nor oversleeps a second, whatever
// the front says.
TEST(Clocks, TimeToTheNextSecondIsOneToAThousandMilliseconds) {
    SetFront front;
    pc_reset();
    pc_set_front(&front);
    const struct {
        int32_t told, waited;
    } cases[] = {{-5, 1}, {0, 1}, {1, 1}, {500, 500}, {1000, 1000}, {1001, 1000}, {99'999, 1000}};
    for (const auto& c : cases) {
        front.next = c.told;
        EXPECT_EQ(pc_ms_to_next_second(), c.waited) << c.told;
    }
    pc_set_front(nullptr);
}

// A front that keeps no clock of its own counts to the next second from its
// time of day.
TEST(Clocks, NextSecondFollowsTheTimeOfDayByDefault) {
    struct DayFront : PcFront {
        uint32_t day = 0;
        void Show() override {}
        int ReadKey(int) override { return KEY_NONE; }
        uint32_t DayMillis() override { return day; }
        int32_t CalendarTime() override { return 0; }
        void Sleep(int) override {}
        [[noreturn]] void Exit(int status) override { throw PcExit{status}; }
    } front;
    const struct {
        uint32_t day;
        int32_t next;
    } cases[] = {{1'234'567, 433}, {5'000, 1000}, {999, 1}, {0, 1000}};
    for (const auto& c : cases) {
        front.day = c.day;
        EXPECT_EQ(front.MillisToNextSecond(), c.next) << c.day;
    }
}

// Without a front, an idle tick and a pause sleep on the host's clock, and
// nothing asks the program to end.
TEST(Clocks, WithoutAFrontTheHostSleeps) {
    pc_set_front(nullptr);
    pc_reset();
    using std::chrono::steady_clock;
    auto start = steady_clock::now();
    pc_idle();
    auto idled = steady_clock::now();
    EXPECT_FALSE(pc_end_requested());
    EXPECT_TRUE(dos_kbhit()) << "a key test without a front";
    EXPECT_TRUE(pc_pause(40));
    auto paused = steady_clock::now();
    EXPECT_GE(idled - start, std::chrono::milliseconds(55));
    EXPECT_GE(paused - idled, std::chrono::milliseconds(40));
}

// Without a front the PC keeps the host's time.
TEST(Clocks, WithoutAFrontTheHostsClockCounts) {
    pc_set_front(nullptr);
    pc_reset();
    // The second may turn between two calls, so the PC's time is held between a reading before and
    // one after.
    int32_t before = int32_t(std::time(nullptr));
    int32_t now = pc_time();
    EXPECT_GE(now, before);
    EXPECT_LE(now, int32_t(std::time(nullptr)));
    int32_t ms = pc_ms_to_next_second();
    EXPECT_GE(ms, 1);
    EXPECT_LE(ms, 1000);
    uint64_t first = host_day_millis();
    uint32_t ticks = bios_ticks();
    uint64_t last = host_day_millis();
    if (last >= first) {   // not across midnight
        // The product is taken before the division, to round down once at the end. It needs the 64
        // bits of first: late in the day it is above 10 to the 14th.
        EXPECT_GE(ticks, first * TICKS_PER_DAY / 86'400'000);
        EXPECT_LE(ticks, last * TICKS_PER_DAY / 86'400'000);
    }
}

TEST(DosConsole, ExtendedKeyComesAsZeroThenScanCode) {
    pc_start_script(Script{}.Keys({1, 1, 'a', 0x13B, 0x148, 0x100, 13}));
    int status = pc_run_scripted([] {
        EXPECT_EQ(dos_getch(), 1);   // Ctrl-A, read and then tested for
        EXPECT_TRUE(dos_kbhit());
        EXPECT_EQ(dos_getch(), 1);
        EXPECT_EQ(dos_getch(), 'a');
        EXPECT_EQ(dos_getch(), 0);
        EXPECT_TRUE(dos_kbhit()) << "the scan code waits";
        EXPECT_EQ(dos_getch(), 0x3B);
        EXPECT_TRUE(dos_kbhit());
        EXPECT_EQ(dos_getch(), 0);
        EXPECT_EQ(dos_getch(), 0x48);
        EXPECT_EQ(dos_getch(), 0);   // scan code 0 is a second byte too
        EXPECT_EQ(dos_getch(), 0);
        EXPECT_EQ(dos_getch(), 13);
    });
    EXPECT_EQ(status, -1);
}

TEST(DosConsole, KbhitKeepsTheKeyItSawAndSleepsWhenThereIsNone) {
    pc_start_script(Script{}.Wait(100).Key('k'));
    uint32_t start = pc_script_millis();
    EXPECT_FALSE(dos_kbhit());
    EXPECT_EQ(pc_script_millis() - start, 55u);
    EXPECT_TRUE(dos_kbhit());
    EXPECT_EQ(pc_script_millis() - start, 100u);
    EXPECT_TRUE(dos_kbhit());
    EXPECT_EQ(dos_getch(), 'k');
}

// A wait for a key lasts as long as asked: none at all, some, or until the key.
TEST(DosConsole, KeyWaitLastsAsLongAsAsked) {
    pc_start_script(Script{}.Wait(100).Key('k'));
    uint32_t start = pc_script_millis();
    const struct {
        int32_t ms;
        bool hit;
        uint32_t passed;   // since the start
    } cases[] = {{0, false, 0}, {30, false, 30}, {-1, true, 100}};
    for (const auto& c : cases) {
        EXPECT_EQ(dos_kbwait(c.ms), c.hit) << c.ms;
        EXPECT_EQ(pc_script_millis() - start, c.passed) << c.ms;
    }
    EXPECT_EQ(dos_getch(), 'k');
}

int quit_calls = 0;
int quit_seen = 0;
int quit_read = 0;
bool quit_hit = false;

// The quit routine's own key tests and reads answer at once: a key, Esc.
void record_quit(int sig) {
    quit_calls++;
    quit_seen = sig;
    quit_hit = dos_kbwait(-1);
    quit_read = dos_getch();
}

TEST(DosConsole, CtrlCRunsTheQuitRoutineOnceAndEndsAsSigint) {
    for (bool through_kbhit : {false, true}) {
        pc_start_script(Script{}.Key(3).Key('x'));
        quit_calls = quit_seen = quit_read = 0;
        quit_hit = false;
        pc_set_quit_routine(record_quit);
        bool after = false;
        int status = pc_run_scripted([&] {
            if (through_kbhit)
                dos_kbhit();
            else
                dos_getch();
            after = true;
        });
        EXPECT_EQ(status, 130);
        EXPECT_FALSE(after);
        EXPECT_EQ(quit_calls, 1);
        EXPECT_EQ(quit_seen, SIGINT);
        EXPECT_TRUE(quit_hit);
        EXPECT_EQ(quit_read, 27);
    }
}

TEST(DosConsole, AQuitRequestEndsTheNextReadWithItsSignal) {
    pc_start_script(Script{}.Key('x'));
    pc_request_quit(SIGTERM);
    pc_request_quit(SIGHUP);   // the first request counts
    EXPECT_EQ(pc_quit_signal(), SIGTERM);
    // The 'x' is ready to be read, yet the pending request goes first.
    EXPECT_EQ(pc_run_scripted([] { dos_getch(); }), 128 + SIGTERM);
}

// The request ends a read whose key a test has already seen, and a key test
// before it waits.
TEST(DosConsole, AQuitRequestEndsReadsAndTestsAtOnce) {
    pc_start_script(Script{}.Key('x'));
    EXPECT_EQ(pc_run_scripted([] {
                  EXPECT_TRUE(dos_kbhit());
                  pc_request_quit(SIGTERM);
                  dos_getch();
              }),
              128 + SIGTERM);
    pc_start_script(Script{}.Wait(1000).Key('x'));
    uint32_t start = pc_script_millis();
    pc_request_quit(SIGTERM);
    EXPECT_EQ(pc_run_scripted([] { dos_kbwait(500); }), 128 + SIGTERM);
    EXPECT_EQ(pc_script_millis(), start) << "the test waited first";
}

TEST(ProgramEnd, ExitStatusReachesTheCaller) {
    pc_start_script(Script{});
    EXPECT_EQ(pc_run_scripted([] { pc_exit(7); }), 7);
    EXPECT_EQ(pc_run_scripted([] {}), -1);
}

SetFront* pausing_front = nullptr;
std::string pauses;   // each pause: '+' slept its time, '-' ended at once, '?' neither

void Pause() {
    int before = pausing_front->napped;
    bool slept = pc_pause(30);
    int napped = pausing_front->napped - before;
    pauses += slept && napped == 30 ? '+' : !slept && napped == 0 ? '-' : '?';
}

// The quit routine pauses, is asked to end once more, and pauses again.
void pausing_quit(int) {
    Pause();
    pausing_front->ends++;
    Pause();
}

// A request to end is seen before any read, and cuts a pause short; while
// the quit routine runs, only a request that came after it began does.
TEST(ProgramEnd, RequestsToEndCutPausesShort) {
    for (bool by_front : {false, true}) {
        SCOPED_TRACE(by_front ? "a signal the front took" : "a request of the program");
        SetFront front;
        pausing_front = &front;
        pauses.clear();
        pc_reset();
        pc_set_front(&front);
        pc_set_quit_routine(pausing_quit);
        EXPECT_FALSE(pc_end_requested());
        Pause();
        if (by_front)
            front.ends = 1;
        else
            pc_request_quit(SIGHUP);
        EXPECT_TRUE(pc_end_requested());
        Pause();
        EXPECT_EQ(pc_run_scripted([] { dos_kbhit(); }), by_front ? -1 : 128 + SIGHUP);
        EXPECT_EQ(pauses, by_front ? "+-" : "+-+-");
        pc_set_front(nullptr);
    }
}

TEST(ProgramEnd, WithoutAFrontAKeyReadEndsTheProcess) {
    // The statement runs in a child process, so its exit does not end the test run.
    EXPECT_EXIT(
        {
            pc_set_front(nullptr);
            pc_reset();
            dos_getch();
        },
        testing::ExitedWithCode(1), "");
}

// A mode set blanks the new mode's screen, pages and cursors home; the
// other adapter's memory keeps what it had.
TEST(BiosVideo, ModeSetBlanksTheNewScreen) {
    for (uint8_t mode : {3, 7}) {
        SCOPED_TRACE(int(mode));
        pc_start_script(Script{});
        pc_poke(SEG_COLOUR, 0, 'C');
        pc_poke(SEG_MONO, 0, 'M');
        bios_set_active_page(2);
        bios_set_cursor(2, 4, 5);
        bios_set_mode(mode);
        EXPECT_EQ(pc_peek(SEG_COLOUR, 0), mode == 7 ? 'C' : ' ');
        EXPECT_EQ(pc_peek(SEG_MONO, 0), mode == 7 ? ' ' : 'M');
        uint8_t now, cols, page, row, col;
        bios_get_mode(&now, &cols, &page);
        EXPECT_EQ(now, mode);
        EXPECT_EQ(page, 0);
        bios_get_cursor(2, &row, &col);
        EXPECT_EQ(row * 100 + col, 0);
    }
}

bool Blocked(int sig) {
    sigset_t now;
    sigprocmask(SIG_SETMASK, nullptr, &now);
    return sigismember(&now, sig) == 1;
}

// Signals held back while a report is written: all that would end or stop
// the program, never its own faults; released, or at a reset, they are as
// before.
TEST(ProgramEnd, HeldSignalsWaitUntilReleased) {
    pc_start_script(Script{});
    ASSERT_FALSE(Blocked(SIGTERM));
    pc_hold_signals();
    pc_hold_signals();   // a second hold changes nothing
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGTSTP, SIGWINCH}) EXPECT_TRUE(Blocked(sig)) << sig;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT})
        EXPECT_FALSE(Blocked(sig)) << sig;
    pc_release_signals();
    EXPECT_FALSE(Blocked(SIGTERM));
    pc_hold_signals();
    pc_reset();
    EXPECT_FALSE(Blocked(SIGTERM));
}

TEST(PowerOn, ResetClearsScreenModeAndCursors) {
    pc_start_script(Script{}, {}, true);
    bios_set_cursor(0, 5, 5);
    bios_set_cursor_shape(0x20, 0);
    pc_poke(SEG_COLOUR, 0, 'Q');
    pc_reset();
    uint8_t mode, cols, page;
    bios_get_mode(&mode, &cols, &page);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(page, 0);
    EXPECT_EQ(pc_video_segment(), SEG_COLOUR);
    EXPECT_EQ(pc_peek(SEG_COLOUR, 0), ' ');
    Snapshot s = pc_snapshot();
    EXPECT_EQ(s.cursor_row + s.cursor_col, 0);
    EXPECT_EQ(s.shape_start, 12);
}

}  // namespace
