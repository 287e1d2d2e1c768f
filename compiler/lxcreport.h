// The report of a successful compilation, on standard output.
#pragma once

void ShowParameters();         // compiled-file line and configuration
void ListMacros();             // the macro names, if any
