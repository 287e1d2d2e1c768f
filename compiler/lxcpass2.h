// Pass two: the database written from pass one's header, index of questions and
// temporary file.
#pragma once

#include "compiler/lxcrun.h"

bool PassTwo(COMPILE& c);      // true when the database is written and in place
