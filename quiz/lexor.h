// The quiz program's modules, for a caller that uses several of them.
#pragma once

#include "quiz/lxanswer.h"
#include "quiz/lxdir.h"
#include "quiz/lxerr.h"
#include "quiz/lxmain.h"
#include "quiz/lxops.h"
#include "quiz/lxorder.h"
#include "quiz/lxprc.h"
#include "quiz/lxscore.h"
#include "quiz/lxselect.h"
#include "quiz/lxstatus.h"
