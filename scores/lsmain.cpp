// lexscore's command line and its passes over the score files.
//
// The table of each database lists its reports in the order of the files,
// then its summary; the figures are gathered in one pass, with the rows of
// the first database printed as they come. Each further database's rows are
// read again from the files where it appears, so that memory holds figures
// per database and question, never the reports. --last and --csv first read
// the files once to learn each student's last report and the widest matrix.
#include <cstring>
#include <map>
#include <utility>

#include "platform/cp437.h"
#include "platform/pcdefs.h"
#include "scores/lexscore.h"

namespace {

constexpr const char* kVersion = "lexscore (Lexora) 3.1";

struct Options {
    bool csv = false;
    bool last = false;
    bool one_student = false;
    std::string student;   // code page 437
    std::vector<std::string> files;
};

// Where a report lies: file index and the line of its first line.
using Place = std::pair<size_t, int32_t>;

// What every pass shares: which reports the options keep.
struct Run {
    Options opt;
    std::vector<bool> readable;
    std::map<std::string, Place> lasts;   // database and student -> their last report
    size_t widest = 0;                    // questions of the largest kept report
    uint32_t skipped = 0;
    bool unopened = false;
};

std::string student_key(const SCOREREPORT& r) {
    std::string name = r.student;
    for (char& c : name) c = char(ascii_tolower(uint8_t(c)));
    return DatabaseKey(r) + '\0' + name;
}

// A pass over all files; each kept report goes to Use.
class Pass : public scoreformat::Reader::Sink {
public:
    explicit Pass(Run& run, bool warn = false) : run_(run), warn_(warn) {}

    void Over(size_t from = 0, size_t to = SIZE_MAX) {
        for (file_ = from; file_ < run_.opt.files.size() && file_ <= to; file_++) {
            if (!run_.readable[file_]) continue;
            const char* name = run_.opt.files[file_].c_str();
            if (!ScanFile(name, *this)) {
                run_.readable[file_] = false;
                run_.unopened = true;
                std::fprintf(stderr, "lexscore: %s: cannot be read\n", scoreformat::SafeText(name).c_str());
            }
        }
    }

    void Report(const SCOREREPORT& r, int32_t line) override {
        if (run_.opt.one_student && ascii_casecmp(r.student.c_str(), run_.opt.student.c_str()) != 0) return;
        if (run_.opt.last && !lasts_known_) {
            run_.lasts[student_key(r)] = {file_, line};
        } else if (run_.opt.last) {
            auto at = run_.lasts.find(student_key(r));
            if (at == run_.lasts.end() || at->second != Place{file_, line}) return;
        }
        Use(r, {file_, line});
    }

    void Skipped(int32_t line, const std::string& why) override {
        if (!warn_) return;
        run_.skipped++;
        std::fprintf(stderr, "%s: line %ld: %s\n", scoreformat::SafeText(run_.opt.files[file_]).c_str(),
                     long(line), why.c_str());
    }

protected:
    virtual void Use(const SCOREREPORT& r, Place at) = 0;
    Run& run_;
    bool lasts_known_ = true;

private:
    bool warn_;
    size_t file_ = 0;
};

// The first reading for --last and --csv: each student's last report, and
// the widest matrix kept.
class Prescan : public Pass {
public:
    explicit Prescan(Run& run) : Pass(run) { lasts_known_ = false; }

protected:
    void Use(const SCOREREPORT& r, Place) override { run_.widest = std::max(run_.widest, r.cells.size()); }
};

class CsvPass : public Pass {
public:
    explicit CsvPass(Run& run) : Pass(run, true) {}

protected:
    void Use(const SCOREREPORT& r, Place) override { CsvRow(stdout, r, run_.widest); }
};

// The pass that gathers every database's figures and prints the first
// database's rows.
class TablePass : public Pass {
public:
    explicit TablePass(Run& run) : Pass(run, true) {}
    std::vector<DBSTATS> dbs;

protected:
    void Use(const SCOREREPORT& r, Place at) override {
        auto [it, fresh] = index_.try_emplace(DatabaseKey(r), dbs.size());
        if (fresh) {
            DBSTATS db;
            db.title = r.title;
            db.dbfile = r.dbfile;
            db.questions = r.questions;
            db.possible = r.possible;
            db.first_file = at.first;
            db.first_line = at.second;
            dbs.push_back(std::move(db));
            if (dbs.size() == 1) PrintHeading(stdout, dbs[0]);
        }
        DBSTATS& db = dbs[it->second];
        db.last_file = at.first;
        db.last_line = at.second;
        StatsAdd(db, r);
        if (it->second == 0) PrintRow(stdout, r);
    }

private:
    std::map<std::string, size_t> index_;
};

// The rows of one further database, read again from its first report to its
// last (reports appended since the figures were gathered stay out).
class RowPass : public Pass {
public:
    RowPass(Run& run, const DBSTATS& db) : Pass(run), db_(db) {}

protected:
    void Use(const SCOREREPORT& r, Place at) override {
        if (at < Place{db_.first_file, db_.first_line} || at > Place{db_.last_file, db_.last_line}) return;
        if (r.title != db_.title || r.dbfile != db_.dbfile || r.questions != db_.questions ||
            r.possible != db_.possible)
            return;
        PrintRow(stdout, r);
    }

private:
    const DBSTATS& db_;
};

void usage(FILE* out) {
    std::fprintf(out,
                 "Usage: lexscore [OPTION]... FILE...\n"
                 "Read Lexora score files and print, for each database, a row per report,\n"
                 "the summary of the class and the item analysis of its questions.\n"
                 "\n"
                 "  --csv           one CSV row per report instead (RFC 4180, UTF-8)\n"
                 "  --student NAME  only the reports of this student (case-insensitive)\n"
                 "  --last          only each student's last report of each database\n"
                 "  --help          show this help and exit\n"
                 "  --version       show the version and exit\n"
                 "\n"
                 "Exit status: 0 when every report was read, 1 when a file could not be\n"
                 "opened (or on a usage error), 2 when damaged reports were skipped.\n");
}

int usage_error(const char* what, const char* arg) {
    std::fprintf(stderr, "lexscore: %s '%s'\nTry 'lexscore --help' for more information.\n", what,
                 scoreformat::SafeText(arg).c_str());
    return 1;
}

}  // namespace

int LexscoreMain(int argc, char** argv) {
    Run run;
    bool options_end = false;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        if (options_end || a[0] != '-' || std::strcmp(a, "-") == 0) {
            run.opt.files.push_back(a);
        } else if (std::strcmp(a, "--") == 0) {
            options_end = true;
        } else if (std::strcmp(a, "--help") == 0) {
            usage(stdout);
            return 0;
        } else if (std::strcmp(a, "--version") == 0) {
            std::printf("%s\n", kVersion);
            return 0;
        } else if (std::strcmp(a, "--csv") == 0) {
            run.opt.csv = true;
        } else if (std::strcmp(a, "--last") == 0) {
            run.opt.last = true;
        } else if (std::strcmp(a, "--student") == 0 || std::strncmp(a, "--student=", 10) == 0) {
            const char* name = a[9] == '=' ? a + 10 : i + 1 < argc ? argv[++i] : nullptr;
            if (!name) return usage_error("option needs a name:", a);
            // Names in the reports are code page 437; one typed in UTF-8 is
            // matched in that form.
            char32_t bad;
            if (!utf8_to_cp437(name, &run.opt.student, &bad)) run.opt.student = name;
            run.opt.one_student = true;
        } else {
            return usage_error("unknown option", a);
        }
    }
    if (run.opt.files.empty()) {
        std::fprintf(stderr, "lexscore: no score file named\nTry 'lexscore --help' for more information.\n");
        return 1;
    }
    run.readable.assign(run.opt.files.size(), true);

    if (run.opt.csv || run.opt.last) Prescan(run).Over();
    if (run.opt.csv) {
        CsvHeader(stdout, run.widest);
        CsvPass(run).Over();
    } else {
        TablePass table(run);
        table.Over();
        for (size_t k = 0; k < table.dbs.size(); k++) {
            const DBSTATS& db = table.dbs[k];
            if (k > 0) {
                std::printf("\n\n");
                PrintHeading(stdout, db);
                RowPass(run, db).Over(db.first_file, db.last_file);
            }
            PrintSummary(stdout, db);
            PrintItems(stdout, db);
        }
        if (table.dbs.empty()) std::printf("No reports found.\n");
        if (run.skipped)
            std::printf("\nSkipped: %u damaged %s (see the warnings)\n", unsigned(run.skipped),
                        run.skipped == 1 ? "report" : "reports");
    }
    std::fflush(stdout);
    if (run.unopened) return 1;
    return run.skipped ? 2 : 0;
}
