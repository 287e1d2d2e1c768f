// Shared helpers of the screen tests: a patterned screen to draw over, and
// comparisons of whole snapshots.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "platform/pc.h"
#include "platform/scripted.h"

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
