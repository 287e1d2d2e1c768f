// The reports as CSV (RFC 4180): a header of the report's own labels and
// Q1..Qn, then one row per report; or the item analysis, a row per question.
// UTF-8 with CR LF line ends.
//
// A text from a report or a database that a spreadsheet would take for a
// formula (it begins with =, +, -, @, a tab or a carriage return) gets a
// leading ', the usual guard; Lexora's own cells (numbers, "---") never
// need it.
#include "scores/lscsv.h"

#include "scores/lsprint.h"

namespace {

// A field, quoted when it holds a comma, a quote or a line end.
void field(OUTPUT& out, const std::string& text, bool first = false) {
    if (!first) Put(out, ",");
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        Put(out, text);
        return;
    }
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    Put(out, quoted + '"');
}

// A text from a report or a database, in UTF-8 and guarded.
void text_field(OUTPUT& out, const std::string& cp437, bool first = false) {
    std::string text = Utf8(cp437);
    // Utf8 already shows a tab or a CR as its glyph; the guard still names
    // every sign that opens a formula, so it holds whatever comes before it.
    if (!text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos)
        text.insert(0, 1, '\'');
    field(out, text, first);
}

}  // namespace

void CsvHeader(OUTPUT& out, size_t questions) {
    for (int f = 0; f < SCORE_FIELDS; f++) field(out, SCORE_LABELS[f], f == 0);
    for (size_t q = 0; q < questions; q++) field(out, "Q" + std::to_string(q + 1));
    Put(out, "\r\n");
}

void CsvRow(OUTPUT& out, const SCOREREPORT& r, size_t questions) {
    text_field(out, r.student, true);
    text_field(out, r.title);
    field(out, Hundredths(r.score));
    field(out, END_WORDS[r.end]);
    field(out, IsoDate(r.started));
    field(out, IsoDate(r.completed));
    field(out, ElapsedText(r.elapsed));
    text_field(out, r.dbfile);
    field(out, std::to_string(r.questions));
    field(out, std::to_string(r.possible));
    field(out, std::to_string(r.awarded));
    for (size_t q = 0; q < questions; q++) {
        int32_t cell = q < r.cells.size() ? r.cells[q] : CELL_UNANSWERED;
        field(out, cell == CELL_UNANSWERED ? "" : cell < 0 ? "---" : Hundredths(uint32_t(cell)));
    }
    Put(out, "\r\n");
}

void CsvItemsHeader(OUTPUT& out) {
    field(out, SCORE_LABELS[SF_DATABASE], true);
    field(out, SCORE_LABELS[SF_DBFILE]);
    for (const char* label : {"Question", "Text", "Answer", "Answered", "Right", "Facility", "Discrimination"})
        field(out, label);
    Put(out, "\r\n");
}

// Facility in percent; discrimination only from enough completed reports,
// as in the table.
void CsvItems(OUTPUT& out, const DBSTATS& db, const QUESTIONTEXTS& texts) {
    const bool index = StatsIndexShown(db);
    for (size_t q = 0; q < db.questions; q++) {
        const QUESTIONSTATS& item = db.items[q];
        text_field(out, db.title, true);
        text_field(out, db.dbfile);
        field(out, std::to_string(q + 1));
        text_field(out, q < texts.size() ? texts[q].text : "");
        text_field(out, q < texts.size() ? texts[q].answer : "");
        field(out, std::to_string(item.answered));
        field(out, std::to_string(item.right));
        uint32_t share;
        field(out, StatsFacility(item, &share) ? Hundredths(share) : "");
        double r;
        field(out, index && StatsDiscrimination(db, q, &r) ? Discrimination(r) : "");
        Put(out, "\r\n");
    }
}
