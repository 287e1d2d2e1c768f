// lexcomp --dump: a definition file written back from a database, one that
// compiles to the same database byte for byte.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

// What a dump gives: the definition, or why there is none.
struct DUMPED {
    std::string text;      // the definition file, UTF-8 or code page 437
    std::string why;       // the refusal: "question 3: its line 2 reads as the keyword Q="
    bool damaged = false;  // refused by the database reader rather than for writing back
};

// The definition of the database in the file name. Code page 437 text when
// cp437 is set; otherwise UTF-8 where the text holds characters beyond
// ASCII. False, with why, when the file is not a usable database or cannot
// be written back exactly.
bool DumpDatabase(const char* name, bool cp437, DUMPED& out);

// A command line that asks for a dump (--dump, --cp437) is run here: the
// definition goes to standard output, each refusal to standard error. The
// exit code; none when the command line asks for no dump.
std::optional<int> DumpCommand(int argc, char** argv);
