// Pass one: reads the definition file, fills the header and the index of
// questions, collects the macros and writes the question and answer lines
// to the temporary file.
#pragma once

#include "compiler/lxcrun.h"

// True when the definition file compiled: c.DbHeader, c.Questions,
// c.Macros, c.IndexBytes and the text in c.TempFile (c.TempSize bytes)
// are then ready for pass two.
bool PassOne(COMPILE& c);
// Removes the temporary file while its lock is still held, and only when
// its name still names it, then lets the lock go; the driver calls it when
// the run's files are done.
void PassOneClose(COMPILE& c);
void ShowWarnings(const COMPILE& c);   // what no student can see or answer, on standard error
int WarningCount(const COMPILE& c);    // warnings of the run, the title's included
