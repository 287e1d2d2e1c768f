// The session table: room, keys, the grace after a drop, the length limit.
#include <gtest/gtest.h>

#include <climits>

#include "web/websession.h"

namespace {

// Checks the session table on made-up clock values in milliseconds, which the calls that depend on
// time take as an argument, so no test has to wait. A session is added, may be detached and
// attached again as its browser drops and returns, is marked as ending and is removed last. The
// tests look at whether its key still finds it, whether it takes up room and when it falls due.
SessionKey Key(uint8_t b) {
    SessionKey k{};
    k.fill(b);
    return k;
}

// Room for two sessions, a grace of two minutes and a length limit of one hour.
SessionTable Table() {
    SessionTable t;
    t.MaxSessions = 2;
    t.GraceMs = 120000;
    t.MaxLengthMs = 3600000;
    return t;
}

TEST(WebSession, KeysAreRandomAndReadBackFromText) {
    SessionKey a, b, back;
    ASSERT_TRUE(NewSessionKey(&a));
    ASSERT_TRUE(NewSessionKey(&b));
    EXPECT_NE(a, b);
    std::string text = KeyText(a);
    EXPECT_EQ(text.size(), 32u);
    ASSERT_TRUE(KeyFromText(text, &back));
    EXPECT_EQ(back, a);
    // Refused in turn: no text, too short, a letter past f, capitals, and one digit too many. A
    // key thus has a single written form.
    for (const char* bad : {"", "00", "0123456789abcdef0123456789abcdeg", "0123456789ABCDEF0123456789ABCDEF",
                            "0123456789abcdef0123456789abcdef0"})
        EXPECT_FALSE(KeyFromText(bad, &back)) << bad;
}

TEST(WebSession, TableHoldsMaxSessionsTillOneIsRemoved) {
    SessionTable t = Table();
    uint64_t a = SessionAdd(t, Key(1), "QUIZ", "", 0);
    uint64_t b = SessionAdd(t, Key(2), "QUIZ", "", 0);
    // 0 is the answer of SessionAdd for a full table and of SessionFind for no match, so no
    // session may have it as its id.
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_FALSE(SessionRoom(t));
    EXPECT_EQ(SessionAdd(t, Key(3), "QUIZ", "", 0), 0u);
    // A session told to end still counts until its quiz is gone.
    SessionEnding(t, a);
    EXPECT_FALSE(SessionRoom(t));
    SessionRemove(t, a);
    EXPECT_TRUE(SessionRoom(t));
}

// A key finds its own session only: for the same quiz, the same student,
// and not once the session is ending.
TEST(WebSession, KeyFindsItsOwnSessionOnly) {
    SessionTable t = Table();
    uint64_t a = SessionAdd(t, Key(1), "QUIZ", "ann", 0);
    uint64_t b = SessionAdd(t, Key(2), "QUIZ", "", 0);
    EXPECT_EQ(SessionFind(t, Key(1), "QUIZ", "ann"), a);
    EXPECT_EQ(SessionFind(t, Key(2), "QUIZ", ""), b);
    EXPECT_EQ(SessionFind(t, Key(3), "QUIZ", ""), 0u);
    EXPECT_EQ(SessionFind(t, Key(1), "OTHER", "ann"), 0u);
    EXPECT_EQ(SessionFind(t, Key(1), "QUIZ", "bob"), 0u);
    // Differs from the right key in its last byte alone, so a comparison that stopped early would
    // wrongly find it.
    SessionKey near = Key(1);
    near[15] = 0;
    EXPECT_EQ(SessionFind(t, near, "QUIZ", "ann"), 0u);
    SessionEnding(t, a);
    EXPECT_EQ(SessionFind(t, Key(1), "QUIZ", "ann"), 0u);
}

TEST(WebSession, DroppedSessionFallsDueAfterTheGrace) {
    SessionTable t = Table();
    // Starting at 1000 instead of 0 shows that the length limit counts from the start of the
    // session.
    uint64_t a = SessionAdd(t, Key(1), "QUIZ", "", 1000);
    EXPECT_EQ(SessionNextDue(t), 1000 + 3600000);
    SessionDetach(t, a, 5000);
    // The nearer deadline counts: the grace ends at 125000, the length limit only at 3601000.
    EXPECT_EQ(SessionNextDue(t), 5000 + 120000);
    // One millisecond early nothing is due; at the exact deadline the session is.
    EXPECT_TRUE(SessionsDue(t, 5000 + 119999).empty());
    auto due = SessionsDue(t, 5000 + 120000);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].Id, a);
    EXPECT_EQ(due[0].How, SessionEnd::DROPPED);
    // Back within the grace: only the length limit is left.
    SessionAttach(t, a);
    EXPECT_TRUE(SessionsDue(t, 5000 + 120000).empty());
    EXPECT_EQ(SessionNextDue(t), 1000 + 3600000);
}

TEST(WebSession, LongSessionFallsDueAtItsLengthAttachedOrNot) {
    SessionTable t = Table();
    uint64_t a = SessionAdd(t, Key(1), "QUIZ", "", 0);
    uint64_t b = SessionAdd(t, Key(2), "QUIZ", "", 0);
    // Dropped one second before the limit: the grace would last until 3719000, but the length
    // limit at 3600000 comes first, so b too is reported as MAX_LENGTH.
    SessionDetach(t, b, 3599000);
    auto due = SessionsDue(t, 3600000);
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[0].Id, a);
    EXPECT_EQ(due[0].How, SessionEnd::MAX_LENGTH);
    EXPECT_EQ(due[1].How, SessionEnd::MAX_LENGTH);
    // An ending session has no deadline any more and is not reported twice; with no deadline left,
    // SessionNextDue gives INT64_MAX.
    SessionEnding(t, a);
    SessionEnding(t, b);
    EXPECT_TRUE(SessionsDue(t, 3600000).empty());
    EXPECT_EQ(SessionNextDue(t), INT64_MAX);
}

TEST(WebSession, GraceOfNothingEndsADropAtOnce) {
    SessionTable t = Table();
    t.GraceMs = 0;
    uint64_t a = SessionAdd(t, Key(1), "QUIZ", "", 0);
    SessionDetach(t, a, 700);
    // The deadline is the moment of the drop, 700 + 0, and is already due in that same
    // millisecond.
    EXPECT_EQ(SessionNextDue(t), 700);
    EXPECT_EQ(SessionsDue(t, 700).size(), 1u);
}

}  // namespace
