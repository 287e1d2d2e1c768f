// Pass one: reads the definition file, fills the header and the question
// list, collects the macros and writes the question and answer lines to the
// temporary file.
#pragma once
#include <cstdint>

// The quiz's question window shows this many lines of a question.
constexpr int QUESTION_LINES_SHOWN = 13;

int PassOne();                 // 1 when the definition file compiled
// Removes the temporary file while its lock is still held, and only when
// its name still names it, then lets the lock go; the driver calls it when
// the run's files are done.
void PassOneClose();
void ShowWarnings();           // what no student can see or answer, on standard error
int WarningCount();            // warnings of the run, the title's included

// Pass one's results for pass two.
extern uint16_t IndexBytes;    // the index's size: 14 per question
extern int32_t TempSize;       // bytes of text in the temporary file
