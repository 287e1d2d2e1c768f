// The report after a successful compilation: which file became which, the
// quiz's configuration as the header records it, and the macros. Text from
// the definition file is shown as the quiz's screen would show it.
#include "compiler/lxcreport.h"

#include <cstdio>
#include <string>

#include "compiler/lxcmacro.h"

namespace {

void Quoted(const char* label, const char* text) {
    std::printf("%s", label);
    if (text[0])
        std::printf("\"%s\"\n", Shown(text).c_str());
    else
        std::printf("(none)\n");
}

}  // namespace

void ShowParameters(const COMPILE& c) {
    const DBHEADER& h = c.DbHeader;
    std::printf("File %s compiled to file %s\n\n", Shown(c.DefName).c_str(), Shown(c.DbName).c_str());
    std::printf("Configuration\n\n");
    Quoted("   Name ............... ", h.Title);
    std::printf("   Total weight ....... %ld\n", long(h.TotalWeight));
    Quoted("   Score filename ..... ", h.ScoreFile);
    std::printf("   Time limit ......... ");
    if (h.TimeLimit == 0)
        std::printf("(none)\n");
    else
        std::printf("%02u:%02u:%02u\n", unsigned(h.TimeLimit / 3600), unsigned(h.TimeLimit / 60 % 60),
                    unsigned(h.TimeLimit % 60));
    std::printf("   Mode lock .......... %s\n",
                h.ModeLock == MODE_SEQUENTIAL ? "Sequential" : h.ModeLock == MODE_RANDOM ? "Random" : "(none)");
    std::printf("   Clear command ...... %sabled\n", h.NoClear ? "Dis" : "En");
    std::printf("   Answer display ..... %sabled\n", h.NoAnswerDisplay ? "Dis" : "En");
}

void ListMacros(const COMPILE& c) {
    if (!c.Macros) return;
    // One write for the whole list: a quiz may have thousands of macros.
    std::string list = "\nMacros\n\n";
    for (const MACRO* m = c.Macros; m; m = m->next) list.append("   ").append(Shown(m->name)).append("\n");
    std::fputs(list.c_str(), stdout);
}
