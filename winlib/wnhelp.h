// Context help: F1 at any key wait, paged topics and the help index, from the
// help file wnhelpin loads.
#pragma once
#include <cstdint>

#include "formats/helpformat.h"   // HelpTopics point at the file's topic entries
#include "platform/dos.h"

int16_t WnKeyHelp(const char* topic);            // next key that is not F1; F1 shows the topic
int16_t WnHelp(const char* topic);               // 1 if the help window was shown

// The help state, owned by wnhelp and filled by WnHelpInit (wnhelpin). Help is
// available while HelpIndexBlock is not null.
extern DOSFILE* HelpFile;           // open for the rest of the run once loaded
extern uint8_t* HelpIndexBlock;     // the topic index as read from the file
extern const uint8_t** HelpTopics;  // HelpCount entries, pointers into the block
extern int16_t HelpCount;
extern int16_t HelpPage;            // text lines per help page (and index rows)
extern int16_t HelpLevel;           // 0 topic, 1 index, 2 topic chosen from the index
extern char HelpLine[82];           // line buffer; also the typed help directory
