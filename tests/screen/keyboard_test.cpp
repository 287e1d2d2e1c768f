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
    redirect_keys = {97, 98, -1};
    WnKeyRedirect(FromList);
    EXPECT_EQ(WnKeyIsRedirected(), 1);
    EXPECT_EQ(WnKeyStat(), 1);   // without a key pressed
    EXPECT_EQ(WnKeyGet(), 97);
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

TEST(Keys, BackgroundKeepsRunningUntilAKeyArrives) {
    pc_start_script(Script{}.Wait(1000).Key('z'));
    background_calls = 0;
    WnKeyMpx(KeepGoing);
    EXPECT_EQ(WnKeyGet(), 'z');
    EXPECT_GE(background_calls, 17);
    EXPECT_LE(background_calls, 19);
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
