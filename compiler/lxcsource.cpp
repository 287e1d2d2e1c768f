// The definition file, read whole and handed out line by line. A file that
// is valid UTF-8 and holds a multi-byte sequence is an editor's file of
// today and is turned into code page 437; any other file is taken as code
// page 437 bytes, as the PC wrote them.
#include "compiler/lxcsource.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/pcdefs.h"

namespace {

// Typographic characters that editors put in for plain ones: mapped to
// their plain forms, as an author means them. A non-breaking space would
// otherwise become 0xFF, which shows as a blank but cannot be typed.
char Plain(char32_t c) {
    switch (c) {
        case 0x00A0: return ' ';                                   // no-break space
        case 0x2018: case 0x2019: case 0x201A: return '\'';        // single quotes
        case 0x201C: case 0x201D: case 0x201E: return '"';         // double quotes
        case 0x2013: return '-';                                   // en dash
        default: return 0;
    }
}

// Sixteen bytes at once, for the scans over the text: one SSE2 or NEON
// register, through the vectors GCC and Clang share.
using Bytes16 = uint8_t __attribute__((vector_size(16)));

Bytes16 Load16(const char* p) {
    Bytes16 v;
    std::memcpy(&v, p, 16);
    return v;
}

// Where in the sixteen bytes the first set byte of the mask stands, or 16.
int FirstSet(Bytes16 mask) {
    uint64_t half[2];
    static_assert(sizeof half == sizeof mask);
    std::memcpy(half, &mask, sizeof half);
    for (int i = 0; i < 2; i++) {
        if (!half[i]) continue;
        int bit = std::endian::native == std::endian::little ? std::countr_zero(half[i]) : std::countl_zero(half[i]);
        return 8 * i + bit / 8;
    }
    return int(sizeof mask);
}

// The first byte from 0x80 up between p and end, or end.
const char* HighByte(const char* p, const char* end) {
    for (; end - p >= 16; p += 16) {
        int at = FirstSet(Load16(p) & 0x80);
        if (at < 16) return p + at;
    }
    while (p < end && uint8_t(*p) < 0x80) p++;
    return p;
}

// Whether the n bytes, some of them beyond ASCII, are valid UTF-8: only
// what stands between the runs of ASCII is decoded.
bool IsUtf8(const char* p, size_t n) {
    const char* end = p + n;
    while ((p = HighByte(p, end)) < end) {
        char32_t ch;
        size_t len = utf8_decode(p, size_t(end - p), &ch);
        if (len == 0) return false;
        p += len;
    }
    return true;
}

// The UTF-8 text of n bytes at in, valid, into code page 437 in place of
// the source's text, without a byte order mark; false after the message
// naming the first character it cannot hold. Runs of ASCII are copied
// whole, and each character takes one byte, so the text fits in place. A
// text repeats its accents: the last character's byte is kept at hand.
bool FromUtf8(COMPILE& c, char* in, size_t n) {
    const char* end = in + n;
    const char* p = in;
    if (n >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
    char* out = in;
    char32_t last = 0;
    int last_byte = 0;
    for (;;) {
        const char* run = p;
        p = HighByte(p, end);
        std::memmove(out, run, size_t(p - run));
        out += p - run;
        if (p == end) break;
        char32_t ch;
        size_t len = utf8_decode(p, size_t(end - p), &ch);
        int b = ch == last ? last_byte : Plain(ch);
        if (!b) b = cp437_from_char(ch);
        if (b < 0) {
            int32_t line = 1 + int32_t(std::count(in, out, '\n'));   // no byte from 0x80 up is one
            Complain(c, line, "Character U+%04X has no form in the quiz's character set\n", unsigned(ch));
            return false;
        }
        last = ch;
        last_byte = b;
        *out++ = char(b);
        p += len;
    }
    c.Source.Size = size_t(out - in);
    return true;
}

// What the n bytes hold: whether one has its top bit set, and whether one
// is NUL. Each is added to what *high and *nul say.
void Survey(const char* s, size_t n, bool* high, bool* nul) {
    Bytes16 any{}, zero{};
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        Bytes16 v = Load16(s + i);
        any |= v;
        zero |= Bytes16(v == 0);
    }
    bool top = FirstSet(any & 0x80) < 16, none = FirstSet(zero) < 16;
    for (; i < n; i++) {
        top = top || uint8_t(s[i]) >= 0x80;
        none = none || !s[i];
    }
    *high = *high || top;
    *nul = *nul || none;
}

// The first line feed or tab between p and end, or end: sixteen bytes a
// step, so that most lines take a step or three and no call.
const char* LineStop(const char* p, const char* end) {
    for (; end - p >= 16; p += 16) {
        Bytes16 v = Load16(p);
        int at = FirstSet(Bytes16(v == '\n') | Bytes16(v == '\t'));
        if (at < 16) return p + at;
    }
    while (p < end && *p != '\n' && *p != '\t') p++;
    return p;
}

// The line of n bytes at line, ended there, as the next one handed out.
// Its length is the readers' length: up to its first NUL byte, if any.
char* HandOut(COMPILE& c, char* line, size_t n) {
    line[n] = 0;
    c.LineBuf = line;
    c.LineLen = c.Source.HasNul ? std::strlen(line) : n;
    return line;
}

}  // namespace

// The file is read straight into the text, each piece looked at for bytes
// beyond ASCII and for NUL bytes while it is at hand; only a file that has
// bytes beyond ASCII is checked and converted as UTF-8. The text's room is
// not cleared first: every byte of it that counts is read into, and a byte
// of room is left past the end, where the last line is ended.
bool SourceLoad(COMPILE& c, DOSFILE* fp) {
    constexpr size_t kPiece = 65536;
    SOURCE& s = c.Source;
    int64_t size = dos_filelength(fp);
    size_t room = size_t(std::max<int64_t>(size, 0)) + kPiece;
    s.Text.reset(new char[room]);
    s.Size = s.Pos = 0;
    c.LineBuf = nullptr;
    bool high = false;
    s.HasNul = false;
    for (;;) {
        if (room - s.Size < kPiece) {   // the file grew while it was read
            room *= 2;
            std::unique_ptr<char[]> more(new char[room]);
            std::memcpy(more.get(), s.Text.get(), s.Size);
            s.Text = std::move(more);
        }
        size_t got = dos_fread(s.Text.get() + s.Size, 1, kPiece, fp);
        Survey(s.Text.get() + s.Size, got, &high, &s.HasNul);
        s.Size += got;
        if (got < kPiece) break;
    }
    if (dos_ferror(fp)) {
        Message("Cannot read database definition file %s\n", Shown(c.DefName).c_str());
        return false;
    }
    if (!high || !IsUtf8(s.Text.get(), s.Size)) return true;
    return FromUtf8(c, s.Text.get(), s.Size);
}

void SourceFree(COMPILE& c) {
    c.Source.Text.reset();
    c.Source.Size = 0;
    std::string().swap(c.Source.Line);
    c.LineBuf = nullptr;
}

// The line whole, whatever its length, without the white space at its end
// and with each tab widened to the next 8-column stop. A line without tabs
// is ended in place in the text, which each line is read from once.
char* GetLine(COMPILE& c) {
    SOURCE& s = c.Source;
    if (s.Pos >= s.Size) return nullptr;
    char* start = s.Text.get() + s.Pos;
    const char* end = s.Text.get() + s.Size;
    c.LineNo++;
    const char* p = LineStop(start, end);
    if (p == end || *p == '\n') {   // the common case: the line stands in the text
        size_t n = size_t(p - start);
        s.Pos += n + 1;   // past the line feed, or past the end: nothing is left
        while (n > 0 && IsWhite(start[n - 1])) n--;
        return HandOut(c, start, n);
    }
    // Line is room that only grows: each run up to a tab and the tab's
    // blanks are put in place, eight blanks written and those up to the
    // stop kept, until the run that ends the line.
    constexpr size_t kTabStop = 8;
    static constexpr char kBlanks[] = "        ";
    static_assert(sizeof kBlanks == kTabStop + 1, "a tab's most blanks");
    std::string& Line = s.Line;
    size_t n = 0;
    for (const char* run = start;; run = p + 1, p = LineStop(run, end)) {
        size_t len = size_t(p - run);
        if (Line.size() < n + len + kTabStop) Line.resize(n + len + kTabStop);
        std::memcpy(Line.data() + n, run, len);
        n += len;
        if (p == end || *p == '\n') break;
        std::memcpy(Line.data() + n, kBlanks, kTabStop);
        n += kTabStop - n % kTabStop;
    }
    s.Pos = size_t(p - s.Text.get()) + 1;
    while (n > 0 && IsWhite(Line[n - 1])) n--;
    return HandOut(c, Line.data(), n);
}

bool IsKeyword(const char* line, const char* keyword) {
    while (IsWhite(*line)) line++;
    if (line[0] != keyword[0] || line[1] != keyword[1]) return false;
    line += 2;
    while (IsWhite(*line)) line++;
    return *line == 0;
}

size_t StripLead(char* text, size_t len) {
    size_t skip = 0;
    while (IsWhite(text[skip])) skip++;
    std::memmove(text, text + skip, len - skip + 1);
    return len - skip;
}

size_t FormatAnswer(char* text) {
    char* out = text;
    for (const char* p = text; *p;) {
        while (IsWhite(*p)) p++;
        if (!*p) break;
        if (out != text) *out++ = ' ';
        while (IsWordByte(*p)) *out++ = *p++;
    }
    *out = 0;
    return size_t(out - text);
}

// Blanks and tabs, an optional sign, digits up to the first other
// character. A value past the 16-bit range, the widest any number read is
// checked against, stops growing, so it stays out of range instead of
// wrapping round.
int32_t Number(const char* p) {
    while (*p == ' ' || *p == '\t') p++;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') p++;
    int32_t value = 0;
    for (; ascii_isdigit(uint8_t(*p)); p++)
        if (value <= INT16_MAX) value = value * 10 + (*p - '0');
    return negative ? -value : value;
}

int16_t TimeConvert(const char* text) {
    if (std::strlen(text) >= 10) return -1;
    const char* p = text;
    if (*p == ':') p++;
    int32_t total = 0;
    while (*p) {
        const char* end = std::strchr(p, ':');
        if (!end) end = p + std::strlen(p);
        int32_t field = Number(p);   // up to the ':' at end
        if (field < 0 || field > 59) return -1;
        total = total * 60 + field;
        p = *end ? end + 1 : end;
    }
    if (total > 32767) return -1;
    return int16_t(total);
}
