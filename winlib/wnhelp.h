// Context help: F1 at any key wait, paged topics and the help index, from a
// help file found through the current directory and PATH.
#pragma once
#include <cstdint>

#include "formats/helpformat.h"
#include "platform/dos.h"

int16_t WnKeyHelp(const char* topic);            // next key that is not F1; F1 shows the topic
int16_t WnHelp(const char* topic);               // 1 if the help window was shown
int16_t WnHelpInit(const char* name, int16_t lines);  // open NAME.HLP and load its index; 1 on success
DOSFILE* pathopen(const char* name, const char* mode);  // open, searching PATH
const char* GetPathOpen();                       // the name pathopen used last

// The help state, owned by wnhelp and filled by WnHelpInit. Help is
// available while HelpIndexBlock is not null.
extern DOSFILE* HelpFile;           // open for the rest of the run once loaded
extern uint8_t* HelpIndexBlock;     // the topic index as read from the file
extern const uint8_t** HelpTopics;  // HelpCount entries, pointers into the block
extern int16_t HelpCount;
extern int16_t HelpPage;            // text lines per help page (and index rows)
extern int16_t HelpLevel;           // 0 topic, 1 index, 2 topic chosen from the index
extern char HelpLine[82];           // line buffer; also the typed help directory

// Why the last WnHelpInit found no help in the file it opened: a short
// phrase naming the check that failed; null when it loaded the index.
extern const char* HelpRefusal;
