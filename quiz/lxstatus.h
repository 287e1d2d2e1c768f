// lxstatus: the status window and the time limit.
#pragma once
#include <cstdint>

#include "winlib/winlib.h"

extern WINDOW* scorewindow;
extern uint16_t Score;         // hundredths of a percent

void put_status();             // redraw the status values
void ShowScore();              // recompute Score and show it
int16_t CheckTime();           // background routine: 0 ends the key wait
int32_t time_add(int32_t t, int32_t seconds);        // t moved on by seconds
int32_t time_diff(int32_t later, int32_t earlier);   // the seconds from earlier to later
