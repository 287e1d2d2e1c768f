// The scripted front: keys and waits consumed as the program asks, checks
// run in order, the virtual clock, and the guards against endless waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/pc.h"
#include "platform/scripted.h"

namespace {

TEST(ScriptedFront, KeysAndTextComeInOrder) {
    pc_start_script(Script{}.Key(0x13B).Text("h\xE9").Keys({27, 13}));
    PcFront* f = pc_front();
    std::vector<int> got;
    for (int i = 0; i < 5; i++) got.push_back(f->ReadKey(-1));
    EXPECT_EQ(got, (std::vector<int>{0x13B, 'h', 0xE9, 27, 13}));
}

TEST(ScriptedFront, TimedReadsWaitOutAWaitStep) {
    pc_start_script(Script{}.Wait(111).Key('a').Wait(50));
    PcFront* f = pc_front();
    uint32_t start = pc_script_millis();
    EXPECT_EQ(f->ReadKey(55), KEY_NONE);
    EXPECT_EQ(f->ReadKey(55), KEY_NONE);
    EXPECT_EQ(pc_script_millis() - start, 110u);
    // The last millisecond of the wait passes, then the key comes at once.
    EXPECT_EQ(f->ReadKey(55), 'a');
    EXPECT_EQ(pc_script_millis() - start, 111u);
    // A blocking read skips the rest of a wait; with nothing after it the
    // script is exhausted.
    EXPECT_THROW(f->ReadKey(-1), ScriptExhausted);
    EXPECT_EQ(pc_script_millis() - start, 161u);
}

// A read waits as long as it may, across the end of one wait into the next.
TEST(ScriptedFront, TimedReadRunsOnIntoTheNextWait) {
    pc_start_script(Script{}.Wait(54).Wait(100).Key('a'));
    PcFront* f = pc_front();
    uint32_t start = pc_script_millis();
    EXPECT_EQ(f->ReadKey(55), KEY_NONE);
    EXPECT_EQ(pc_script_millis() - start, 55u);
    EXPECT_EQ(f->ReadKey(-1), 'a');
    EXPECT_EQ(pc_script_millis() - start, 154u);
}

TEST(ScriptedFront, ChecksRunWhenTheProgramNextAsksForAKey) {
    std::vector<std::string> log;
    pc_start_script(Script{}
                        .Check([&] { log.push_back("first"); })
                        .Check([&] { log.push_back("second"); })
                        .Key('x')
                        .Wait(30)
                        .Check([&] { log.push_back("after wait"); })
                        .Key('y'));
    PcFront* f = pc_front();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(f->ReadKey(-1), 'x');
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(f->ReadKey(10), KEY_NONE);
    EXPECT_EQ(log.size(), 2u);
    // The read waits out the rest of the wait exactly; the check then runs
    // and the key after it comes in the same read.
    EXPECT_EQ(f->ReadKey(20), 'y');
    EXPECT_EQ(log.back(), "after wait");
}

// A key code 0, a wait of no time and an empty check are no steps, or no
// step that does anything.
TEST(ScriptedFront, StepsOfNothingAreDropped) {
    Script s = Script{}.Key(0).Wait(0).Wait(-5).Wait(1).Key(1);
    ASSERT_EQ(s.steps.size(), 2u);
    EXPECT_EQ(s.steps[0].kind, Script::Step::WAIT);
    EXPECT_EQ(s.steps[0].value, 1);
    EXPECT_EQ(s.steps[1].kind, Script::Step::KEY);
    EXPECT_EQ(s.steps[1].value, 1);
}

TEST(ScriptedFront, ExhaustedScriptCarriesTheScreen) {
    pc_start_script(Script{});
    pc_poke(SEG_COLOUR, 0, 'H');
    pc_poke(SEG_COLOUR, 2, 'i');
    testing::internal::CaptureStderr();
    try {
        pc_run_scripted([] { dos_getch(); });
        FAIL() << "no exception";
    } catch (const ScriptExhausted& e) {
        EXPECT_EQ(e.screen.substr(0, 3), "Hi ");
    }
    // The test's author is told too.
    std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(told.rfind("The key script ran out; the screen:\nHi ", 0), 0u) << told;
}

// An empty script answers two hundred thousand polls since the last key or
// wait, then takes the program to loop for ever.
TEST(ScriptedFront, EndlessPollingOfAnEmptyScriptIsStopped) {
    enum { START, KEY, WAIT };
    for (int before : {START, KEY, WAIT}) {
        SCOPED_TRACE(before == START ? "from the start" : before == KEY ? "after a key" : "after a wait");
        pc_start_script(before == KEY ? Script{}.Key('a') : before == WAIT ? Script{}.Wait(10) : Script{});
        // One poll is no endless one; the wait passes at the first poll below.
        if (before != START) {
            EXPECT_EQ(pc_front()->ReadKey(0), before == KEY ? 'a' : KEY_NONE);
        }
        long polls = 0;
        EXPECT_THROW(
            {
                for (;;) {
                    dos_kbhit();
                    polls++;
                }
            },
            ScriptExhausted);
        EXPECT_EQ(polls, 200'000);
    }
}

// Reads that may wait no time at all never get through a wait step either.
TEST(ScriptedFront, EndlessPollingWithoutWaitingIsStoppedToo) {
    pc_start_script(Script{}.Wait(100).Key('a'));
    PcFront* f = pc_front();
    EXPECT_THROW(
        {
            for (long i = 0; i < 1'000'000; i++) f->ReadKey(0);
        },
        ScriptExhausted);
}

// A poll that lets time pass, a millisecond even, is no endless one; a poll
// that may wait no time lets none pass, and one on an empty script its own.
TEST(ScriptedFront, PollsThatLetTimePassAreNoEndlessOnes) {
    pc_start_script(Script{}.Wait(1'000'000));
    PcFront* f = pc_front();
    uint32_t start = pc_script_millis();
    for (long i = 0; i < 250'000; i++) ASSERT_EQ(f->ReadKey(1), KEY_NONE);
    EXPECT_EQ(pc_script_millis() - start, 250'000u);
    for (int round = 0; round < 2; round++) {
        for (long i = 0; i < 200'000; i++) ASSERT_EQ(f->ReadKey(0), KEY_NONE);   // all that are allowed
        EXPECT_EQ(f->ReadKey(1), KEY_NONE);
    }
    EXPECT_EQ(pc_script_millis() - start, 250'002u);

    pc_start_script(Script{});
    start = pc_script_millis();
    EXPECT_EQ(pc_front()->ReadKey(30), KEY_NONE);
    EXPECT_EQ(pc_script_millis() - start, 30u);
}

TEST(ScriptedFront, ClockAdvancesWithSleepAndWrapsAtMidnight) {
    pc_start_script(Script{}, {.calendar = 500, .day_ms = 86'399'000});
    PcFront* f = pc_front();
    f->Sleep(0);
    f->Sleep(-5);
    EXPECT_EQ(f->DayMillis(), 86'399'000u) << "a sleep of no time let time pass";
    f->Sleep(1500);
    EXPECT_EQ(f->DayMillis(), 500u);
    EXPECT_EQ(f->CalendarTime(), 501);
    EXPECT_EQ(f->MillisToNextSecond(), 500);
    f->Sleep(500);
    EXPECT_EQ(f->CalendarTime(), 502);
    EXPECT_EQ(f->MillisToNextSecond(), 1000);
}

// A nap (a wait for another process) takes real time, and the virtual clock
// goes along.
TEST(ScriptedFront, NapTakesRealTimeAndTheClockAlong) {
    pc_start_script(Script{});
    uint32_t start = pc_script_millis();
    auto real = std::chrono::steady_clock::now();
    EXPECT_TRUE(pc_pause(40));
    EXPECT_GE(std::chrono::steady_clock::now() - real, std::chrono::milliseconds(40));
    EXPECT_EQ(pc_script_millis() - start, 40u);
}

TEST(Snapshot, ShowsGlyphsCursorAndShape) {
    pc_start_script(Script{});
    pc_poke(SEG_COLOUR, 0, 'T');
    pc_poke(SEG_COLOUR, (1 * 80 + 2) * 2, 0xC9);
    pc_poke(SEG_COLOUR, (1 * 80 + 3) * 2, 0xCD);
    pc_poke(SEG_COLOUR, (1 * 80 + 3) * 2 + 1, 0x70);
    bios_set_cursor(0, 7, 9);
    bios_set_cursor_shape(0x2C, 13);
    Snapshot s = pc_snapshot();
    EXPECT_EQ(s.At(1, 2, 3), "\u2554\u2550 ");
    EXPECT_EQ(s.chars[1][2], 0xC9);
    EXPECT_EQ(s.attrs[1][3], 0x70);
    EXPECT_EQ(s.cursor_row, 7);
    EXPECT_EQ(s.cursor_col, 9);
    EXPECT_TRUE(s.cursor_visible);
    EXPECT_EQ(s.shape_start, 0x2C);
    EXPECT_EQ(s.At(1, 78, 10), "  ");
    EXPECT_EQ(s.At(0, 0, 1), "T");
    EXPECT_EQ(s.At(1, -1, 4), "  \u2554");   // columns before the first count
    EXPECT_EQ(s.At(-1, 0, 2), "");
    EXPECT_EQ(s.At(25, 0, 2), "");
    for (auto [row, col] : {std::pair{25, 0}, std::pair{0, 80}}) {
        bios_set_cursor(0, uint8_t(row), uint8_t(col));
        EXPECT_FALSE(pc_snapshot().cursor_visible) << row << ", " << col;
    }
    std::string dump = s.Dump();
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 24);
}

}  // namespace
