// The allocator, lists and sets: zero-filled blocks and the memory box,
// list order and the current node, set membership counts and combining.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/scripted.h"
#include "winlib/wnlist.h"
#include "winlib/wnmalloc.h"
#include "winlib/wnset.h"

namespace {

// The walk moves the list's current node: ListIndex sets it to the first item and ListStep carries
// it on until null. Tests that depend on the current node must set it again afterwards.
std::vector<std::string> Items(LIST* l) {
    std::vector<std::string> out;
    for (void* p = ListIndex(l, 0); p; p = ListStep(l)) out.push_back(static_cast<const char*>(p));
    return out;
}

// Compares the text and not the pointers, so a1 and a2 count as equal.
int16_t Compare(const void* a, const void* b) {
    return int16_t(std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b)));
}

// SetFind returns the first element at or after the start that has the given flag, or -1. Starting
// again at i + 1 visits each member once, in rising order.
std::vector<int> Members(SET* s) {
    std::vector<int> out;
    for (int16_t i = SetFind(s, 0, 1); i >= 0; i = SetFind(s, int16_t(i + 1), 1)) out.push_back(i);
    return out;
}

// a1 and a2 hold the same text at different addresses, so comparing pointers shows which of two
// equal items comes first.
char a1[] = "a", a2[] = "a", b[] = "b", c[] = "c", d[] = "d";

}  // namespace

TEST(Allocator, BlocksAreZeroFilled) {
    auto* p = static_cast<uint8_t*>(WnMalloc(10));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 10; i++) EXPECT_EQ(p[i], 0);
    WnFree(p);
    WnFree(nullptr);
}

TEST(Allocator, FailSwitchFailsTheNthAllocationOnceWithTheMemoryBox) {
    std::string shown;
    // The script must be in place before the allocation that fails, because that call puts up the
    // box. Check copies the 29 characters of the message while the box is on the screen, and the
    // key then closes it.
    pc_start_script(Script{}.Check([&] { shown = pc_snapshot().At(12, 26, 29); }).Key(13));
    long before = WnMallocCount();
    // The count starts at this call, so the second WnMalloc below fails. The switch then turns
    // itself off, and the third succeeds.
    WnMallocFailAt(2);
    void* first = WnMalloc(4);
    void* second = WnMalloc(4);
    void* third = WnMalloc(4);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(shown, "     Insufficient memory     ");
    // The failed attempt is counted as well.
    EXPECT_EQ(WnMallocCount() - before, 3);
    WnFree(first);
    WnFree(third);
}

TEST(Lists, IndexAndStepAtTheEnds) {
    LIST* l = ListCreate();
    EXPECT_EQ(ListIndex(l, 0), nullptr);
    EXPECT_EQ(ListStep(l), nullptr);
    ListAppend(l, b);
    ListAppend(l, c);
    ListInsert(l, a1);
    EXPECT_EQ(ListSize(l), 3);
    EXPECT_EQ(ListIndex(l, 3), nullptr);
    EXPECT_EQ(ListIndex(l, -1), nullptr);
    EXPECT_EQ(ListIndex(l, 2), c);
    EXPECT_EQ(ListStep(l), nullptr);
    EXPECT_EQ(ListStep(l), nullptr);
    EXPECT_EQ(Items(l), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(ListKill(l), 0);
    EXPECT_EQ(ListKill(nullptr), 0);
}

TEST(Lists, SortedInsertKeepsEqualItemsInArrivalOrder) {
    LIST* l = ListCreate();
    // The list grows as b, then a b, then a b c, and a2 goes in after a1 and before b.
    for (char* s : {b, a1, c, a2}) ListSortInsert(l, s, Compare);
    ASSERT_EQ(ListSize(l), 4);
    EXPECT_EQ(ListIndex(l, 0), a1);
    EXPECT_EQ(ListIndex(l, 1), a2);
    ListAppend(l, d);   // the tail moved with the sorted inserts
    EXPECT_EQ(Items(l), (std::vector<std::string>{"a", "a", "b", "c", "d"}));
    // The new d goes behind the equal d already there and becomes the tail. The plain append that
    // follows ignores the order and puts an "a" after it.
    ListSortInsert(l, d, Compare);
    ListAppend(l, a1);
    EXPECT_EQ(Items(l), (std::vector<std::string>{"a", "a", "b", "c", "d", "d", "a"}));
    ListKill(l);
}

TEST(Lists, PullEmptiesAndTheListStaysUsable) {
    LIST* l = ListCreate();
    EXPECT_EQ(ListPull(l), nullptr);
    ListAppend(l, a1);
    ListAppend(l, b);
    ListIndex(l, 0);
    EXPECT_EQ(ListPull(l), a1);   // the current node goes: current moves on
    EXPECT_EQ(ListStep(l), nullptr);
    EXPECT_EQ(ListPull(l), b);
    EXPECT_EQ(ListSize(l), 0);
    ListAppend(l, c);
    EXPECT_EQ(Items(l), (std::vector<std::string>{"c"}));
    EXPECT_EQ(ListPull(l), c);
    ListInsert(l, c);   // the first item is the tail too
    ListAppend(l, d);
    EXPECT_EQ(Items(l), (std::vector<std::string>{"c", "d"}));
    ListKill(l);
}

TEST(Lists, FailedAllocationLeavesTheListUnchanged) {
    // One key for each of the three memory boxes that the failures below put up.
    pc_start_script(Script{}.Key(13).Key(13).Key(13));
    LIST* l = ListCreate();
    ListAppend(l, a1);
    // The switch works once, so it is set again before each call that has to fail.
    WnMallocFailAt(1);
    EXPECT_EQ(ListAppend(l, b), nullptr);
    WnMallocFailAt(1);
    EXPECT_EQ(ListInsert(l, b), nullptr);
    WnMallocFailAt(1);
    EXPECT_EQ(ListSortInsert(l, b, Compare), nullptr);
    EXPECT_EQ(Items(l), (std::vector<std::string>{"a"}));
    ListKill(l);
}

TEST(Lists, AFullCountRefusesMoreItemsAsOutOfMemory) {
    std::string shown;
    pc_start_script(Script{}
                        .Check([&] { shown = pc_snapshot().At(12, 26, 29); })
                        .Keys({13, 13, 13}));
    LIST* l = ListCreate();
    // The count is 16 bits wide, and one item more than 32767 would turn it negative. The same
    // pointer can be stored any number of times, so b serves for all items.
    for (int i = 0; i < INT16_MAX; i++) ASSERT_EQ(ListAppend(l, b), b);
    EXPECT_EQ(ListAppend(l, c), nullptr);
    EXPECT_EQ(shown, "     Insufficient memory     ");
    EXPECT_EQ(ListInsert(l, a1), nullptr);
    EXPECT_EQ(ListSortInsert(l, a1, Compare), nullptr);
    EXPECT_EQ(ListSize(l), INT16_MAX);
    EXPECT_EQ(ListIndex(l, 0), b);
    EXPECT_EQ(ListIndex(l, INT16_MAX - 1), b);
    // The last item has nothing behind it, so none of the refused items was linked in.
    EXPECT_EQ(ListStep(l), nullptr);
    ListKill(l);
}

// The byte counts fit size / 8 + 1: 8 elements take 2 bytes, 7 take 1, and an empty set still has
// 1. Elements are checked against the size and not the storage, so element 8 of s8 is refused
// although its second byte has room for it.
TEST(Sets, SizesAndRefusedElements) {
    SET* s8 = SetCreate(8);
    EXPECT_EQ(s8->bytes, 2);
    SET* s7 = SetCreate(7);
    EXPECT_EQ(s7->bytes, 1);
    SET* s0 = SetCreate(0);
    EXPECT_EQ(s0->bytes, 1);
    SetPut(s0, 0, 1);
    EXPECT_EQ(SetGet(s0, 0), 0);
    EXPECT_EQ(SetTrue(s0), 0);
    EXPECT_EQ(SetFind(s0, 0, 0), -1);
    SetPut(s8, 8, 1);
    SetPut(s8, -1, 1);
    EXPECT_EQ(SetTrue(s8), 0);
    // A null set answers like an empty one, with no members and nothing found.
    EXPECT_EQ(SetGet(nullptr, 0), 0);
    EXPECT_EQ(SetSize(nullptr), 0);
    EXPECT_EQ(SetTrue(nullptr), 0);
    EXPECT_EQ(SetFind(nullptr, 0, 1), -1);
    SetKill(s8);
    SetKill(s7);
    SetKill(s0);
}

TEST(Sets, MembersCountOnlyChanges) {
    SET* s = SetCreate(10);
    SetPut(s, 3, 1);
    SetPut(s, 3, 1);
    EXPECT_EQ(SetTrue(s), 1);
    SetPut(s, 3, 0);
    SetPut(s, 3, 0);
    EXPECT_EQ(SetTrue(s), 0);
    SetFill(s, 1);
    EXPECT_EQ(SetTrue(s), 10);
    EXPECT_EQ(SetFind(s, 0, 0), -1);   // the spare bits of the last byte are no elements
    EXPECT_EQ(SetUnion(s, s), 10);      // nor does a recount count them
    SetFill(s, 0);
    EXPECT_EQ(SetTrue(s), 0);
    SetKill(s);
}

TEST(Sets, EachElementIsABitOfItsOwn) {
    // 17 elements spread over three bytes, so the loop crosses two byte boundaries. Each element
    // is tried as the only member and then as the only one missing, which would expose a bit
    // shared with a neighbour.
    for (int16_t i = 0; i < 17; i++) {
        SCOPED_TRACE(i);
        SET* s = SetCreate(17);
        SetPut(s, i, 1);
        EXPECT_EQ(Members(s), std::vector<int>{i});
        SetFill(s, 1);
        SetPut(s, i, 0);
        EXPECT_EQ(SetFind(s, 0, 0), i);
        EXPECT_EQ(SetTrue(s), 16);
        SetKill(s);
    }
    EXPECT_EQ(SetCreate(-1), nullptr);
}

TEST(Sets, FindFromAStart) {
    SET* s = SetCreate(16);
    for (int16_t i : {0, 1, 2}) SetPut(s, i, 1);
    struct {
        // The start itself is included, as {2, 1, 2} shows. A start at the size or below 0 gives
        // -1 and is not moved into range.
        int16_t start, flag, found;
    } cases[] = {{0, 0, 3}, {0, 1, 0}, {5, 1, -1}, {16, 0, -1}, {-1, 1, -1}, {2, 1, 2}, {15, 0, 15}};
    for (auto& k : cases)
        EXPECT_EQ(SetFind(s, k.start, k.flag), k.found) << k.start << "," << k.flag;
    SetKill(s);
}

TEST(Sets, CombiningRecountsTheFirstSet) {
    struct {
        int16_t (*op)(SET*, SET*);
        std::vector<int> result;
    } cases[] = {{SetUnion, {0, 1, 2, 9}}, {SetIntersect, {2}}, {SetDifference, {0, 1, 9}}};
    for (auto& k : cases) {
        SET* a = SetCreate(16);
        SET* b = SetCreate(16);
        SetPut(a, 1, 1);
        SetPut(a, 2, 1);
        SetPut(b, 0, 1);
        SetPut(b, 2, 1);
        SetPut(b, 9, 1);
        EXPECT_EQ(k.op(a, b), int16_t(k.result.size()));
        EXPECT_EQ(SetTrue(a), int16_t(k.result.size()));
        EXPECT_EQ(Members(a), k.result);
        EXPECT_EQ(k.op(nullptr, b), 0);
        EXPECT_EQ(k.op(a, nullptr), 0);
        SetKill(a);
        SetKill(b);
    }
}

TEST(Sets, CombiningSetsOfDifferentSizesTouchesOnlyTheCommonBytes) {
    // Element 20 lies in byte 2, since 20 / 8 = 2, and the small set has only byte 0. The
    // intersection therefore keeps 20 although the small set lacks it, and the count covers the
    // whole of the first set.
    SET* big = SetCreate(24);
    SET* small = SetCreate(4);
    SetPut(big, 20, 1);
    SetPut(big, 1, 1);
    SetPut(small, 1, 1);
    EXPECT_EQ(SetIntersect(big, small), 2);   // byte 2 of big is left alone
    EXPECT_EQ(Members(big), (std::vector<int>{1, 20}));
    SetKill(big);
    SetKill(small);
}

TEST(Sets, CreateFreesTheRecordWhenTheBitsCannotBeHad) {
    pc_start_script(Script{}.Key(13));
    // SetCreate allocates the record first and the bits second, so this lets the record succeed
    // and the bits fail.
    WnMallocFailAt(2);
    EXPECT_EQ(SetCreate(100), nullptr);   // no leak: the sanitizer build checks
}
