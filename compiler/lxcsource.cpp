// The definition file, read whole and handed out line by line. A file that
// is valid UTF-8 and holds a multi-byte sequence is an editor's file of
// today and is turned into code page 437; any other file is taken as code
// page 437 bytes, as the PC wrote them.
#include "compiler/lxcsource.h"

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

// UTF-8 text into code page 437, without a byte order mark; false after
// the message naming the first character it cannot hold.
bool FromUtf8(COMPILE& c, const std::string& in) {
    std::string& Text = c.Source.Text;
    size_t i = in.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    int32_t line = 1;
    Text.clear();
    Text.reserve(in.size());
    while (i < in.size()) {
        char32_t ch;
        size_t len = utf8_decode(in.data() + i, in.size() - i, &ch);   // valid: checked before
        int b = Plain(ch);
        if (!b) b = cp437_from_char(ch);
        if (b < 0) {
            Complain(c, line, "Character U+%04X has no form in the quiz's character set\n", unsigned(ch));
            return false;
        }
        if (ch == '\n') line++;
        Text += char(b);
        i += len;
    }
    return true;
}

// Whether any of the n bytes has its top bit set, eight at a time.
bool AnyHigh(const char* s, size_t n) {
    uint64_t any = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, s + i, 8);
        any |= word;
    }
    for (; i < n; i++) any |= uint8_t(s[i]);
    return (any & 0x8080808080808080u) != 0;
}

// The first c between p and end, or end.
const char* Find(const char* p, const char* end, char c) {
    const void* at = std::memchr(p, c, size_t(end - p));
    return at ? static_cast<const char*>(at) : end;
}

}  // namespace

// The file is read straight into the text, each piece looked at for bytes
// beyond ASCII while it is at hand; only a file that has some is checked
// and converted as UTF-8.
bool SourceLoad(COMPILE& c, DOSFILE* fp) {
    constexpr size_t kPiece = 65536;
    std::string raw;
    int64_t size = dos_filelength(fp);
    raw.resize(size_t(size > 0 ? size : 0) + kPiece);
    size_t have = 0;
    bool high = false;
    for (;;) {
        if (raw.size() - have < kPiece) raw.resize(raw.size() * 2);
        size_t got = dos_fread(raw.data() + have, 1, kPiece, fp);
        high = high || AnyHigh(raw.data() + have, got);
        have += got;
        if (got < kPiece) break;
    }
    raw.resize(have);
    c.Source.Pos = 0;
    c.LineBuf = nullptr;
    if (dos_ferror(fp)) {
        Message("Cannot read database definition file %s\n", Shown(c.DefName).c_str());
        return false;
    }
    if (!high || !utf8_has_multibyte(raw.data(), raw.size())) {
        c.Source.Text = std::move(raw);
        return true;
    }
    return FromUtf8(c, raw);
}

void SourceFree(COMPILE& c) {
    std::string().swap(c.Source.Text);
    std::string().swap(c.Source.Line);
    c.LineBuf = nullptr;
}

// The line whole, whatever its length, without the white space at its end
// and with each tab widened to the next 8-column stop. A line without tabs
// is ended in place in the text, which each line is read from once.
char* GetLine(COMPILE& c) {
    std::string& Text = c.Source.Text;
    std::string& Line = c.Source.Line;
    size_t& Pos = c.Source.Pos;
    if (Pos >= Text.size()) return nullptr;
    char* start = Text.data() + Pos;
    const char* end = Text.data() + Text.size();
    c.LineNo++;
    const char* line_end = Find(start, end, '\n');
    const char* p = Find(start, line_end, '\t');
    if (p == line_end) {   // the common case: the line stands in the text
        size_t n = size_t(p - start);
        Pos += p < end ? n + 1 : n;
        while (n > 0 && IsWhite(start[n - 1])) n--;
        start[n] = 0;
        c.LineBuf = start;
        c.LineLen = n;
        return c.LineBuf;
    }
    Line.assign(start, size_t(p - start));
    while (p < line_end) {
        if (*p == '\t') {
            Line.append(8 - Line.size() % 8, ' ');
            p++;
            continue;
        }
        const char* run = p;
        p = Find(p, line_end, '\t');
        Line.append(run, size_t(p - run));
    }
    Pos = size_t(p - Text.data()) + (p < end ? 1 : 0);
    size_t n = Line.size();
    while (n > 0 && IsWhite(Line[n - 1])) n--;
    Line.resize(n);
    c.LineBuf = Line.data();
    c.LineLen = n;
    return c.LineBuf;
}

bool IsKeyword(const char* line, const char* keyword) {
    while (IsWhite(*line)) line++;
    if (line[0] != keyword[0] || line[1] != keyword[1]) return false;
    line += 2;
    while (IsWhite(*line)) line++;
    return *line == 0;
}

bool StripLead(char* text) {
    size_t skip = 0;
    while (IsWhite(text[skip])) skip++;
    std::memmove(text, text + skip, std::strlen(text + skip) + 1);
    return text[0] == 0;
}

size_t FormatAnswer(char* text) {
    char* out = text;
    for (const char* p = text; *p;) {
        while (IsWhite(*p)) p++;
        if (!*p) break;
        if (out != text) *out++ = ' ';
        while (*p && !IsWhite(*p)) *out++ = *p++;
    }
    *out = 0;
    return size_t(out - text);
}

// Blanks and tabs, an optional sign, digits up to the first other
// character. Large values stop growing, so they stay out of range instead
// of wrapping round.
int32_t Number(const char* p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t')) p++;
    int32_t sign = 1;
    if (p < end && (*p == '+' || *p == '-')) sign = *p++ == '-' ? -1 : 1;
    int32_t value = 0;
    for (; p < end && ascii_isdigit(uint8_t(*p)); p++)
        if (value < 1000000) value = value * 10 + (*p - '0');
    return sign * value;
}

int16_t TimeConvert(const char* text) {
    if (std::strlen(text) >= 10) return -1;
    const char* p = text;
    if (*p == ':') p++;
    int32_t total = 0;
    while (*p) {
        const char* end = std::strchr(p, ':');
        if (!end) end = p + std::strlen(p);
        int32_t field = Number(p, end);
        if (field < 0 || field > 59) return -1;
        total = total * 60 + field;
        p = *end ? end + 1 : end;
    }
    if (total > 32767) return -1;
    return int16_t(total);
}
