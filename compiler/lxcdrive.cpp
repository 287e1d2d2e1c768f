// The compiler's driver: checks the command line, derives the file names,
// runs the two passes and the report, and removes the temporary file. A run
// ends with 0 only when it wrote the database and its report.
#include "compiler/lxcdrive.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "compiler/lxcdump.h"
#include "compiler/lxcmacro.h"
#include "compiler/lxcpass1.h"
#include "compiler/lxcpass2.h"
#include "compiler/lxcreport.h"
#include "compiler/lxcrun.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "winlib/wnmalloc.h"

namespace {

const char kUsage[] = "Usage: LEXCOMP <definition filename>\n";

const char kHelp[] =
    "Usage: lexcomp <definition filename>\n"
    "       lexcomp --dump [--cp437] <database filename>\n"
    "\n"
    "Compiles a quiz definition file into a question database for lexor.\n"
    "A name without an extension gets .DEF; the database is written beside\n"
    "the definition file, with the extension .LXD. The definition file may\n"
    "be UTF-8 or code page 437 text.\n"
    "\n"
    "  -h, --help     show this text\n"
    "      --version  show the version\n"
    "      --dump     write to standard output a definition that compiles to\n"
    "                 the database byte for byte, macros expanded; UTF-8 when\n"
    "                 its text goes beyond ASCII\n"
    "      --cp437    with --dump: write code page 437 text instead\n"
    "\n"
    "Exit status: 0 when the database was written, 1 otherwise.\n"
    "With --dump, 0 when the definition was written.\n";

// The extension of a name starts at the first '.' of its last component, so
// a dot in a directory name ("..\QUIZ", "C:\V1.0\QUIZ") does not count.
char* Extension(char* name) {
    char* base = name;
    for (char* p = name; *p; p++)
        if (*p == '/' || *p == '\\') base = p + 1;
    return std::strchr(base, '.');
}

// The compiler's own work files may not be compiled: they would be
// overwritten by the run.
bool IllegalName(char* name) {
    const char* ext = Extension(name);
    return ext && (ascii_casecmp(ext, ".LXD") == 0 || ascii_casecmp(ext, ".$$$") == 0 ||
                   ascii_casecmp(ext, ".LX$") == 0);
}

// Gives back what the run allocated, so the driver can run again in the
// same process.
void FreeAll(COMPILE& c) {
    WnFree(c.Questions);
    MacroFreeAll(c);
}

// The argument as the programs see file names: code page 437, its letters
// upper case. A name the shell gives in UTF-8 is turned into code page 437
// when it can be; any other name is taken byte for byte.
std::string DosName(const char* arg) {
    std::string name = arg;
    std::string cp;
    if (utf8_to_cp437(name, &cp, nullptr)) name = cp;
    for (char& c : name) c = char(ascii_toupper(uint8_t(c)));
    return name;
}

// Options, and arguments that are none: the exit code, or none when the run
// goes on to compile.
std::optional<int> CommandLine(int argc, char** argv) {
    if (argc == 2) {
        if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
            std::printf("%s", kHelp);
            return 0;
        }
        if (std::strcmp(argv[1], "--version") == 0) return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        Message(kUsage);
        return 1;
    }
    if (std::strlen(argv[1]) > size_t(NAME_CHARS)) {
        Message("Illegal definition filename: %s\n", Shown(DosName(argv[1]).c_str()).c_str());
        return 1;
    }
    return std::nullopt;
}

// The run from the names to the report; true when the database was written.
bool Compile(COMPILE& c) {
    if (IllegalName(c.DefName)) {
        Message("Illegal definition filename: %s\n", Shown(c.DefName).c_str());
        return false;
    }
    if (!Extension(c.DefName)) SetExt(c.DefName, ".DEF");
    SetExt(std::strcpy(c.DbName, c.DefName), ".LXD");
    SetExt(std::strcpy(c.TempName, c.DefName), ".$$$");
    SetExt(std::strcpy(c.WorkName, c.DefName), ".LX$");

    c.Questions = static_cast<INDEXENTRY*>(WnCalloc(MAX_QUESTIONS, sizeof(INDEXENTRY)));
    if (!c.Questions) {
        NoMemory(c);
        return false;
    }
    if (!PassOne(c)) return false;
    ShowWarnings(c);
    if (!PassTwo(c)) return false;
    ShowParameters(c);
    ListMacros(c);
    std::printf("\n%d Source lines\n", int(c.LineNo));
    std::printf("%d Questions\n", int(c.DbHeader.QuestionCount));
    if (int n = WarningCount(c)) std::printf("%d Warnings\n", n);
    return true;
}

}  // namespace

char* SetExt(char* name, const char* ext) {
    char* dot = Extension(name);
    std::strcpy(dot ? dot : name + std::strlen(name), ext);
    return name;
}

int LexcompMain(int argc, char** argv) {
    // A dump's standard output is the definition alone: no banner.
    if (std::optional<int> code = DumpCommand(argc, argv)) return *code;
    std::clearerr(stdout);
    std::printf("\nLexora Database Compiler V%u.%u\n\n", LEXCOMP_VERSION / 10, LEXCOMP_VERSION % 10);
    std::optional<int> code = CommandLine(argc, argv);
    if (!code) {
        auto run = std::make_unique<COMPILE>();
        std::strcpy(run->DefName, DosName(argv[1]).c_str());
        code = Compile(*run) ? 0 : 1;
        PassOneClose(*run);
        FreeAll(*run);
    }
    // A report that did not reach its reader is a failed run too; a failed
    // flush leaves its error on the stream.
    std::fflush(stdout);
    if (std::ferror(stdout)) {
        std::clearerr(stdout);
        Message("Cannot write the report to standard output\n");
        code = 1;
    }
    return *code;
}
