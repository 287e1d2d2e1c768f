// The compiler's driver: checks the command line, derives the file names,
// runs the two passes and the report, and removes the temporary file.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "compiler/lxc.h"
#include "winlib/wnmalloc.h"

char DefName[NAME_BYTES];
char DbName[NAME_BYTES];
char TempName[NAME_BYTES];
char WorkName[NAME_BYTES];
int32_t LineNo;
DBHEADER DbHeader;
LIST* QuestionList;
LIST* MacroList;

namespace {

// The extension of a name starts at the first '.' of its last component, so
// a dot in a directory name ("..\QUIZ", "C:\V1.0\QUIZ") does not count.
char* Extension(char* name) {
    char* base = name;
    for (char* p = name; *p; p++)
        if (*p == '/' || *p == '\\') base = p + 1;
    return std::strchr(base, '.');
}

bool SameText(const char* a, const char* b) {
    while (*a && std::toupper(uint8_t(*a)) == std::toupper(uint8_t(*b))) a++, b++;
    return std::toupper(uint8_t(*a)) == std::toupper(uint8_t(*b));
}

// The compiler's own work files may not be compiled: they would be
// overwritten by the run.
bool IllegalName(char* name) {
    const char* ext = Extension(name);
    return ext && (SameText(ext, ".LXD") || SameText(ext, ".$$$") || SameText(ext, ".LX$"));
}

// Gives back what the run allocated, so the driver can run again in the
// same process.
void FreeAll() {
    if (QuestionList) {
        while (void* entry = ListPull(QuestionList)) WnFree(entry);
        ListKill(QuestionList);
    }
    if (MacroList) {
        while (auto* macro = static_cast<MACRO*>(ListPull(MacroList))) {
            while (void* line = ListPull(macro->body)) WnFree(line);
            ListKill(macro->body);
            WnFree(macro->name);
            WnFree(macro);
        }
        ListKill(MacroList);
    }
    QuestionList = MacroList = nullptr;
}

}  // namespace

char* SetExt(char* name, const char* ext) {
    char* dot = Extension(name);
    std::strcpy(dot ? dot : name + std::strlen(name), ext);
    return name;
}

int NoMemory() {
    Message("File %s : Line %d : Insufficient memory\n", DefName, int(LineNo));
    return 0;
}

int Message(const char* fmt, ...) {
    std::fflush(stdout);
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    return 1;
}

int LexcompMain(int argc, char** argv) {
    LineNo = 0;
    TempFailed = false;
    std::memset(&DbHeader, 0, sizeof DbHeader);
    std::printf("\nLexora Database Compiler V%u.%u\n\n", LEXCOMP_VERSION / 10, LEXCOMP_VERSION % 10);
    if (argc < 2 || !argv[1]) return Message("Usage: LEXCOMP <definition filename>\n");
    if (std::strlen(argv[1]) > size_t(NAME_CHARS))
        return Message("Illegal definition filename: %s\n", argv[1]);

    std::strcpy(DefName, argv[1]);
    for (char* p = DefName; *p; p++) *p = char(std::toupper(uint8_t(*p)));
    if (IllegalName(DefName)) return Message("Illegal definition filename: %s\n", DefName);
    if (!Extension(DefName)) SetExt(DefName, ".DEF");
    SetExt(std::strcpy(DbName, DefName), ".LXD");
    SetExt(std::strcpy(TempName, DefName), ".$$$");
    SetExt(std::strcpy(WorkName, DefName), ".LX$");

    int code = 0;
    QuestionList = ListCreate();
    MacroList = QuestionList ? ListCreate() : nullptr;
    if (!MacroList) {
        NoMemory();
    } else if (PassOne()) {
        code = PassTwo();
        if (code == 0) {
            ShowParameters();
            ListMacros();
            std::printf("\n%d Source lines\n", int(LineNo));
            std::printf("%d Questions\n", int(DbHeader.QuestionCount));
        }
    } else if (TempFailed) {
        code = 1;
    }
    dos_remove(TempName);
    FreeAll();
    std::fflush(stdout);
    return code;
}
