// lxerr: critical errors and DOS error texts. What the handler notes is kept
// in the quiz record (xdeverror, critical).
#pragma once
#include <cstdint>

#include "quiz/lxprc.h"

void err_setup();              // install dk_error as the critical-error handler
// The handler DOS calls: notes the device in the running quiz.
void dk_error(unsigned deverror, unsigned errcode, void* devhdr);
void WnExtError(Quiz& q);      // the error box for the last failed DOS call
void err_clear(Quiz& q);       // forget earlier critical errors before a checked operation
