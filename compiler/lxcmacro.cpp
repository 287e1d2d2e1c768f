// Macro expansion. The macros stay in MacroList in the order of definition,
// for the report; an index hashed on the upper-cased name finds the first
// of a name at once, however many there are.
#include "compiler/lxcmacro.h"

#include <cstring>
#include <vector>

#include "compiler/lxcdrive.h"
#include "compiler/lxcsource.h"
#include "winlib/wnmalloc.h"

namespace {

std::vector<MACRO*> Buckets;   // a power of two of them, or none
bool MacroStarts[256];         // first letters of the macro names, upper case
DOSFILE* Out;
char OutBuf[OUTLINE_CHARS + 2];
int OutCol;
int Depth;                     // macros being expanded inside one another
int32_t LineRoom;              // TempWrite stops once it has written more lines
int32_t Expansions;            // macro names expanded for the line being written
EXPANDED Line;

char Upper(char c) {
    return char(ascii_toupper(uint8_t(c)));
}

uint32_t Hash(const char* word, size_t len) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < len; i++) h = (h ^ uint8_t(Upper(word[i]))) * 16777619u;
    return h;
}

bool SameName(const char* name, const char* word, size_t len) {
    for (size_t i = 0; i < len; i++)
        if (Upper(name[i]) != Upper(word[i]) || !name[i]) return false;
    return name[len] == 0;
}

MACRO* Find(const char* word, size_t len) {
    if (Buckets.empty()) return nullptr;
    for (MACRO* m = Buckets[Hash(word, len) & (Buckets.size() - 1)]; m; m = m->same_hash)
        if (SameName(m->name, word, len)) return m;
    return nullptr;
}

// Files the macro under its name unless an earlier one has it: the first
// definition of a name is the one expanded.
void Index(MACRO* m) {
    size_t len = std::strlen(m->name);
    if (Find(m->name, len)) return;
    MACRO*& head = Buckets[Hash(m->name, len) & (Buckets.size() - 1)];
    m->same_hash = head;
    head = m;
}

// Doubles the buckets once there are as many macros, and files them anew
// in the order of definition.
void Grow(size_t macros) {
    if (macros <= Buckets.size()) return;
    Buckets.assign(Buckets.empty() ? 64 : Buckets.size() * 2, nullptr);
    for (LISTNODE* node = MacroList->count ? MacroList->head : nullptr; node; node = node->next)
        Index(static_cast<MACRO*>(node->item));
}

// Appends n characters; false when they do not fit the output line.
bool AppendOut(const char* text, size_t n) {
    if (size_t(OutCol) + n > size_t(OUTLINE_CHARS)) return false;
    std::memcpy(OutBuf + OutCol, text, n);
    OutCol += int(n);
    return true;
}

// Ends the output line and writes it; false when the text would pass its
// budget.
bool PutLine() {
    if (OutCol > Line.longest) Line.longest = OutCol;
    if (std::memchr(OutBuf, '/', size_t(OutCol))) Line.slash = true;
    OutBuf[OutCol++] = '\n';
    if (int64_t(dos_ftell(Out)) + OutCol > TEXT_BUDGET) return false;
    dos_fwrite(OutBuf, 1, size_t(OutCol), Out);
    OutCol = 0;
    return true;
}

// Whether a word of text begins with the first letter of a macro name.
bool MayNameMacro(const char* text) {
    if (Buckets.empty()) return false;
    bool start = true;
    for (const char* p = text; *p; p++) {
        bool white = IsWhite(*p);
        if (start && !white && MacroStarts[uint8_t(Upper(*p))]) return true;
        start = white;
    }
    return false;
}

// Writes the body lines of a macro met in a line; their count, or why it
// stopped.
int Expand(MACRO* macro) {
    if (macro->active) {
        Line.self = macro;
        return TW_SELF;
    }
    if (Depth >= MACRO_DEPTH) return TW_TOO_DEEP;
    // Macros of empty bodies write no lines, so only a count of the
    // expansions themselves stops them from fanning out without end.
    if (++Expansions > MACRO_EXPANSIONS) return TW_TOO_MANY;
    Depth++;
    macro->active = true;
    int count = 0;
    LIST* body = macro->body;
    for (LISTNODE* node = body->count ? body->head : nullptr; node && count <= LineRoom;
         node = node->next) {
        int n = TempWrite(static_cast<const char*>(node->item));
        if (n < 0) {
            count = n;
            break;
        }
        count += n;
    }
    macro->active = false;
    Depth--;
    return count;
}

// An allocated copy of the text, or null.
char* Copy(const char* text) {
    size_t n = std::strlen(text) + 1;
    if (n > 0xFFFF) return nullptr;   // beyond what the allocator hands out
    auto* copy = static_cast<char*>(WnMalloc(uint16_t(n)));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

}  // namespace

MACRO* MacroAdd(const char* name) {
    auto* macro = static_cast<MACRO*>(WnMalloc(sizeof(MACRO)));
    if (!macro) return nullptr;
    macro->name = Copy(name);
    macro->body = macro->name ? ListCreate() : nullptr;
    if (!macro->body || !ListAppend(MacroList, macro)) {
        ListKill(macro->body);
        WnFree(macro->name);
        WnFree(macro);
        return nullptr;
    }
    MacroStarts[uint8_t(Upper(name[0]))] = true;
    if (size_t(ListSize(MacroList)) > Buckets.size())
        Grow(size_t(ListSize(MacroList)));
    else
        Index(macro);
    return macro;
}

int MacroAddLine(MACRO* macro, const char* line) {
    char* copy = Copy(line);
    if (copy && ListAppend(macro->body, copy)) return 1;
    WnFree(copy);
    return 0;
}

void MacroFreeAll() {
    if (MacroList) {
        while (auto* macro = static_cast<MACRO*>(ListPull(MacroList))) {
            while (void* line = ListPull(macro->body)) WnFree(line);
            ListKill(macro->body);
            WnFree(macro->name);
            WnFree(macro);
        }
        ListKill(MacroList);
        MacroList = nullptr;
    }
    std::vector<MACRO*>().swap(Buckets);
    std::memset(MacroStarts, 0, sizeof MacroStarts);
}

MACRO* FindMacro(const char* word) {
    return Find(word, std::strlen(word));
}

void ExpandInto(DOSFILE* temp) {
    Out = temp;
    OutCol = 0;
    Depth = 0;
}

void ExpandStart(int32_t room) {
    OutCol = 0;
    LineRoom = room;
    Expansions = 0;
    Line = EXPANDED{};
}

const EXPANDED& ExpandedLine() {
    return Line;
}

// Appends text to OutBuf word by word. A word that names a macro is replaced
// by the macro's body lines, each ending an output line of its own; text
// after the last expansion becomes one more line, without the blanks at its
// ends.
int TempWrite(const char* text) {
    if (!MayNameMacro(text)) {
        if (!AppendOut(text, std::strlen(text))) return TW_TOO_LONG;
        return PutLine() ? 1 : TW_TOO_BIG;
    }
    int count = 0;
    bool expanded = false;
    const char* p = text;
    while (*p) {
        const char* start = p;
        if (IsWhite(*p)) {
            while (IsWhite(*p)) p++;
            // Text after an expansion starts its line at its first word.
            if (!(expanded && OutCol == 0) && !AppendOut(start, size_t(p - start))) return TW_TOO_LONG;
            continue;
        }
        while (*p && !IsWhite(*p)) p++;
        MACRO* macro = MacroStarts[uint8_t(Upper(*start))] ? Find(start, size_t(p - start)) : nullptr;
        if (!macro) {
            if (!AppendOut(start, size_t(p - start))) return TW_TOO_LONG;
            continue;
        }
        expanded = true;
        int n = Expand(macro);
        if (n < 0) return n;
        count += n;
        if (count > LineRoom) return count;
    }
    if (expanded) {
        while (OutCol > 0 && IsWhite(OutBuf[OutCol - 1])) OutCol--;
        if (OutCol == 0) return count;
    }
    return PutLine() ? count + 1 : TW_TOO_BIG;
}
