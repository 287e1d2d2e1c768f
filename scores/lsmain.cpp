// lexscore's command line and its passes over the score files.
//
// The table of each database lists its reports in the order of the files,
// then its summary. One pass gathers every database's figures: the rows of
// the first database are printed as they come, those of the others kept
// (a row each, not the point matrix) until their database's turn; memory
// holds figures per database and question besides. --last and --csv first
// read the files once to learn each student's last report and the widest
// matrix.
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "platform/cp437.h"
#include "platform/pcdefs.h"
#include "scores/lexscore.h"

namespace {

constexpr const char* kVersion = "lexscore (Lexora) 3.1";

enum class Form { TABLE, CSV, ITEMS, HTML };

struct Options {
    Form form = Form::TABLE;
    const char* form_option = nullptr;   // the option that chose it
    bool last = false;
    bool one_student = false;
    std::string student;   // code page 437
    const char* output = nullptr;        // -o FILE
    std::vector<std::string> files;
    std::vector<const char*> databases;  // --db FILE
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
    OUTPUT out;
};

std::string student_key(const SCOREREPORT& r) {
    std::string name = r.student;
    for (char& c : name) c = char(ascii_tolower(uint8_t(c)));
    return DatabaseKey(r) + '\0' + name;
}

// A pass over all files, made once; each kept report goes to Use.
class Pass : public scoreformat::Reader::Sink {
public:
    explicit Pass(Run& run, bool warn = false) : run_(run), warn_(warn) {}

    void Over() {
        for (; file_ < run_.opt.files.size(); file_++) {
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
        Use(r, file_);
    }

    void Skipped(int32_t line, const std::string& why) override {
        if (!warn_) return;
        run_.skipped++;
        std::fprintf(stderr, "%s: line %ld: %s\n", scoreformat::SafeText(run_.opt.files[file_]).c_str(),
                     long(line), why.c_str());
    }

protected:
    virtual void Use(const SCOREREPORT& r, size_t file) = 0;
    Run& run_;
    bool lasts_known_ = true;

private:
    bool warn_;
    size_t file_ = 0;   // the file being read
};

// The first reading for --last and --csv: each student's last report, and
// the widest matrix kept.
class Prescan : public Pass {
public:
    explicit Prescan(Run& run) : Pass(run) { lasts_known_ = false; }

protected:
    void Use(const SCOREREPORT& r, size_t) override { run_.widest = std::max(run_.widest, r.cells.size()); }
};

class CsvPass : public Pass {
public:
    explicit CsvPass(Run& run) : Pass(run, true) {}

protected:
    void Use(const SCOREREPORT& r, size_t) override { CsvRow(run_.out, r, run_.widest); }
};

// The pass that gathers every database's figures, prints the first
// database's rows and keeps the others' (none without a printer).
class TablePass : public Pass {
public:
    TablePass(Run& run, Printer* printer) : Pass(run, true), printer_(printer) {}
    std::vector<DBSTATS> dbs;

protected:
    void Use(const SCOREREPORT& r, size_t file) override {
        auto [it, fresh] = index_.try_emplace(DatabaseKey(r), dbs.size());
        if (fresh) {
            DBSTATS db;
            db.title = r.title;
            db.dbfile = r.dbfile;
            db.questions = r.questions;
            db.possible = r.possible;
            db.first_file = file;
            dbs.push_back(std::move(db));
            if (printer_ && dbs.size() == 1) printer_->Heading(dbs[0], true);
        }
        DBSTATS& db = dbs[it->second];
        StatsAdd(db, r);
        if (!printer_) return;
        if (it->second == 0)
            printer_->Row(db, ClassRow(r));
        else
            db.rows.push_back(ClassRow(r));
    }

private:
    Printer* printer_;
    std::map<std::string, size_t> index_;
};

void usage(FILE* out) {
    std::fprintf(out,
                 "Usage: lexscore [OPTION]... FILE...\n"
                 "Read Lexora score files and print, for each database, a row per report,\n"
                 "the summary of the class and the item analysis of its questions.\n"
                 "\n"
                 "  --csv           one CSV row per report instead (RFC 4180, UTF-8)\n"
                 "  --items         the item analysis as CSV, one row per question\n"
                 "  --html          the whole report as one HTML page\n"
                 "  -o FILE, --output=FILE\n"
                 "                  write to FILE instead of standard output\n"
                 "  --db FILE       take the questions' texts from this database (repeatable);\n"
                 "                  otherwise the database the reports name is looked for\n"
                 "                  beside the score file\n"
                 "  --student NAME  only the reports of this student (case-insensitive)\n"
                 "  --last          only each student's last report of each database\n"
                 "  --help          show this help and exit\n"
                 "  --version       show the version and exit\n"
                 "\n"
                 "Exit status: 0 when every report was read, 1 when a file could not be\n"
                 "opened or written (or on a usage error), 2 when damaged reports were\n"
                 "skipped.\n");
}

int usage_error(const char* what, const char* arg) {
    std::fprintf(stderr, "lexscore: %s '%s'\nTry 'lexscore --help' for more information.\n", what,
                 scoreformat::SafeText(arg).c_str());
    return 1;
}

// The value of an option given as "--name VALUE" or "--name=VALUE"; null
// when there is none.
const char* option_value(char** argv, int& i, const char* name) {
    const char* a = argv[i];
    const size_t n = std::strlen(name);
    if (std::strncmp(a, name, n) != 0) return nullptr;
    if (a[n] == '=') return a + n + 1;
    if (a[n] == '\0') return argv[++i];   // null past the last: argv[argc] is
    return nullptr;
}

bool is_option(const char* a, const char* name) {
    const size_t n = std::strlen(name);
    return std::strncmp(a, name, n) == 0 && (a[n] == '\0' || a[n] == '=');
}

// The output an option asks for; TABLE when it names none.
Form form_of(const char* a) {
    if (std::strcmp(a, "--csv") == 0) return Form::CSV;
    if (std::strcmp(a, "--items") == 0) return Form::ITEMS;
    if (std::strcmp(a, "--html") == 0) return Form::HTML;
    return Form::TABLE;
}

// Parses the command line into run.opt; an exit status when the program
// ends here (help, version, a usage error), else none.
std::optional<int> parse(int argc, char** argv, Run& run) {
    Options& opt = run.opt;
    bool options_end = false;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        Form form;
        if (options_end || a[0] != '-' || std::strcmp(a, "-") == 0) {
            opt.files.push_back(a);
        } else if (std::strcmp(a, "--") == 0) {
            options_end = true;
        } else if (std::strcmp(a, "--help") == 0) {
            usage(stdout);
            return 0;
        } else if (std::strcmp(a, "--version") == 0) {
            std::printf("%s\n", kVersion);
            return 0;
        } else if ((form = form_of(a)) != Form::TABLE) {
            if (opt.form_option && opt.form != form) return usage_error("only one of --csv, --items, --html:", a);
            opt.form = form;
            opt.form_option = a;
        } else if (std::strcmp(a, "--last") == 0) {
            opt.last = true;
        } else if (is_option(a, "--student")) {
            const char* name = option_value(argv, i, "--student");
            if (!name) return usage_error("option needs a name:", a);
            // Names in the reports are code page 437; one typed in UTF-8 is
            // matched in that form.
            char32_t bad;
            if (!utf8_to_cp437(name, &opt.student, &bad)) opt.student = name;
            opt.one_student = true;
        } else if (is_option(a, "--db")) {
            const char* name = option_value(argv, i, "--db");
            if (!name) return usage_error("option needs a file:", a);
            opt.databases.push_back(name);
        } else if (std::strcmp(a, "-o") == 0 || is_option(a, "--output")) {
            const char* name =
                a[1] == 'o' ? argv[++i] : option_value(argv, i, "--output");
            if (!name) return usage_error("option needs a file:", a);
            opt.output = name;
        } else {
            return usage_error("unknown option", a);
        }
    }
    if (opt.files.empty()) {
        std::fprintf(stderr, "lexscore: no score file named\nTry 'lexscore --help' for more information.\n");
        return 1;
    }
    return std::nullopt;
}

// Per database its heading, rows, summary and item analysis; or, for
// --items, the item analysis alone.
void report(Run& run, DBFINDER& finder) {
    std::unique_ptr<Printer> printer;
    if (run.opt.form == Form::HTML) printer = HtmlPrinter(run.out, run.opt.files);
    if (run.opt.form == Form::TABLE) printer = TerminalPrinter(run.out);
    if (printer) printer->Begin();
    TablePass table(run, printer.get());
    table.Over();
    if (!printer) CsvItemsHeader(run.out);
    for (size_t k = 0; k < table.dbs.size(); k++) {
        DBSTATS& db = table.dbs[k];
        const QUESTIONTEXTS texts = FindQuestions(finder, db, run.opt.files[db.first_file]);
        if (!printer) {
            CsvItems(run.out, db, texts);
            continue;
        }
        if (k > 0) {
            printer->Heading(db, false);
            for (const CLASSROW& row : db.rows) printer->Row(db, row);
            std::vector<CLASSROW>().swap(db.rows);
        }
        printer->Summary(db);
        printer->Items(db, texts);
    }
    FinderUnused(finder, table.dbs);
    if (printer) printer->End(table.dbs.size(), run.skipped);
}

}  // namespace

int LexscoreMain(int argc, char** argv) {
    Run run;
    if (std::optional<int> status = parse(argc, argv, run)) return *status;
    run.readable.assign(run.opt.files.size(), true);
    DBFINDER finder;
    bool databases_read = true;
    if (run.opt.form != Form::CSV)
        for (const char* name : run.opt.databases) databases_read &= FinderAdd(finder, name);
    if (run.opt.output && !OutOpen(run.out, run.opt.output)) {
        std::fprintf(stderr, "lexscore: %s: cannot be written\n", scoreformat::SafeText(run.opt.output).c_str());
        return 1;
    }

    if (run.opt.form == Form::CSV || run.opt.last) Prescan(run).Over();
    if (run.opt.form == Form::CSV) {
        CsvHeader(run.out, run.widest);
        CsvPass(run).Over();
    } else {
        report(run, finder);
    }
    if (!OutClose(run.out)) {
        std::fprintf(stderr, "lexscore: %s: cannot be written\n",
                     run.opt.output ? scoreformat::SafeText(run.opt.output).c_str() : "standard output");
        return 1;
    }
    if (run.unopened || !databases_read) return 1;
    return run.skipped ? 2 : 0;
}
