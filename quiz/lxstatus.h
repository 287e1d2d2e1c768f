// lxstatus: the status window and the time limit.
#pragma once
#include <cstdint>

#include "quiz/lxprc.h"

void put_status(Quiz& q);      // redraw the status values
void ShowScore(Quiz& q);       // recompute Score and show it
bool check_time(Quiz& q);      // the time field brought up to date; false once the limit has run out
void start_time_check();       // CheckTime becomes the key-wait background routine
int16_t CheckTime();           // background routine on the running quiz: 0 ends the key wait
