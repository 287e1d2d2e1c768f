// lexscore, the teacher's view of score files: its modules, for a caller
// that uses several of them.
#pragma once

#include "scores/lscsv.h"
#include "scores/lsdb.h"
#include "scores/lshtml.h"
#include "scores/lsmain.h"
#include "scores/lsoutput.h"
#include "scores/lsprint.h"
#include "scores/lsscan.h"
#include "scores/lsstats.h"
