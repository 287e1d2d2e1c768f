// lxselect: database selection.
#pragma once
#include <cstdint>

#include "quiz/lxprc.h"

// Loads lxfp_name (named) or a database picked from the database directory,
// and starts its quiz with the time check.
void get_database(Quiz& q, bool named);
