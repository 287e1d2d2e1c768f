// The score report: the plain-text block the quiz appends to a score file
// for every quiz that ends, and that the teacher's tools read back.
#pragma once
#include <cstdint>

// How a quiz ended: the code the quiz passes around and the word the report
// prints for it.
enum : int16_t {
    END_COMPLETED = 0,
    END_TIME_LIMIT = 1,
    END_ABORTED = 2,
    END_CLEARED = 3,
    END_RELOADED = 4,
};
constexpr int16_t END_CODES = 5;
constexpr const char* END_WORDS[END_CODES] = {"Completed", "TIME LIMIT", "ABORTED", "CLEARED",
                                              "RELOADED"};
