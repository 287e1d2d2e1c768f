// Shared helpers of the screen tests: a patterned screen to draw over, and
// comparisons of whole snapshots.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "platform/pc.h"
#include "platform/scripted.h"
#include "winlib/wnmalloc.h"

// Every cell different enough that a misplaced copy shows.
inline void FillPattern(uint16_t seg = SEG_COLOUR) {
    for (int r = 0; r < 25; r++)
        for (int c = 0; c < 80; c++) {
            uint32_t off = static_cast<uint32_t>(r * 80 + c) * 2;
            pc_poke(seg, off, static_cast<uint8_t>('a' + (r * 7 + c) % 26));
            pc_poke(seg, off + 1, static_cast<uint8_t>(1 + (r + c) % 15));
        }
}

inline ::testing::AssertionResult SameScreen(const Snapshot& a, const Snapshot& b) {
    if (std::memcmp(a.chars, b.chars, sizeof a.chars) != 0 ||
        std::memcmp(a.attrs, b.attrs, sizeof a.attrs) != 0)
        return ::testing::AssertionFailure() << "screens differ:\n" << a.Dump() << "\n--\n"
                                             << b.Dump();
    if (a.cursor_row != b.cursor_row || a.cursor_col != b.cursor_col)
        return ::testing::AssertionFailure() << "cursor (" << a.cursor_row << ", " << a.cursor_col
                                             << ") against (" << b.cursor_row << ", "
                                             << b.cursor_col << ")";
    return ::testing::AssertionSuccess();
}

// The same characters and attributes, wherever the cursor is.
inline ::testing::AssertionResult SameCells(const Snapshot& a, const Snapshot& b) {
    if (std::memcmp(a.chars, b.chars, sizeof a.chars) != 0 ||
        std::memcmp(a.attrs, b.attrs, sizeof a.attrs) != 0)
        return ::testing::AssertionFailure() << "screens differ:\n" << a.Dump() << "\n--\n"
                                             << b.Dump();
    return ::testing::AssertionSuccess();
}

// The attribute of every cell of a rectangle, or the first that differs.
inline ::testing::AssertionResult AllAttrs(const Snapshot& s, int top, int left, int bottom,
                                           int right, uint8_t attr) {
    for (int r = top; r <= bottom; r++)
        for (int c = left; c <= right; c++)
            if (s.attrs[r][c] != attr)
                return ::testing::AssertionFailure()
                       << "cell (" << r << ", " << c << ") has " << int(s.attrs[r][c]);
    return ::testing::AssertionSuccess();
}

// Does op with its n-th allocation failing (1: the first); returns how many
// allocations it made, so that a count below n shows a run without failure.
template <class Op>
long WithFailingAllocation(long n, Op op) {
    long before = WnMallocCount();
    WnMallocFailAt(n);
    op();
    WnMallocFailAt(0);
    return WnMallocCount() - before;
}

// An allocation-failure sweep: run(n) does the operation under test through
// WithFailingAllocation(n, ...) and checks what the user sees, for n = 1, 2,
// ... until a run makes fewer allocations than n, which saw no failure.
// Returns the allocations of that last run.
template <class Run>
long SweepAllocations(Run run) {
    for (long n = 1;; n++) {
        long made = run(n);
        if (made < n) return made;
    }
}
