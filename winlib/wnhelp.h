// Context help: F1 at any key wait, paged topics and the help index, from a
// help file found through the current directory and PATH.
#pragma once
#include <cstdint>

#include "platform/dos.h"

int16_t WnKeyHelp(const char* topic);            // next key that is not F1; F1 shows the topic
int16_t WnHelp(const char* topic);               // 1 if the help window was shown
int16_t WnHelpInit(const char* name, int16_t lines);  // open NAME.HLP and load its index; 1 on success
DOSFILE* pathopen(const char* name, const char* mode);  // open, searching PATH
const char* GetPathOpen();                       // the name pathopen used last
