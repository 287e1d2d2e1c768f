// Loading the help file: found in the current directory, along PATH, in the
// installed data folder, or in a directory the user types in; its index is
// checked against the file before any help is shown from it.
#include "winlib/wnhelpin.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "winlib/wnerror.h"
#include "winlib/wngetc.h"
#include "winlib/wngetstr.h"
#include "winlib/wnhelp.h"
#include "winlib/wnmalloc.h"
#include "winlib/wnopen.h"

const char* HelpRefusal = nullptr;
const char* WnHelpDataDir = nullptr;

namespace {

constexpr size_t PATHNAME_MAX = 80;
std::string PathName;   // the name pathopen tried last

constexpr int16_t DIR_WIDTH = 64;  // the directory field of the prompt

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Tries one candidate; a name too long for the buffer is not tried at all.
DOSFILE* TryOpen(const char* dir, size_t dirlen, const char* name, const char* mode) {
    bool slash = dirlen > 0 && !IsSeparator(dir[dirlen - 1]);
    std::string path = std::string(dir, dirlen) + (slash ? "\\" : "") + name;
    if (path.size() > PATHNAME_MAX) return nullptr;
    PathName = path;
    return dos_fopen(PathName.c_str(), (std::string(mode) + "f").c_str());
}

// NAME.HLP from the program's short name, upper case; false when it does not
// fit the 8.3 form.
bool HelpName(const char* name, std::string& out) {
    size_t base = std::strcspn(name, ".");
    if (base == 0 || base > 8) return false;
    for (size_t i = 0; i < base; i++) {
        if (IsSeparator(name[i]) || name[i] == ':') return false;
        out += char(ascii_toupper(uint8_t(name[i])));
    }
    out += ".HLP";
    return true;
}

// The help file in the installed data folder; a host path of any length.
DOSFILE* OpenInDataDir(const char* file) {
    if (!WnHelpDataDir || !*WnHelpDataDir) return nullptr;
    std::string name = std::string(WnHelpDataDir) + "/" + file;
    return dos_fopen(name.c_str(), "rbf");
}

void ReleaseHelp() {
    WnFree(HelpTopics);
    WnFree(HelpIndexBlock);
    HelpTopics = nullptr;
    HelpIndexBlock = nullptr;
    HelpCount = 0;
}

// Refuses the file for a reason; returns false for the caller to pass on.
bool Refuse(const char* reason) {
    HelpRefusal = reason;
    return false;
}

// Walks the index block and checks every entry against the block and the
// file, so that no lookup, page or index cell reads outside either.
bool BuildIndex(uint16_t size, int64_t filesize) {
    uint32_t at = 0;
    for (int16_t i = 0; i < HelpCount; i++) {
        // The fixed fields and at least the name's NUL lie in the block.
        if (at + HELPTOPIC_FIXED >= size) return Refuse("entry runs past the index");
        const uint8_t* e = HelpIndexBlock + at;
        const void* nul = std::memchr(e + HELPTOPIC_FIXED, 0, size - at - HELPTOPIC_FIXED);
        // The name ends inside the block.
        if (!nul) return Refuse("name runs past the index");
        HELPTOPIC t = helpformat::DecodeTopic(e);
        // Every topic shows at least one line; the page table is sized by it.
        if (t.Lines < 1) return Refuse("topic without lines");
        // The text lies after the index ...
        if (t.Offset < HELP_HEADER_BYTES + int32_t(size)) return Refuse("text inside the index");
        // ... and starts inside the file.
        if (t.Offset >= filesize) return Refuse("text past the end of the file");
        // Strictly ascending names, so the binary search finds each one.
        if (i > 0 && std::strcmp(helpformat::DecodeTopic(HelpTopics[i - 1]).Name, t.Name) >= 0)
            return Refuse("names out of order or repeated");
        HelpTopics[i] = e;
        at = uint32_t(static_cast<const uint8_t*>(nul) - HelpIndexBlock) + 1;
    }
    return true;
}

// Checks the two header words against the file; the index size and count
// when they can be believed.
bool ReadHeader(int64_t filesize, uint16_t& size, int16_t& count) {
    uint8_t head[HELP_HEADER_BYTES];
    // The two words are there.
    if (filesize < HELP_HEADER_BYTES ||
        dos_fread(head, 1, HELP_HEADER_BYTES, HelpFile) != HELP_HEADER_BYTES)
        return Refuse("file shorter than its header");
    helpformat::DecodeHeader(head, size, count);
    // A count below 0 counts no topics.
    if (count < 0) return Refuse("negative topic count");
    // The whole index is in the file.
    if (HELP_HEADER_BYTES + int64_t(size) > filesize) return Refuse("index larger than the file");
    // Every entry takes at least its fixed fields and a NUL.
    if (int32_t(count) * (HELPTOPIC_FIXED + 1) > size)
        return Refuse("more topics than the index holds");
    return true;
}

void Damaged() {
    ReleaseHelp();
    dos_fclose(HelpFile);
    HelpFile = nullptr;
    const char* lines[] = {"Help file is damaged", "Help will not be available", nullptr};
    WnError(lines);
}

// Reads the index of the open help file; 1 when help is available.
int16_t LoadIndex(int16_t lines) {
    // A window taller than the screen cannot be shown: at most 20 text lines.
    HelpPage = std::clamp<int16_t>(int16_t(lines - 3), 1, SCREEN_ROWS - 5);
    HelpLevel = 0;

    int64_t filesize = dos_filelength(HelpFile);
    uint16_t size;
    int16_t count;
    if (!ReadHeader(filesize, size, count)) {
        Damaged();
        return 0;
    }
    // Every entry takes 9 bytes of the index at least, so the count's
    // pointers fit a 16-bit block too.
    HelpIndexBlock = static_cast<uint8_t*>(WnMalloc(size));
    HelpTopics = HelpIndexBlock
                     ? static_cast<const uint8_t**>(WnMalloc(uint16_t(count * sizeof(uint8_t*))))
                     : nullptr;
    if (!HelpIndexBlock || !HelpTopics) {
        ReleaseHelp();
        HelpRefusal = "no memory for the index";
        const char* box[] = {"Insufficient memory for Help system", "Help will not be available",
                             nullptr};
        WnError(box);
        return 0;
    }
    HelpCount = count;
    // The index is read whole; a short read is a file cut in the index.
    if (dos_fread(HelpIndexBlock, 1, size, HelpFile) != size) Refuse("index cut short");
    else if (BuildIndex(size, filesize)) return 1;
    Damaged();
    return 0;
}

}  // namespace

DOSFILE* pathopen(const char* name, const char* mode) {
    if (DOSFILE* fp = TryOpen("", 0, name, mode)) return fp;
    if (std::strchr(name, '\\') || std::strchr(name, '/')) return nullptr;
    if (const char* colon = std::strchr(name, ':')) name = colon + 1;
    const char* path = dos_getenv("PATH");
    if (!path || !*path) return nullptr;
    // An empty element stands for the current directory.
    for (const char* p = path;; ) {
        size_t len = std::strcspn(p, ";");
        if (DOSFILE* fp = TryOpen(p, len, name, mode)) return fp;
        if (!p[len]) break;
        p += len + 1;
    }
    return nullptr;
}

const char* GetPathOpen() {
    return PathName.c_str();
}

int16_t WnHelpInit(const char* name, int16_t lines) {
    if (HelpFile) {
        ReleaseHelp();
        dos_fclose(HelpFile);
        HelpFile = nullptr;
    }
    HelpRefusal = nullptr;
    std::string file;
    if (!HelpName(name, file)) return 0;
    HelpLine[0] = '\0';

    HelpFile = pathopen(file.c_str(), "rb");
    if (!HelpFile) HelpFile = OpenInDataDir(file.c_str());
    while (!HelpFile) {
        WINDOW* w = WnOpen(0, 12, 7, DIR_WIDTH, 1, 7, 7);
        if (!w) {
            const char* box[] = {"Cannot find help file ", file.c_str(), nullptr};
            WnError(box);
            return 0;
        }
        WnTitle(w, "Cannot find help file. Enter directory containing help file.");
        int16_t key = WnGetStr(w, 0, 0, HelpLine, DIR_WIDTH, nullptr, nullptr);
        WnClose(w);
        if (key == K_ESC || !HelpLine[0]) return 0;
        size_t len = std::strlen(HelpLine);
        if (!IsSeparator(HelpLine[len - 1])) std::strcpy(HelpLine + len, "\\");
        HelpFile = pathopen((std::string(HelpLine) + file).c_str(), "rb");
    }
    return LoadIndex(lines);
}
