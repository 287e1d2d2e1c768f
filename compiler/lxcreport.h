// The report of a successful compilation, on standard output.
#pragma once

#include "compiler/lxcrun.h"

void ShowParameters(const COMPILE& c);   // compiled-file line and configuration
void ListMacros(const COMPILE& c);       // the macro names, if any
