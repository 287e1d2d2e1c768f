// Loading the help file: found in the current directory, along PATH, or in a
// directory the user types in; its index is checked against the file before
// any help is shown from it.
#include <cctype>
#include <cstring>

#include "winlib/wnerror.h"
#include "winlib/wngetc.h"
#include "winlib/wngetstr.h"
#include "winlib/wnhelp.h"
#include "winlib/wnmalloc.h"
#include "winlib/wnopen.h"

namespace {

constexpr size_t PATHNAME_MAX = 80;
char PathName[PATHNAME_MAX + 1];   // the name pathopen tried last

constexpr int16_t DIR_WIDTH = 64;  // the directory field of the prompt

bool isseparator(char c) {
    return c == '\\' || c == '/';
}

// Tries one candidate; a name too long for the buffer is not tried at all.
DOSFILE* tryopen(const char* dir, size_t dirlen, const char* name, const char* mode) {
    bool slash = dirlen > 0 && !isseparator(dir[dirlen - 1]);
    size_t len = dirlen + (slash ? 1 : 0) + std::strlen(name);
    if (len > PATHNAME_MAX) return nullptr;
    std::memcpy(PathName, dir, dirlen);
    if (slash) PathName[dirlen] = '\\';
    std::strcpy(PathName + dirlen + (slash ? 1 : 0), name);
    return dos_fopen(PathName, mode);
}

// NAME.HLP from the program's short name, upper case; false when it does not
// fit the 8.3 form.
bool helpname(const char* name, char* out) {
    size_t base = std::strcspn(name, ".");
    if (base == 0 || base > 8) return false;
    for (size_t i = 0; i < base; i++) {
        if (isseparator(name[i]) || name[i] == ':') return false;
        out[i] = char(std::toupper(uint8_t(name[i])));
    }
    std::strcpy(out + base, ".HLP");
    return true;
}

void releasehelp() {
    WnFree(HelpTopics);
    WnFree(HelpIndexBlock);
    HelpTopics = nullptr;
    HelpIndexBlock = nullptr;
    HelpCount = 0;
}

uint16_t word(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// Walks the index block and checks every entry against the block and the
// file: names inside the block, sorted and unique, text inside the file.
bool buildindex(uint16_t size, int64_t filesize) {
    uint32_t at = 0;
    for (int16_t i = 0; i < HelpCount; i++) {
        if (at + HELPTOPIC_FIXED >= size) return false;
        const uint8_t* e = HelpIndexBlock + at;
        const void* nul = std::memchr(e + HELPTOPIC_FIXED, 0, size - at - HELPTOPIC_FIXED);
        if (!nul) return false;
        HELPTOPIC t = HelpEntry(e);
        if (t.Lines < 1) return false;
        if (t.Offset < 4 + int32_t(size) || t.Offset >= filesize) return false;
        if (i > 0 && std::strcmp(HelpEntry(HelpTopics[i - 1]).Name, t.Name) >= 0) return false;
        HelpTopics[i] = e;
        at = uint32_t(static_cast<const uint8_t*>(nul) - HelpIndexBlock) + 1;
    }
    return true;
}

// Reads the index of the open help file; 1 when help is available.
int16_t loadindex(int16_t lines) {
    // A window taller than the screen cannot be shown: at most 20 text lines.
    HelpPage = int16_t(lines - 3);
    if (HelpPage < 1) HelpPage = 1;
    if (HelpPage > 20) HelpPage = 20;
    HelpLevel = 0;

    int64_t filesize = dos_filelength(HelpFile);
    uint8_t head[4];
    bool sound = filesize >= 4 && dos_fread(head, 1, 4, HelpFile) == 4;
    uint16_t size = sound ? word(head) : 0;
    int16_t count = sound ? int16_t(word(head + 2)) : 0;
    // Every entry takes at least its fixed fields and a NUL.
    sound = sound && count >= 0 && 4 + int64_t(size) <= filesize &&
            int32_t(count) * (HELPTOPIC_FIXED + 1) <= size;
    if (sound) {
        HelpIndexBlock = static_cast<uint8_t*>(WnMalloc(size ? size : 1));
        HelpTopics = HelpIndexBlock ? static_cast<const uint8_t**>(WnMalloc(
                                          uint16_t((count ? count : 1) * sizeof(uint8_t*))))
                                    : nullptr;
        if (!HelpIndexBlock || !HelpTopics) {
            releasehelp();
            const char* lines[] = {"Insufficient memory for Help system",
                                   "Help will not be available", nullptr};
            WnError(lines);
            return 0;
        }
        HelpCount = count;
        sound = dos_fread(HelpIndexBlock, 1, size, HelpFile) == size &&
                buildindex(size, filesize);
    }
    if (!sound) {
        releasehelp();
        dos_fclose(HelpFile);
        HelpFile = nullptr;
        const char* lines[] = {"Help file is damaged", "Help will not be available", nullptr};
        WnError(lines);
        return 0;
    }
    return 1;
}

}  // namespace

DOSFILE* pathopen(const char* name, const char* mode) {
    if (DOSFILE* fp = tryopen("", 0, name, mode)) return fp;
    if (std::strchr(name, '\\') || std::strchr(name, '/')) return nullptr;
    if (const char* colon = std::strchr(name, ':')) name = colon + 1;
    const char* path = dos_getenv("PATH");
    if (!path || !*path) return nullptr;
    // An empty element stands for the current directory.
    for (const char* p = path;; ) {
        size_t len = std::strcspn(p, ";");
        if (DOSFILE* fp = tryopen(p, len, name, mode)) return fp;
        if (!p[len]) break;
        p += len + 1;
    }
    return nullptr;
}

const char* GetPathOpen() {
    return PathName;
}

int16_t WnHelpInit(const char* name, int16_t lines) {
    if (HelpFile) {
        releasehelp();
        dos_fclose(HelpFile);
        HelpFile = nullptr;
    }
    char file[13];
    if (!helpname(name, file)) return 0;
    char candidate[PATHNAME_MAX + 1];
    std::strcpy(candidate, file);
    HelpLine[0] = '\0';

    while (!(HelpFile = pathopen(candidate, "rb"))) {
        WINDOW* w = WnOpen(0, 12, 7, DIR_WIDTH, 1, 7, 7);
        if (!w) {
            const char* box[] = {"Cannot find help file ", file, nullptr};
            WnError(box);
            return 0;
        }
        WnTitle(w, "Cannot find help file. Enter directory containing help file.");
        int16_t key = WnGetStr(w, 0, 0, HelpLine, DIR_WIDTH, nullptr, nullptr);
        WnClose(w);
        if (key == K_ESC || !HelpLine[0]) return 0;
        size_t len = std::strlen(HelpLine);
        if (!isseparator(HelpLine[len - 1])) std::strcpy(HelpLine + len, "\\");
        std::strcpy(candidate, HelpLine);
        std::strcat(candidate, file);   // 65 + 12 characters fit
    }
    return loadindex(lines);
}
