// The error box: its layout, the screen and cursor given back, refusal of a
// second box while one shows, and the timed pause when keys are redirected.
#include <gtest/gtest.h>

#include <vector>

#include "screen_fixture.h"
#include "winlib/wnerror.h"
#include "winlib/wngetc.h"
#include "winlib/wnopen.h"
#include "winlib/wnvideo.h"

namespace {

// Runs WnError against a scripted keyboard and compares the whole screen before and after the
// call. The Check steps in a script take their snapshot while the box is waiting for its key, so
// ExpectBox can verify the frame and the test its own text before the box goes away. A message is
// a list of strings ended by nullptr. NestedError and Redirected are installed as keyboard
// routines: the first runs from inside the wait of an open box, the second must not be called at
// all, which redirect_calls shows.
const char* const kMemory[] = {"Insufficient memory", nullptr};
const char* const kScore[] = {"Unable to update score file", "Please report score manually",
                              nullptr};

// Corner cells of the frame, all inclusive, so the interior is right - left - 1 columns wide: 25
// to 55 leaves 29.
struct Box {
    int top, left, bottom, right;
};

// The frame of a double-line box in attribute 15, titled "Problem".
void ExpectBox(const Snapshot& s, Box b) {
    EXPECT_EQ(s.At(b.top, b.left, 1), "\u2554");
    EXPECT_EQ(s.At(b.top, b.right, 1), "\u2557");
    EXPECT_EQ(s.At(b.bottom, b.left, 1), "\u255a");
    EXPECT_EQ(s.At(b.bottom, b.right, 1), "\u255d");
    EXPECT_EQ(s.At(b.top + 1, b.left, 1), "\u2551");
    int width = b.right - b.left - 1;
    // The title is centred with the spare halved and rounded down: an interior of 29 or of 30 both
    // leave 10 columns before it.
    EXPECT_EQ(s.At(b.top, b.left + 1 + (width - 9) / 2, 9), " Problem ");
    // The row above the bottom border is left out because the key prompt there is in reverse
    // video; tests check its attributes themselves.
    EXPECT_TRUE(AllAttrs(s, b.top, b.left, b.bottom - 2, b.right, 15));
    EXPECT_TRUE(AllAttrs(s, b.bottom, b.left, b.bottom, b.right, 15));
    EXPECT_FALSE(s.cursor_visible);
}

TEST(ErrorBox, OneLineMessageLayout) {
    pc_start_script(Script{}
                        .Check([] {
                            Snapshot s = pc_snapshot();
                            ExpectBox(s, {11, 25, 15, 55});
                            EXPECT_EQ(s.At(12, 26, 29), "     Insufficient memory     ");
                            EXPECT_EQ(s.At(13, 26, 29), std::string(29, ' '));
                            EXPECT_EQ(s.At(14, 26, 29), "  Press any key to continue  ");
                            EXPECT_TRUE(AllAttrs(s, 14, 27, 14, 53, 0x70));
                            EXPECT_EQ(s.attrs[14][26], 15);
                            EXPECT_EQ(s.attrs[14][54], 15);
                        })
                        .Key(K_F1));
    FillPattern();
    v_locate(0, 2, 3);
    Snapshot before = pc_snapshot();
    WnError(kMemory);
    EXPECT_TRUE(SameScreen(pc_snapshot(), before));
    EXPECT_EQ(WnGetBoxset(0), WnBoxDouble);   // the caller's set, as the box found it
}

TEST(ErrorBox, TwoLineMessageLayoutAndStateAfterwards) {
    pc_start_script(Script{}
                        .Check([] {
                            Snapshot s = pc_snapshot();
                            // Here the 28-character second line is the widest, giving an interior
                            // of 30. The prompt has 3 columns to spare, one before it and two
                            // after.
                            ExpectBox(s, {10, 25, 15, 56});
                            EXPECT_EQ(s.At(11, 27, 27), "Unable to update score file");
                            EXPECT_EQ(s.At(12, 27, 28), "Please report score manually");
                            EXPECT_EQ(s.At(13, 26, 30), std::string(30, ' '));
                            EXPECT_EQ(s.At(14, 27, 27), " Press any key to continue ");
                            EXPECT_TRUE(AllAttrs(s, 14, 27, 14, 53, 0x70));
                        })
                        .Key('x'));
    FillPattern();
    // Both settings differ from what the box itself uses, a double frame, so this shows that
    // WnError restores the caller's box style and leaves a hidden cursor hidden.
    WnBoxset(WnBoxSingle);
    v_hidec();
    Snapshot before = pc_snapshot();
    WnError(kScore);
    EXPECT_TRUE(SameScreen(pc_snapshot(), before));
    EXPECT_EQ(CHidden, 1);
    EXPECT_EQ(WnGetBoxset(0), WnBoxSingle);
}

// Runs as the background routine while the outer box waits. Its snapshot includes that box, so a
// refused call must leave it untouched. Returning 1 keeps the outer wait going.
int16_t NestedError() {
    Snapshot before = pc_snapshot();
    WnError(kScore);   // refused: a box is showing
    EXPECT_TRUE(SameScreen(pc_snapshot(), before));
    return 1;
}

TEST(ErrorBox, SecondBoxWhileOneShowsReturnsAtOnce) {
    pc_start_script(Script{}.Wait(300).Key(13));
    WnKeyMpx(NestedError);
    Snapshot before = pc_snapshot();
    WnError(kMemory);
    WnKeyMpx(nullptr);
    EXPECT_TRUE(SameScreen(pc_snapshot(), before));
    // The flag is clear again: the next box shows and takes its key.
    pc_start_script(Script{}.Key(13));
    WnError(kMemory);
    // The only scripted key was taken by the box. Had that call been refused, the 13 would still
    // be here to read.
    EXPECT_THROW(WnKeyGet(), ScriptExhausted);
}

int redirect_calls = 0;
int16_t Redirected() {
    redirect_calls++;
    return 'r';
}

TEST(ErrorBox, RedirectedKeysArePausedForInsteadOfRead) {
    struct Case {
        const char* name;
        uint32_t day_ms;
    } const cases[] = {
        {"midday", 12 * 3600'000},
        {"across midnight", 86'400'000 - 1000},
        {"target exactly at the wrap", 86'400'000 - 3020},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc_start_script(Script{}, {.calendar = 0, .day_ms = c.day_ms});
        redirect_calls = 0;
        WnKeyRedirect(Redirected);
        uint32_t start = bios_ticks();
        Snapshot before = pc_snapshot();
        WnError(kMemory);
        uint32_t elapsed = (bios_ticks() + TICKS_PER_DAY - start) % TICKS_PER_DAY;
        EXPECT_EQ(elapsed, 55u);
        EXPECT_EQ(redirect_calls, 0);
        EXPECT_EQ(WnKeyIsRedirected(), 1);
        EXPECT_TRUE(SameScreen(pc_snapshot(), before));
        WnKeyRedirect(nullptr);
    }
}

TEST(ErrorBox, OversizedMessageIsCutToFitTheScreen) {
    std::string wide(100, 'w');
    std::vector<const char*> lines(30, "line");
    lines[0] = wide.c_str();
    lines.push_back(nullptr);
    pc_start_script(Script{}
                        .Check([] {
                            Snapshot s = pc_snapshot();
                            // 20 lines, 75 characters wide at most: a 77 x 22
                            // interior; longer lines are cut at its edge.
                            ExpectBox(s, {1, 1, 24, 79});
                            EXPECT_EQ(s.At(2, 2, 77), std::string(77, 'w'));
                            // Shorter lines are still centred in the cut box: (77 - 4) / 2 is 36,
                            // and the interior starts at column 2.
                            EXPECT_EQ(s.At(21, 38, 4), "line");
                            EXPECT_EQ(s.At(22, 2, 77), std::string(77, ' '));
                        })
                        .Key(27));
    FillPattern();
    Snapshot before = pc_snapshot();
    WnError(lines.data());
    EXPECT_TRUE(SameScreen(pc_snapshot(), before));
}

}  // namespace
