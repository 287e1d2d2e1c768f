// Macro expansion. The macros stay chained in the order of definition,
// for the report; an index hashed on the upper-cased name finds the first
// of a name at once, however many there are.
#include "compiler/lxcmacro.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "compiler/lxcsource.h"
#include "winlib/wnmalloc.h"

namespace {

char Upper(char c) {
    return char(ascii_toupper(uint8_t(c)));
}

// Names are hashed upper-cased, a byte at a time.
constexpr uint32_t kHashStart = 2166136261u;
uint32_t HashStep(uint32_t h, char c) {
    return (h ^ uint8_t(Upper(c))) * 16777619u;
}

uint32_t Hash(const char* word, size_t len) {
    uint32_t h = kHashStart;
    for (size_t i = 0; i < len; i++) h = HashStep(h, word[i]);
    return h;
}

// The end of the word that begins at p.
const char* WordEnd(const char* p) {
    while (IsWordByte(*p)) p++;
    return p;
}

// The same, with the word's hash in *hash, found in one pass over it.
const char* WordEnd(const char* p, uint32_t* hash) {
    uint32_t h = kHashStart;
    for (; IsWordByte(*p); p++) h = HashStep(h, *p);
    *hash = h;
    return p;
}

// Where the first two letters of a name or a word stand in
// EXPANSION::NameStarts; a letter that ends the word counts as 0.
size_t StartPair(const char* word) {
    size_t second = IsWordByte(word[1]) ? uint8_t(Upper(word[1])) : 0;
    return size_t(uint8_t(Upper(word[0]))) * 256 + second;
}

// Whether a macro's name begins as the word does: most words that begin
// with a macro's first letter are told apart by their second, unhashed.
bool MayName(const EXPANSION& x, const char* word) {
    size_t pair = StartPair(word);
    return (x.NameStarts[pair / 64] >> (pair % 64)) & 1;
}

// Whether the word of len bytes is the macro's name in either case; most
// words are written as the name is.
bool SameName(const MACRO& m, const char* word, size_t len) {
    if (m.length != len) return false;
    if (std::memcmp(m.name, word, len) == 0) return true;
    for (size_t i = 0; i < len; i++)
        if (Upper(m.name[i]) != Upper(word[i])) return false;
    return true;
}

// The first macro of the name of len bytes at word, whose hash is given.
MACRO* Find(const EXPANSION& x, const char* word, size_t len, uint32_t hash) {
    const std::vector<MACRO*>& Buckets = x.Buckets;
    if (Buckets.empty()) return nullptr;
    for (MACRO* m = Buckets[hash & (Buckets.size() - 1)]; m; m = m->same_hash)
        if (m->hash == hash && SameName(*m, word, len)) return m;
    return nullptr;
}

// Files the macro under its name unless an earlier one has it: the first
// definition of a name is the one expanded.
void Index(EXPANSION& x, MACRO* m) {
    if (m->shadowed) return;
    MACRO*& head = x.Buckets[m->hash & (x.Buckets.size() - 1)];
    m->same_hash = head;
    head = m;
}

// The index's first size; a bucket is found by masking the hash.
constexpr size_t kFirstBuckets = 64;
static_assert(std::has_single_bit(kFirstBuckets));

// Doubles the buckets, or makes the first ones, and files the macros anew
// in the order of definition.
void Grow(COMPILE& c) {
    std::vector<MACRO*>& Buckets = c.Expansion.Buckets;
    Buckets.assign(Buckets.empty() ? kFirstBuckets : Buckets.size() * 2, nullptr);
    for (MACRO* m = c.Macros; m; m = m->next) Index(c.Expansion, m);
}

// Characters in the output line being built.
size_t OutCol(const EXPANSION& x) {
    return x.PendingLen - x.OutStart;
}

// Appends n characters; false when they do not fit the output line.
bool AppendOut(EXPANSION& x, const char* text, size_t n) {
    if (OutCol(x) + n > size_t(OUTLINE_CHARS)) return false;
    std::memcpy(x.Pending.get() + x.PendingLen, text, n);
    x.PendingLen += n;
    return true;
}

// Ends the output line, which holds '/' when slash says so; false when the
// text would pass its budget.
bool EndLine(COMPILE& c, bool slash) {
    EXPANSION& x = c.Expansion;
    int col = int(OutCol(x));
    if (col > x.Line.longest) x.Line.longest = col;
    if (x.Answer && slash) x.Line.slash = true;
    if (int64_t(TempTell(c)) + 1 > TEXT_BUDGET) return false;
    x.Pending[x.PendingLen++] = '\n';
    x.OutStart = x.PendingLen;
    if (x.PendingLen >= TEMP_PIECE) TempFlush(c);
    return true;
}

// Ends the output line, looked at for '/' in an answer.
bool PutLine(COMPILE& c) {
    EXPANSION& x = c.Expansion;
    return EndLine(c, x.Answer && std::memchr(x.Pending.get() + x.OutStart, '/', OutCol(x)));
}

// The next word of text, at p or after it, that begins with the first
// letter of a macro name, or null. The library's search for any of a set
// of bytes finds the candidates, so text without them costs no more than a
// pass of its string functions.
const char* NextCandidate(const EXPANSION& x, const char* text, const char* p) {
    if (x.Buckets.empty() || !*p) return nullptr;
    const char* starts = x.StartBytes.c_str();
    for (p = std::strpbrk(p, starts); p; p = std::strpbrk(p + 1, starts))
        if (p == text || IsWhite(p[-1])) return p;
    return nullptr;
}

TempWriteStop Write(COMPILE& c, const char* text, size_t len, int32_t* lines);

// A body line of a macro as Write writes it. A line found to name no macro
// is written whole from then on, until a macro is added.
TempWriteStop WriteBodyLine(COMPILE& c, MACROLINE* line, int32_t* lines) {
    EXPANSION& x = c.Expansion;
    if (line->plain_for == uint32_t(x.MacroCount)) {
        bool alone = OutCol(x) == 0;   // the output line is the body line
        if (!AppendOut(x, line->text, line->length)) return TW_TOO_LONG;
        if (!(alone ? EndLine(c, line->slash) : PutLine(c))) return TW_TOO_BIG;
        *lines = 1;
        return TW_DONE;
    }
    int32_t expansions = x.Expansions;
    TempWriteStop stop = Write(c, line->text, line->length, lines);
    if (stop == TW_DONE && x.Expansions == expansions) line->plain_for = uint32_t(x.MacroCount);
    return stop;
}

// Writes the body lines of a macro met in a line, adding their count to
// *lines; or why it stopped.
TempWriteStop Expand(COMPILE& c, MACRO* macro, int32_t* lines) {
    EXPANSION& x = c.Expansion;
    if (macro->active) {
        x.Line.self = macro;
        return TW_SELF;
    }
    if (x.Depth >= MACRO_DEPTH) return TW_TOO_DEEP;
    // Macros of empty bodies write no lines, so only a count of the
    // expansions themselves stops them from fanning out without end.
    if (++x.Expansions > MACRO_EXPANSIONS) return TW_TOO_MANY;
    x.Depth++;
    macro->active = true;
    TempWriteStop stop = TW_DONE;
    int32_t count = 0;
    for (MACROLINE* line = macro->body; line && count <= x.LineRoom; line = line->next) {
        int32_t n;
        stop = WriteBodyLine(c, line, &n);
        if (stop != TW_DONE) break;
        count += n;
    }
    macro->active = false;
    x.Depth--;
    *lines += count;
    return stop;
}

// Room for n bytes beside the macros kept before, or null. The blocks are
// zero-filled and never handed out twice.
void* Keep(EXPANSION& x, size_t n) {
    constexpr size_t kBlock = 1 << 15;
    n = (n + alignof(MACRO) - 1) / alignof(MACRO) * alignof(MACRO);
    if (n > x.BlockLeft) {
        size_t size = std::max(n, kBlock);
        void* block = WnCalloc(1, size);
        if (!block) return nullptr;
        x.Blocks.push_back(block);
        x.BlockFree = static_cast<char*>(block);
        x.BlockLeft = size;
    }
    void* room = x.BlockFree;
    x.BlockFree += n;
    x.BlockLeft -= n;
    return room;
}

// A kept record of type T followed by a copy of the text of len bytes, the
// copy in *copy; null when memory is short or the text passes 64 KB, the
// most the library's allocator hands out for one copy.
template <typename T>
T* KeepWithText(EXPANSION& x, const char* text, size_t len, char** copy) {
    if (len + 1 > 0xFFFF) return nullptr;
    auto* record = static_cast<T*>(Keep(x, sizeof(T) + len + 1));
    if (!record) return nullptr;
    *copy = reinterpret_cast<char*>(record + 1);
    std::memcpy(*copy, text, len + 1);
    return record;
}

// Appends the text of len bytes to the output line. A word that names a
// macro is replaced by the macro's body lines, each ending an output line
// of its own; text after the last expansion becomes one more line, without
// the blanks at its ends.
TempWriteStop Write(COMPILE& c, const char* text, size_t len, int32_t* lines) {
    EXPANSION& x = c.Expansion;
    int32_t count = 0;
    bool expanded = false;
    const char* p = text;
    for (;;) {
        const char* word = NextCandidate(x, text, p);
        const char* upto = word ? word : text + len;
        // Text after an expansion starts its line at its first word.
        if (expanded && OutCol(x) == 0)
            while (IsWhite(*p)) p++;
        if (!AppendOut(x, p, size_t(upto - p))) return TW_TOO_LONG;
        if (!word) break;
        MACRO* macro = nullptr;
        if (MayName(x, word)) {
            uint32_t hash;
            p = WordEnd(word, &hash);
            macro = Find(x, word, size_t(p - word), hash);
        } else {
            p = WordEnd(word);
        }
        size_t n = size_t(p - word);
        if (!macro) {
            if (!AppendOut(x, word, n)) return TW_TOO_LONG;
            continue;
        }
        expanded = true;
        TempWriteStop stop = Expand(c, macro, &count);
        if (stop != TW_DONE) return stop;
        if (count > x.LineRoom) {
            *lines = count;
            return TW_DONE;
        }
    }
    if (expanded) {
        while (OutCol(x) > 0 && IsWhite(x.Pending[x.PendingLen - 1])) x.PendingLen--;
        if (OutCol(x) == 0) {
            *lines = count;
            return TW_DONE;
        }
    }
    if (!PutLine(c)) return TW_TOO_BIG;
    *lines = count + 1;
    return TW_DONE;
}

}  // namespace

MACRO* MacroAdd(COMPILE& c, const char* name, size_t len) {
    EXPANSION& x = c.Expansion;
    char* copy;
    auto* macro = KeepWithText<MACRO>(x, name, len, &copy);
    if (!macro) return nullptr;
    uint32_t hash = Hash(name, len);
    *macro = MACRO{.name = copy, .hash = hash, .length = uint16_t(len), .shadowed = Find(x, name, len, hash) != nullptr};
    (c.Macros ? x.LastMacro->next : c.Macros) = macro;
    x.LastMacro = macro;
    x.MacroCount++;
    auto first = uint8_t(Upper(name[0]));
    if (x.StartBytes.find(char(first)) == std::string::npos) {
        x.StartBytes += char(first);
        if (ascii_tolower(first) != first) x.StartBytes += char(ascii_tolower(first));
    }
    size_t pair = StartPair(name);
    x.NameStarts[pair / 64] |= uint64_t(1) << (pair % 64);
    if (x.MacroCount > x.Buckets.size())
        Grow(c);
    else
        Index(x, macro);
    return macro;
}

bool MacroAddLine(COMPILE& c, MACRO* macro, const char* line, size_t len) {
    char* copy;
    auto* kept = KeepWithText<MACROLINE>(c.Expansion, line, len, &copy);
    if (!kept) return false;
    *kept = MACROLINE{.next = nullptr,
                      .text = copy,
                      .length = uint16_t(len),
                      .slash = std::memchr(line, '/', len) != nullptr};
    (macro->body ? macro->last->next : macro->body) = kept;
    macro->last = kept;
    return true;
}

void MacroFreeAll(COMPILE& c) {
    EXPANSION& x = c.Expansion;
    c.Macros = x.LastMacro = nullptr;
    for (void* block : x.Blocks) WnFree(block);
    x.Blocks.clear();
}

int32_t TempTell(const COMPILE& c) {
    return c.Expansion.Flushed + int32_t(c.Expansion.PendingLen);
}

void TempSeek(COMPILE& c, int32_t position) {
    EXPANSION& x = c.Expansion;
    if (position >= x.Flushed) {
        x.PendingLen = x.OutStart = size_t(position - x.Flushed);
        return;
    }
    TempFlush(c);
    dos_fseek(c.TempFile, position, SEEK_SET);
    x.Flushed = position;
}

bool TempFlush(COMPILE& c) {
    EXPANSION& x = c.Expansion;
    size_t n = x.PendingLen;
    bool ok = dos_fwrite(x.Pending.get(), 1, n, c.TempFile) == n;
    x.Flushed += int32_t(n);
    x.PendingLen = 0;
    x.OutStart = 0;
    return ok;
}

char* TempRoom(COMPILE& c) {
    if (!c.Expansion.Pending) c.Expansion.Pending.reset(new char[TEMP_ROOM]);
    return c.Expansion.Pending.get();
}

void ExpandStart(COMPILE& c, int32_t room, bool answer) {
    TempRoom(c);
    c.Expansion.OutStart = c.Expansion.PendingLen;
    c.Expansion.Answer = answer;
    c.Expansion.LineRoom = room;
    c.Expansion.Expansions = 0;
    c.Expansion.Line = EXPANDED{};
}

// A line cut short by a stop is not kept.
TempWriteStop TempWrite(COMPILE& c, const char* text, size_t len, int32_t* lines) {
    *lines = 0;
    TempWriteStop stop = Write(c, text, len, lines);
    if (stop != TW_DONE) c.Expansion.PendingLen = c.Expansion.OutStart;
    return stop;
}
