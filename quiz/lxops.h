// lxops: the opening screen and the program title.
#pragma once
#include <cstdint>

int16_t OpeningScreen();       // 0 after Esc or when it cannot be shown
char* GetProgName();           // the program title with its version
uint16_t GetVersionNumber();   // 31: V3.1
