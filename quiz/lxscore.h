// lxscore: the final screen and the report appended to the score file.
#pragma once
#include <cstdint>

#include "quiz/lxprc.h"

// The final screen, then the report; code is an END_* termination code.
// Returns the key that closed the final screen, for the menu bar.
int16_t SaveScore(Quiz& q, int16_t code);
void AppendScore(Quiz& q, int16_t code);   // the report appended to the score file, if the database names one
char* FormatDate(int32_t t);      // "Wednesday, September 5, 1990, 1:05:09 pm" in a static buffer
