// The score report reader on arbitrary bytes, fed in pieces of a size the
// first byte picks: no crash, no read outside a buffer; every report it hands
// on keeps the limits of the format, is written again to the same report,
// and goes through lexscore's figures and table.
// links: lxscores
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "scores/lexscore.h"

namespace {

struct Check : scoreformat::Reader::Sink {
    Printer* table = nullptr;
    OUTPUT* out = nullptr;
    DBSTATS db;
    bool nested = false;
    SCOREREPORT again;
    int reread = 0;

    void Report(const SCOREREPORT& r, int32_t) override {
        if (nested) {
            again = r;
            reread++;
            return;
        }
        if (r.cells.size() != r.questions || r.score > SCORE_MAX || r.awarded > r.possible || r.end < 0 ||
            r.end >= END_CODES)
            std::abort();
        // Written again and read back: the same figures.
        Check inner;
        inner.nested = true;
        scoreformat::Reader reader(inner);
        std::string text = scoreformat::ReportText(r);
        reader.Feed(text.data(), text.size());
        reader.Finish();
        if (inner.reread != 1 || inner.again.cells != r.cells || inner.again.score != r.score ||
            inner.again.awarded != r.awarded || inner.again.elapsed != r.elapsed ||
            inner.again.student != scoreformat::SafeText(r.student))
            std::abort();
        if (db.reports == 0) {
            db.questions = r.questions;
            db.possible = r.possible;
            table->Heading(db, true);
        }
        StatsAdd(db, r);
        table->Row(db, ClassRow(r));
        CsvRow(*out, r, r.questions);
    }
    void Skipped(int32_t line, const std::string& why) override {
        if (line < 1 || why.empty()) std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static OUTPUT out;
    static bool opened = OutOpen(out, "/dev/null");
    if (size == 0 || !opened) return 0;
    std::unique_ptr<Printer> table = TerminalPrinter(out);
    const size_t piece = data[0] % 16 == 0 ? size : data[0] % 16;
    Check check;
    check.table = table.get();
    check.out = &out;
    scoreformat::Reader reader(check);
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    for (size_t at = 0; at < size - 1; at += piece) reader.Feed(bytes + at, std::min(piece, size - 1 - at));
    reader.Finish();
    if (check.db.reports) {
        table->Summary(check.db);
        table->Items(check.db, QUESTIONTEXTS{});
    }
    return 0;
}
