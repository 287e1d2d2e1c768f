// lsoutput: where lexscore's text goes, standard output or the file named
// with -o (through the platform's streams), gathered and written in large
// pieces.
#pragma once
#include <string>
#include <string_view>

struct DOSFILE;

struct OUTPUT {
    std::string text;          // gathered, not yet written
    DOSFILE* file = nullptr;   // null: standard output
    bool failed = false;       // a write went wrong
};

// Creates the file (replacing one of that name); false when it cannot.
bool OutOpen(OUTPUT& out, const char* name);
void Put(OUTPUT& out, std::string_view s);
void PutF(OUTPUT& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Writes what is gathered and closes the file; false when any write failed.
bool OutClose(OUTPUT& out);
