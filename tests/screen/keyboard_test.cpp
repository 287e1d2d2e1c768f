// The keyboard: key codes, the pushed-back key, the redirect routine, the
// background routine's contract, and dropping type-ahead.
#include <gtest/gtest.h>

#include <vector>

#include "screen_fixture.h"
#include "winlib/wngetc.h"
#include "winlib/wnvideo.h"

namespace {

TEST(Keys, EveryKeyIsOneCode) {
    const int keys[] = {13, 27, 8, 9, 'a', 0xE9, K_STAB, K_F1, K_UP, K_CTRLEND, K_F10, K_DEL};
    Script script;
    for (int k : keys) script.Key(k);
    pc_start_script(script);
    for (int k : keys) EXPECT_EQ(WnKeyGet(), k);
    EXPECT_EQ(K_STAB, 271);
    EXPECT_EQ(K_F1, 315);
    EXPECT_EQ(K_UP, 328);
    EXPECT_EQ(K_CTRLEND, 373);
}

TEST(Keys, PushedBackKeyComesFirstWithoutTheKeyboard) {
    // With an empty script any keyboard read would throw.
    pc_start_script(Script{});
    WnKeyUnGet(65);
    EXPECT_NE(WnKeyStat(), 0);
    EXPECT_EQ(WnKeyGet(), 65);
    WnKeyUnGet(66);
    WnKeyUnGet(67);
    EXPECT_EQ(WnKeyGet(), 67);
    EXPECT_THROW(WnKeyGet(), ScriptExhausted);

    pc_start_script(Script{}.Key('k'));
    WnKeyUnGet(0);
    EXPECT_EQ(WnKeyGet(), 'k');
}

std::vector<int16_t> redirect_keys;
size_t redirect_next = 0;
int16_t FromList() {
    return redirect_next < redirect_keys.size() ? redirect_keys[redirect_next++] : -1;
}

TEST(Keys, RedirectSuppliesKeysUntilItReturnsANegativeValue) {
    pc_start_script(Script{}.Key('k'));
    redirect_keys = {97, 0, 98, -1};
    WnKeyRedirect(FromList);
    EXPECT_EQ(WnKeyIsRedirected(), 1);
    EXPECT_EQ(WnKeyStat(), 1);   // without a key pressed
    EXPECT_EQ(WnKeyGet(), 97);
    EXPECT_EQ(WnKeyGet(), 0);    // passed on as it comes: only a negative value ends
    EXPECT_EQ(WnKeyGet(), 98);
    EXPECT_EQ(WnKeyGet(), 'k');
    EXPECT_EQ(WnKeyIsRedirected(), 0);
}

int background_calls = 0;
int16_t StopAfterThree() {
    v_locate(0, 20, 20);   // the routine may move the cursor
    return ++background_calls < 3;
}

TEST(Keys, BackgroundRunsWhileWaitingAndCanEndTheWait) {
    pc_start_script(Script{});
    v_locate(0, 4, 5);
    background_calls = 0;
    WnKeyMpx(StopAfterThree);
    uint32_t start = pc_script_millis();
    EXPECT_EQ(WnKeyGet(), 0);
    EXPECT_EQ(background_calls, 3);
    // Each round waited a tick for a key: the wait sleeps, it does not spin.
    EXPECT_GE(pc_script_millis() - start, 3 * 55u);
    Snapshot s = pc_snapshot();
    EXPECT_EQ(s.cursor_row, 4);
    EXPECT_EQ(s.cursor_col, 5);
}

TEST(Keys, BackgroundIsNotCalledWhenAKeyIsWaiting) {
    pc_start_script(Script{}.Key(K_F1));
    background_calls = 0;
    WnKeyMpx(StopAfterThree);
    EXPECT_EQ(WnKeyGet(), K_F1);
    EXPECT_EQ(background_calls, 0);
}

int16_t KeepGoing() {
    background_calls++;
    return 1;
}

// A tick a run, across midnight too, where the BIOS clock starts again at 0.
TEST(Keys, BackgroundKeepsRunningUntilAKeyArrives) {
    for (uint32_t day_ms : {3'600'000u, 86'400'000u - 500}) {
        SCOPED_TRACE(day_ms);
        pc_start_script(Script{}.Wait(1000).Key('z'), {.calendar = 0, .day_ms = day_ms});
        background_calls = 0;
        WnKeyMpx(KeepGoing);
        EXPECT_EQ(WnKeyGet(), 'z');
        EXPECT_GE(background_calls, 17);
        EXPECT_LE(background_calls, 19);
        WnKeyMpx(nullptr);
    }
}

// After the process was stopped for seconds the routine catches up on two
// seconds' worth of ticks at most, not on every tick it missed.
TEST(Keys, BackgroundCatchesUpOnALongStopOnlyInPart) {
    pc_start_script(Script{}
                        .Wait(10)
                        .Check([] {
                            for (int i = 0; i < 200; i++) pc_idle();   // 11 seconds pass
                        })
                        .Wait(100)
                        .Key('z'));
    background_calls = 0;
    WnKeyMpx(KeepGoing);
    EXPECT_EQ(WnKeyGet(), 'z');
    EXPECT_EQ(background_calls, 37);
    WnKeyMpx(nullptr);
}

// When the routine says when it next has work, the wait sleeps until then
// and the routine catches up on the ticks that passed: a clock wakes once a
// second, on the second; a routine with nothing to show wakes for keys only.
std::vector<uint32_t> run_times;
int16_t hint = WN_WAKE_TICK;
int16_t Hinting() {
    WnKeyMpxWake(hint);
    run_times.push_back(pc_script_millis());
    return 1;
}

// How many times the routine woke: its runs at distinct moments.
size_t WakeUps() {
    size_t n = 0;
    for (size_t i = 0; i < run_times.size(); i++) n += i == 0 || run_times[i] != run_times[i - 1];
    return n;
}

TEST(Keys, IdleWaitSleepsUntilTheRoutineHasWork) {
    struct Case {
        const char* what;
        int16_t hint;
        size_t min_wakes, max_wakes;
        size_t min_runs, max_runs;
    };
    const Case cases[] = {
        {"every tick", WN_WAKE_TICK, 90, 92, 90, 92},
        // The key comes at the fifth second, before that second's runs.
        {"once a second", WN_WAKE_SECOND, 5, 6, 72, 75},
        {"keys only", WN_WAKE_KEY, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pc_start_script(Script{}.Wait(5000).Key('z'));
        run_times.clear();
        hint = c.hint;
        WnKeyMpx(Hinting);
        EXPECT_EQ(WnKeyGet(), 'z');
        EXPECT_GE(WakeUps(), c.min_wakes);
        EXPECT_LE(WakeUps(), c.max_wakes);
        EXPECT_GE(run_times.size(), c.min_runs);
        EXPECT_LE(run_times.size(), c.max_runs);
        if (c.hint == WN_WAKE_SECOND)
            for (size_t i = 1; i < run_times.size(); i++) {
                if (run_times[i] == run_times[0]) continue;
                EXPECT_EQ(run_times[i] % 1000, 0u) << i;
            }
        WnKeyMpx(nullptr);
    }
}

// A new routine starts from every tick, whatever the last one said; and each
// wait runs the routine after its first tick, so what changed meanwhile shows.
TEST(Keys, NewRoutineAndNewWaitRunSoon) {
    pc_start_script(Script{}.Wait(1000).Key('a').Wait(300).Key('b'));
    run_times.clear();
    hint = WN_WAKE_KEY;
    WnKeyMpx(Hinting);
    EXPECT_EQ(WnKeyGet(), 'a');
    EXPECT_EQ(run_times.size(), 1u);
    WnKeyMpx(Hinting);   // reinstalled: every tick again until it says otherwise
    hint = WN_WAKE_TICK;
    EXPECT_EQ(WnKeyGet(), 'b');
    EXPECT_GE(run_times.size(), 6u);
    WnKeyMpx(nullptr);
}

TEST(Keys, FlushDropsTypeAheadPushedKeyAndRedirect) {
    pc_start_script(Script{}.Keys({'a', 'b', K_UP}).Wait(200).Key('c'));
    WnKeyUnGet('p');
    redirect_keys = {97};
    redirect_next = 0;
    WnKeyRedirect(FromList);
    WnKeyFlush();
    EXPECT_EQ(WnKeyIsRedirected(), 0);
    EXPECT_EQ(WnKeyStat(), 0);
    EXPECT_EQ(WnKeyGet(), 'c');
}

}  // namespace
