// The score report's lines as the quiz writes them.
#include "formats/scoreformat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// v in decimal with zeros before it to at least width digits, as "%0*u".
std::string digits(uint32_t v, size_t width) {
    std::string s = std::to_string(v);
    return std::string(width - std::min(width, s.size()), '0') + s;
}

// Hundredths as "%u.%02u".
std::string hundredths(uint32_t v) {
    return std::to_string(v / 100) + '.' + digits(v % 100, 2);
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

void DateText(const SCOREDATE& d, DATETEXT out) {
    constexpr size_t weekdays = std::size(SCORE_DAY_STEMS), months = std::size(SCORE_MONTHS);
    unsigned hour = d.hour % 12 == 0 ? 12 : d.hour % 12;
    std::snprintf(out, sizeof(DATETEXT), "%say, %s %u, %u, %u:%02u:%02u %s", SCORE_DAY_STEMS[d.weekday % weekdays],
                  SCORE_MONTHS[(d.month + months - 1) % months], unsigned(d.day), unsigned(d.year), hour,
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
        out += MatrixLabel(first);
        for (size_t q = first; q < first + MATRIX_BLOCK && q < count; q++) {
            int32_t cell = cells[q];
            if (cell == CELL_UNANSWERED) {
                out += CELL_UNANSWERED_TEXT;
            } else if (cell < 0) {
                out += CELL_WRONG_TEXT;
            } else {
                // "%3u.%02u"
                const std::string shown = hundredths(uint32_t(cell));
                out.append(MATRIX_CELL_WIDTH - std::min<size_t>(MATRIX_CELL_WIDTH, shown.size()), ' ');
                out += shown;
            }
        }
        out += '\n';
    }
}

std::string MatrixLabel(size_t first) {
    // The numbers stay below 10000 within the format's limit.
    return digits(uint32_t(first + 1), 4) + '-' + digits(uint32_t(first + MATRIX_BLOCK), 4) + ' ';
}

std::string ReportText(const SCOREREPORT& r) {
    std::string out;
    DATETEXT date;
    field_line(out, SF_STUDENT, SafeText(r.student));
    field_line(out, SF_DATABASE, SafeText(r.title));
    field_line(out, SF_SCORE, hundredths(r.score) + '%');
    // A code the report has no word for (below 0 too) is written as "Completed".
    field_line(out, SF_TERMINATION, END_WORDS[uint16_t(r.end) < END_CODES ? r.end : int16_t(END_COMPLETED)]);
    out += '\n';
    DateText(r.started, date);
    field_line(out, SF_STARTED, date);
    DateText(r.completed, date);
    field_line(out, SF_COMPLETED, date);
    field_line(out, SF_ELAPSED,
               digits(r.elapsed / 3600, 2) + ':' + digits(r.elapsed / 60 % 60, 2) + ':' + digits(r.elapsed % 60, 2));
    out += '\n';
    field_line(out, SF_DBFILE, SafeText(r.dbfile));
    field_line(out, SF_QUESTIONS, std::to_string(r.questions));
    field_line(out, SF_POSSIBLE, std::to_string(r.possible));
    field_line(out, SF_AWARDED, std::to_string(r.awarded));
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

bool IsFirstLine(const char* s, size_t n) {
    constexpr size_t want = std::char_traits<char>::length(SCORE_FIRST_LINE);
    return n >= want && std::memcmp(s, SCORE_FIRST_LINE, want) == 0;
}

bool MayAppend(const char* start, size_t n) {
    return n == 0 || IsFirstLine(start, n);
}

}  // namespace scoreformat
