// The reports as CSV (RFC 4180): a header of the report's own labels and
// Q1..Qn, then one row per report, in UTF-8 with CR LF line ends.
#include "scores/lscsv.h"
#include "scores/lsprint.h"

namespace {

// A field, quoted when it holds a comma, a quote or a line end.
void field(FILE* out, const std::string& text, bool first = false) {
    if (!first) std::fputc(',', out);
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        std::fputs(text.c_str(), out);
        return;
    }
    std::fputc('"', out);
    for (char c : text) {
        if (c == '"') std::fputc('"', out);
        std::fputc(c, out);
    }
    std::fputc('"', out);
}

}  // namespace

void CsvHeader(FILE* out, size_t questions) {
    for (int f = 0; f < SCORE_FIELDS; f++) field(out, SCORE_LABELS[f], f == 0);
    for (size_t q = 0; q < questions; q++) field(out, "Q" + std::to_string(q + 1));
    std::fputs("\r\n", out);
}

void CsvRow(FILE* out, const SCOREREPORT& r, size_t questions) {
    field(out, Utf8(r.student), true);
    field(out, Utf8(r.title));
    field(out, Hundredths(r.score));
    field(out, END_WORDS[r.end]);
    field(out, IsoDate(r.started));
    field(out, IsoDate(r.completed));
    field(out, ElapsedText(r.elapsed));
    field(out, Utf8(r.dbfile));
    field(out, std::to_string(r.questions));
    field(out, std::to_string(r.possible));
    field(out, std::to_string(r.awarded));
    for (size_t q = 0; q < questions; q++) {
        int32_t cell = q < r.cells.size() ? r.cells[q] : CELL_UNANSWERED;
        field(out, cell == CELL_UNANSWERED ? "" : cell < 0 ? "---" : Hundredths(uint32_t(cell)));
    }
    std::fputs("\r\n", out);
}
