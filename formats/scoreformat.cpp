// The score report's lines as the quiz writes them.
#include "formats/scoreformat.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// printf into a std::string.
__attribute__((format(printf, 2, 3))) void append(std::string& out, const char* fmt, ...) {
    // A piece longer than 127 characters is cut to fit this buffer.
    char line[128];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    // vsnprintf returns the length the whole text would have had, so the count is capped at what
    // the buffer holds. A negative return, a formatting error, adds nothing.
    if (n > 0) out.append(line, std::min<size_t>(size_t(n), sizeof line - 1));
}

// The value goes in as it stands: a line feed inside it would split the field over two lines, so
// free text passes through SafeText first.
void field_line(std::string& out, int field, std::string_view value) {
    out += scoreformat::FieldLabel(field);
    out += value;
    out += '\n';
}

}  // namespace

namespace scoreformat {

// The resize pads a short label with blanks, so that the values line up in one column, and cuts a
// longer one. The field indexes SCORE_LABELS unchecked.
std::string FieldLabel(int field) {
    std::string s = std::string(SCORE_LABELS[field]) + ":";
    s.resize(SCORE_LABEL_WIDTH, ' ');
    return s;
}

// Hours 0 and 12 both show as 12, and 13 as 1. Months count from 1: month 1 gives (1 + 11) % 12 =
// 0, the first name. The format itself adds the "ay" to the weekday's stem.
void DateText(const SCOREDATE& d, char out[SCORE_DATE_CHARS + 1]) {
    unsigned hour = d.hour % 12 == 0 ? 12 : d.hour % 12;
    std::snprintf(out, SCORE_DATE_CHARS + 1, "%say, %s %u, %u, %u:%02u:%02u %s", SCORE_DAY_STEMS[d.weekday % 7],
                  SCORE_MONTHS[(d.month + 11) % 12], unsigned(d.day), unsigned(d.year), hour,
                  unsigned(d.minute), unsigned(d.second), d.hour < 12 ? "am" : "pm");
}

// Each control byte becomes one '?', so the length stays the same and the text cannot break a
// report line. Bytes from 0x80 up are kept; the unsigned cast stops them from comparing as
// negative.
std::string SafeText(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (uint8_t(c) < 0x20 || uint8_t(c) == 0x7F) c = '?';
    return s;
}

void MatrixText(const std::vector<int32_t>& cells, std::string& out) {
    const size_t count = cells.size();
    for (size_t first = 0; first < count; first += MATRIX_BLOCK) {
        // The label names the full block even when the cells run out before its end.
        append(out, "%04u-%04u ", unsigned(first + 1), unsigned(first + MATRIX_BLOCK));
        for (size_t q = first; q < first + MATRIX_BLOCK && q < count; q++) {
            int32_t cell = cells[q];
            if (cell == CELL_UNANSWERED)
                out += CELL_UNANSWERED_TEXT;
            else if (cell < 0)
                out += CELL_WRONG_TEXT;
            else
                append(out, "%3u.%02u", unsigned(cell / 100), unsigned(cell % 100));
        }
        out += '\n';
    }
}

std::string ReportText(const SCOREREPORT& r) {
    std::string out;
    char value[64];
    field_line(out, SF_STUDENT, SafeText(r.student));
    field_line(out, SF_DATABASE, SafeText(r.title));
    // The score is in hundredths of a percent: 8750 gives "87.50%".
    std::snprintf(value, sizeof value, "%u.%02u%%", unsigned(r.score / 100), unsigned(r.score % 100));
    field_line(out, SF_SCORE, value);
    // An end code out of range takes the first word instead of reading past the table.
    field_line(out, SF_TERMINATION, END_WORDS[r.end >= 0 && r.end < END_CODES ? r.end : 0]);
    out += '\n';
    DateText(r.started, value);
    field_line(out, SF_STARTED, value);
    DateText(r.completed, value);
    field_line(out, SF_COMPLETED, value);
    // Hours are not wrapped at a day: 3725 seconds give 01:02:05, and 90000 give 25:00:00.
    std::snprintf(value, sizeof value, "%02u:%02u:%02u", unsigned(r.elapsed / 3600), unsigned(r.elapsed / 60 % 60),
                  unsigned(r.elapsed % 60));
    field_line(out, SF_ELAPSED, value);
    out += '\n';
    field_line(out, SF_DBFILE, SafeText(r.dbfile));
    std::snprintf(value, sizeof value, "%u", unsigned(r.questions));
    field_line(out, SF_QUESTIONS, value);
    std::snprintf(value, sizeof value, "%lu", static_cast<unsigned long>(r.possible));
    field_line(out, SF_POSSIBLE, value);
    std::snprintf(value, sizeof value, "%lu", static_cast<unsigned long>(r.awarded));
    field_line(out, SF_AWARDED, value);
    out += '\n';
    out += MATRIX_TITLE;
    out += '\n';
    out += MATRIX_HEADING;
    out += '\n';
    MatrixText(r.cells, out);
    out += '\n';
    out += REPORT_RULE;
    out += "\n\n";
    return out;
}

// An empty file may be appended to; any other must begin with the report's first line. The length
// is compared first, so memcmp stays within the n bytes given.
bool MayAppend(const char* start, size_t n) {
    const size_t want = std::strlen(SCORE_FIRST_LINE);
    return n == 0 || (n >= want && std::memcmp(start, SCORE_FIRST_LINE, want) == 0);
}

}  // namespace scoreformat
