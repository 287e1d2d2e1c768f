// lxorder: the order of questions.
#pragma once
#include <cstdint>

#include "quiz/lxprc.h"

bool GetNextSeqNo(Quiz& q);    // true when SeqNo names the next question
void skip_question(Quiz& q);   // the question asked is left unanswered: on to the next
void seed();                   // seed rand from the BIOS clock
