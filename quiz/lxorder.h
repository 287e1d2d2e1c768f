// lxorder: the order of questions. SeqNo is quiz state, in lxprc.
#pragma once
#include <cstdint>

int16_t GetNextSeqNo();   // 1 when SeqNo names the next question
void skip_question();     // the question asked is left unanswered: on to the next
void seed();              // seed rand from the BIOS clock
