// lsscan: one score file read through the platform's streams and handed to
// the report reader.
#pragma once
#include "formats/scoreformat.h"

// False when the file cannot be opened or read.
bool ScanFile(const char* name, scoreformat::Reader::Sink& sink);
