// lxanswer: answer entry, judging and the correct-answer box.
#pragma once
#include <cstdint>

#include "quiz/lxprc.h"

int16_t respond(Quiz& q);                        // the answer entry into Response; its ending key
void fmtresp(char* s);                           // normal form of a typed answer
int16_t chkans(const Quiz& q);                   // 1 if Response is accepted
void ShowAnswer(const Quiz& q);                  // the correct-answer box
int16_t GetWeight(const Quiz& q, int16_t question);   // its weight, 0 for no such question
void judge(Quiz& q);                             // score the answer to SeqNo, move on
