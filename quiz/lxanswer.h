// lxanswer: answer entry, judging and the correct-answer box. The answer and
// the points awarded (Response, CurWeight) are quiz state, in lxprc.
#pragma once
#include <cstdint>

int16_t respond();                      // the answer entry; its ending key
void fmtresp(char* s);                  // normal form of a typed answer
int16_t chkans();                       // 1 if Response is accepted
void ShowAnswer();                      // the correct-answer box
int16_t GetWeight(int16_t question);    // its weight, 0 for no such question
void judge();                           // score the answer to SeqNo, move on
