// lxscore: the final screen and the report appended to the score file.
#pragma once
#include <cstdint>

#include "platform/dos.h"

void SaveScore(int16_t code);     // the final screen, then the report; code is an END_* termination code
int16_t FinalScreen(int16_t code);   // SaveScore without the menu: the key that closed the final screen
void AppendScore(int16_t code);   // the report appended to the score file, if the database names one
void WriteMatrix(DOSFILE* fp);    // the point matrix rows alone
char* FormatDate(int32_t t);      // "Wednesday, September 5, 1990, 1:05:09 pm" in a static buffer
