// The menu bar with pull-down menus, in bar mode (the menu key) and shortcut
// mode (Alt + a bar entry's letter).
#pragma once
#include <cstdint>

#include "winlib/wnopen.h"

struct MENUITEM {
    const char* text;   // null ends a group; "" is a spacer
    char key;           // hot letter, matched without regard to case; 0 none
    int16_t cmd;
    const char* help;   // help topic, or null
};

// A menu definition: groups (bar entry, then its items, then a record with a
// null text), ended by a null pointer.
using MENUDEF = const MENUITEM* const*;

struct MENU {
    WINDOW* wn;
    MENUDEF def;
    const char* title;
    int16_t menukey;
    int16_t count;
    int16_t bar;
    int16_t item;
};

MENU* MenuCreate(MENUDEF def, const char* title, int16_t menukey);  // null: too wide or no memory
int16_t MenuSelect(int16_t key, MENU* menu, const char* topic);     // command, 0 Esc, -1 not ours
int16_t MenuKill(MENU* menu);                                       // 1
int16_t MenuPutItem(WINDOW* w, int16_t row, int16_t col, const char* text, char key,
                    int16_t hot, int16_t normal);                   // width used
int16_t MenuAltKey(int16_t letter);     // Alt+letter key code, 0 for a non-letter
int16_t MenuAltLetter(int16_t key);     // upper-case letter of an Alt+letter code, else 0
