// The HTML page: per database the class table, the summary with the
// histogram of scores in tenths as inline SVG, and the item analysis with a
// facility bar per question. Styles live in the page; a content security
// policy forbids anything else, so the page reads the same offline and no
// text from a score file or a database can act as markup.
#include "scores/lshtml.h"

#include <algorithm>

namespace {

// Writes the page piece by piece to the output as the caller drives the printer, keeping no
// figures of its own: each call gets them from the caller. Begin comes first, then for each
// database Heading, its rows, Summary and Items, and End last. The order matters because tags
// opened in one method are closed in another: Heading opens the section and the class table,
// Summary closes the table, Items closes the section, End closes the body. Texts in code page 437
// are converted and escaped on their way into the markup.
constexpr const char* kStyle = R"(
body { font: 11pt/1.4 system-ui, sans-serif; color: #111; margin: 2em auto; max-width: 60em; padding: 0 1em; }
h1 { font-size: 1.6em; margin: 0 0 .2em; }
h2 { font-size: 1.3em; margin: 1.5em 0 .2em; border-bottom: 2px solid #246; }
h3 { font-size: 1.05em; margin: 1.2em 0 .3em; }
p { margin: .3em 0; }
.files, .identity { color: #444; }
table { border-collapse: collapse; width: 100%; }
th, td { text-align: left; padding: .15em .5em; border-bottom: 1px solid #ccc; vertical-align: top; }
th { background: #eef; }
td.num, th.num { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
td.text { min-width: 14em; }
.histogram { max-width: 44em; width: 100%; height: auto; display: block; }
.histogram .bar { fill: #357; }
.histogram text { font: 11px system-ui, sans-serif; fill: #111; text-anchor: middle; }
.histogram .axis { stroke: #111; }
td.facility { white-space: nowrap; }
svg.facility { vertical-align: middle; margin-right: .4em; }
svg.facility .track { fill: #ddd; }
svg.facility .fill { fill: #357; }
tr.negative td { background: #fde8e8; }
.flag { color: #a00; font-weight: bold; }
footer { margin-top: 2em; color: #666; font-size: .9em; }
@page { size: A4; margin: 15mm 12mm; }
@media print {
  body { font-size: 9pt; margin: 0; max-width: none; padding: 0; }
  section.database + section.database { break-before: page; }
  thead { display: table-header-group; }
  tr, figure, h2, h3 { break-inside: avoid; }
  h2, h3 { break-after: avoid; }
  * { print-color-adjust: exact; -webkit-print-color-adjust: exact; }
}
)";

// The histogram's drawing: a slot per tenth, bars up to kBarHeight.
constexpr int kSlot = 72, kBarWidth = 44, kBarHeight = 150, kTop = 24;
// Full width of a facility bar; a share of 10000 fills it.
constexpr int kFacilityWidth = 80;

// Score file and database texts are code page 437 while the page declares UTF-8, so they pass
// through here before being joined to markup.
std::string text(const std::string& cp437) {
    return HtmlEscaped(Utf8(cp437));
}

// Takes hundredths of a percent: 10000 is the whole.
std::string percent(uint32_t hundredths) {
    return Hundredths(hundredths) + "%";
}

class Html : public Printer {
public:
    Html(OUTPUT& out, const std::vector<std::string>& files) : out_(out), files_(files) {}

    void Begin() override {
        std::string names;
        // File names come from the command line, not from a report, so they go through SafeText
        // instead of the code page conversion, and are then escaped like other text.
        for (const std::string& f : files_) names += (names.empty() ? "" : ", ") + HtmlEscaped(scoreformat::SafeText(f));
        Put(out_,
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
        // The style sheet holds percent signs, as in "width: 100%", so it is joined into a Put and
        // must not become part of a PutF format.
        Put(out_, "<title>Lexora results: " + names + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n");
        Put(out_, "<header><h1>Lexora results</h1><p class=\"files\">From " + names + "</p></header>\n");
    }

    // The first database's heading is written before its first report is added to the figures, so
    // only title, file name, question count and possible points can be used here. The flag telling
    // the first database from later ones is not needed.
    void Heading(const DBSTATS& db, bool) override {
        PutF(out_, "<section class=\"database\">\n<h2>%s</h2>\n<p class=\"identity\">%s, %u %s, %lu %s</p>\n",
             text(db.title).c_str(), text(db.dbfile).c_str(), unsigned(db.questions),
             db.questions == 1 ? "question" : "questions", static_cast<unsigned long>(db.possible),
             db.possible == 1 ? "point" : "points");
        Put(out_,
            "<table class=\"class\">\n<thead><tr><th>Student</th><th class=\"num\">Score</th><th>Termination</th>"
            "<th>Started</th><th class=\"num\">Elapsed</th><th class=\"num\">Points</th></tr></thead>\n<tbody>\n");
    }

    // Rows of the first database are written while the files are still being read, so db then
    // covers only the reports up to this one. Nothing but the possible points, set before the
    // first row, is taken from it.
    void Row(const DBSTATS& db, const CLASSROW& r) override {
        Put(out_, "<tr><td>" + text(r.student) + "</td><td class=\"num\">" + percent(r.score) + "</td><td>" +
                      END_WORDS[r.end] + "</td><td>" + IsoDate(r.started) + "</td><td class=\"num\">" +
                      ElapsedText(r.elapsed) + "</td><td class=\"num\">" + std::to_string(r.awarded) + " of " +
                      std::to_string(db.possible) + "</td></tr>\n");
    }

    void Summary(const DBSTATS& db) override {
        Put(out_, "</tbody>\n</table>\n<h3>Summary</h3>\n");
        Put(out_, "<p class=\"reports\">" + ReportCounts(db) + "</p>\n");
        // Without completed reports there is no mean or median to show and no histogram to draw.
        // The section stays open on this path too, since Items closes it.
        if (db.completed == 0) {
            Put(out_, "<p class=\"completed\">No completed reports: no scores to sum up.</p>\n");
            return;
        }
        PutF(out_,
             "<p class=\"completed\">Completed: mean <span class=\"mean\">%s</span>, median <span "
             "class=\"median\">%s</span>, lowest <span class=\"lowest\">%s</span>, highest <span "
             "class=\"highest\">%s</span></p>\n",
             percent(StatsMean(db)).c_str(), percent(StatsMedian(db)).c_str(), percent(StatsLowest(db)).c_str(),
             percent(StatsHighest(db)).c_str());
        Histogram(db);
    }

    void Items(const DBSTATS& db, const QUESTIONTEXTS& texts) override {
        const bool index = StatsIndexShown(db);
        // The texts are either empty or one per question, because a database is used only when its
        // question count agrees; that is what allows indexing them by q below.
        const bool named = !texts.empty();
        const std::vector<size_t> missed = StatsMostMissed(db, MOST_MISSED);
        Put(out_, "<h3>Item analysis</h3>\n<p class=\"missed\">Most missed: " + MostMissed(db, missed) + "</p>\n");
        if (named && !missed.empty()) {
            Put(out_, "<ul class=\"missed\">\n");
            for (size_t q : missed)
                Put(out_, "<li>Q" + std::to_string(q + 1) + ": " + text(texts[q].text) + " <em>Answer:</em> " +
                              text(texts[q].answer) + "</li>\n");
            Put(out_, "</ul>\n");
        }
        if (!index)
            Put(out_, "<p class=\"note\">" + IndexNote(db) + "</p>\n");
        Put(out_, "<table class=\"items\">\n<thead><tr><th>Question</th>");
        if (named) Put(out_, "<th>Text</th><th>Answer</th>");
        Put(out_, "<th class=\"num\">Answered</th><th class=\"num\">Right</th><th>Facility</th>"
                  "<th class=\"num\">Points</th>");
        // The optional columns here and the cells in Item depend on the same two conditions, index
        // and named; change them together or the cells shift under the wrong headings.
        if (index) Put(out_, "<th>Discrimination</th>");
        Put(out_, "</tr></thead>\n<tbody>\n");
        for (size_t q = 0; q < db.questions; q++) Item(db, q, index, named ? &texts[q] : nullptr);
        Put(out_, "</tbody>\n</table>\n</section>\n");
    }

    // With no databases Heading was never called, so no section is open and the message stands
    // directly in the body.
    void End(size_t databases, uint32_t skipped) override {
        if (databases == 0) Put(out_, "<p class=\"none\">No reports found.</p>\n");
        if (skipped)
            PutF(out_, "<p class=\"skipped\">Skipped: %u damaged %s (see the warnings)</p>\n", unsigned(skipped),
                 skipped == 1 ? "report" : "reports");
        Put(out_, "<footer>lexscore (Lexora)</footer>\n</body>\n</html>\n");
    }

private:
    // The completed reports' scores in tenths: a bar each, its count above.
    void Histogram(const DBSTATS& db) {
        const uint32_t largest = *std::max_element(std::begin(db.tenths), std::end(db.tenths));
        const int width = TENTHS * kSlot, base = kTop + kBarHeight, height = base + 22;
        PutF(out_,
             "<figure>\n<svg class=\"histogram\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %d %d\" "
             "width=\"%d\" height=\"%d\" role=\"img\" aria-label=\"Completed reports by score, in tenths\">\n",
             width, height, width, height);
        for (int t = 0; t < TENTHS; t++) {
            const uint32_t n = db.tenths[t];
            const int h = largest ? int((uint64_t(n) * kBarHeight + largest / 2) / largest) : 0;
            const int x = t * kSlot + (kSlot - kBarWidth) / 2, middle = t * kSlot + kSlot / 2;
            const std::string range = TenthRange(t);
            PutF(out_,
                 "<g class=\"tenth\" data-range=\"%s\" data-count=\"%u\"><title>%s: %u</title>"
                 "<rect class=\"bar\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"/>"
                 "<text class=\"count\" x=\"%d\" y=\"%d\">%u</text>"
                 "<text class=\"range\" x=\"%d\" y=\"%d\">%s</text></g>\n",
                 range.c_str(), unsigned(n), range.c_str(), unsigned(n), x, base - h, kBarWidth, h, middle,
                 base - h - 6, unsigned(n), middle, base + 16, range.c_str());
        }
        PutF(out_, "<line class=\"axis\" x1=\"0\" y1=\"%d\" x2=\"%d\" y2=\"%d\"/>\n</svg>\n", base, width, base);
        Put(out_, "<figcaption>Completed reports by score, in tenths</figcaption>\n</figure>\n");
    }

    void Item(const DBSTATS& db, size_t q, bool index, const QUESTIONTEXT* named) {
        const QUESTIONSTATS& item = db.items[q];
        double r;
        const bool shown = index && StatsDiscrimination(db, q, &r);
        const std::string discrimination = shown ? Discrimination(r) : "-";
        const bool negative = discrimination[0] == '-' && shown;
        std::string row = negative ? "<tr class=\"negative\">" : "<tr>";
        row += "<td>Q" + std::to_string(q + 1) + "</td>";
        if (named) row += "<td class=\"text\">" + text(named->text) + "</td><td>" + text(named->answer) + "</td>";
        row += "<td class=\"num\">" + std::to_string(item.answered) + "</td><td class=\"num\">" +
               std::to_string(item.right) + "</td><td class=\"facility\">";
        uint32_t share;
        if (StatsFacility(item, &share)) {
            const std::string width = std::to_string(kFacilityWidth);
            row += "<svg class=\"facility\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width +
                   "\" height=\"10\" viewBox=\"0 0 " + width + " 10\" aria-hidden=\"true\"><rect class=\"track\" width=\"" +
                   width + "\" height=\"10\"/><rect class=\"fill\" width=\"" + Hundredths(share * kFacilityWidth / 100) +
                   "\" height=\"10\"/></svg>" + percent(share);
        } else {
            row += "-";
        }
        row += "</td><td class=\"num\">" + (item.points >= 0 ? Hundredths(uint32_t(item.points)) : "-") + "</td>";
        if (index)
            row += "<td class=\"discrimination\">" + discrimination +
                   (negative ? " <span class=\"flag\">negative: check the question</span>" : "") + "</td>";
        Put(out_, row + "</tr>\n");
    }

    // Both are references, so the output and the list of files must outlive the printer.
    OUTPUT& out_;
    const std::vector<std::string>& files_;
};

}  // namespace

std::unique_ptr<Printer> HtmlPrinter(OUTPUT& out, const std::vector<std::string>& files) {
    return std::make_unique<Html>(out, files);
}

// Reads each input byte once, so the ampersands it writes are not escaped again: A&B grows from 3
// characters to 7. Going byte by byte is sound for UTF-8, whose multi-byte sequences contain no
// ASCII bytes. With both quotes replaced, the result also fits inside a quoted attribute.
std::string HtmlEscaped(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}
