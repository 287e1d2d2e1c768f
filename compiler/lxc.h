// lexcomp, the database compiler: all of its modules.
#pragma once

#include "compiler/lxcdrive.h"
#include "compiler/lxcdump.h"
#include "compiler/lxcmacro.h"
#include "compiler/lxcpass1.h"
#include "compiler/lxcpass2.h"
#include "compiler/lxcreport.h"
#include "compiler/lxcrun.h"
#include "compiler/lxcsource.h"
