// lxerr: critical errors and DOS error texts.
#pragma once
#include <cstdint>

extern uint16_t xdeverror;

void err_setup();              // install dk_error as the critical-error handler
void dk_error(unsigned deverror, unsigned errcode, void* devhdr);
void WnExtError();             // the error box for the last failed DOS call
void err_clear();              // forget earlier critical errors before a checked operation
