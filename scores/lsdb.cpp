// The reports' database, found beside the score file or given with --db,
// read through the database reader for the texts of its questions.
#include "scores/lsdb.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "formats/dbread.h"
#include "formats/scoreformat.h"
#include "platform/dos.h"
#include "platform/cp437.h"
#include "platform/pcdefs.h"

namespace {

std::string shown(const std::string& name) {
    return scoreformat::SafeText(name);
}

// Why a database's header is not the one of the reports' database; empty
// when title, question count and possible points all agree.
std::string mismatch(const DBHEADER& h, const DBSTATS& db) {
    std::string why;
    auto add = [&](const std::string& what) { why += (why.empty() ? "" : ", ") + what; };
    if (db.title != h.Title)
        add("title \"" + cp437_to_utf8(h.Title, true) + "\" against \"" + cp437_to_utf8(db.title, true) + "\"");
    if (h.QuestionCount != db.questions)
        add(std::to_string(h.QuestionCount) + " questions against " + std::to_string(db.questions));
    if (int64_t(h.TotalWeight) != int64_t(db.possible))
        add(std::to_string(h.TotalWeight) + " points against " + std::to_string(db.possible));
    return why;
}

void not_used(const std::string& name, const std::string& why) {
    std::fprintf(stderr, "lexscore: %s: not the database of the reports (%s); questions not named\n",
                 shown(name).c_str(), why.c_str());
}

// Blanks at both ends dropped.
std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The questions of an open database whose header matched.
bool read_texts(DBFILE& file, QUESTIONTEXTS& texts, DbFault* fault) {
    std::vector<INDEXENTRY> index(size_t(file.Header.QuestionCount));
    *fault = dbformat::ReadIndex(file, index.data());
    if (*fault != DbFault::NONE) return false;
    texts.assign(index.size(), {});
    for (size_t q = 0; q < index.size(); q++) {
        DBTEXT t;
        *fault = dbformat::ReadText(file, index[q], t);
        if (*fault != DbFault::NONE) return false;
        for (const std::string& line : t.Lines) {
            std::string part = trimmed(line);
            if (part.empty()) continue;
            if (!texts[q].text.empty()) texts[q].text += ' ';
            texts[q].text += part;
        }
        if (!t.Answers.empty()) texts[q].answer = trimmed(t.Answers[0]);
    }
    return true;
}

// The database file's questions when its header is the reports' database's.
QUESTIONTEXTS load(const std::string& name, const DBSTATS& db) {
    QUESTIONTEXTS texts;
    DBFILE file;
    DbFault fault = dbformat::OpenDatabase(name.c_str(), file);
    if (fault == DbFault::NONE) {
        std::string why = mismatch(file.Header, db);
        if (!why.empty()) {
            dbformat::CloseDatabase(file);
            not_used(name, why);
            return texts;
        }
        bool read = read_texts(file, texts, &fault);
        dbformat::CloseDatabase(file);
        if (read) return texts;
        texts.clear();
    }
    std::fprintf(stderr, "lexscore: %s: database unreadable (%s); questions not named\n", shown(name).c_str(),
                 dbformat::FaultText(fault));
    return texts;
}

// The folder part of a file name, with its last separator.
std::string folder_of(const std::string& name) {
    size_t end = name.find_last_of("/\\:");
    return end == std::string::npos ? "" : name.substr(0, end + 1);
}

std::string lower(std::string s) {
    for (char& c : s) c = char(ascii_tolower(uint8_t(c)));
    return s;
}

// Whether the folder holds a file of this name (any case): the folder is
// listed once, so a file of many quizzes costs no lookup per quiz.
bool listed(DBFINDER& finder, const std::string& folder, const std::string& name) {
    auto [at, fresh] = finder.folders.try_emplace(folder);
    if (fresh) {
        // Read to its end, the search frees itself.
        DOSFIND f;
        for (int found = dos_findfirst((folder + "*").c_str(), &f); found == 0; found = dos_findnext(&f))
            at->second.insert(lower(f.name));
    }
    return at->second.count(lower(name)) > 0;
}

}  // namespace

bool FinderAdd(DBFINDER& finder, const char* name) {
    DBFILE file;
    DbFault fault = dbformat::OpenDatabase(name, file);
    if (fault == DbFault::NOT_OPENED) {
        std::fprintf(stderr, "lexscore: %s: cannot be read\n", shown(name).c_str());
        return false;
    }
    if (fault != DbFault::NONE) {
        std::fprintf(stderr, "lexscore: %s: not a database (%s)\n", shown(name).c_str(), dbformat::FaultText(fault));
        return false;
    }
    finder.given.push_back({name, file.Header});
    dbformat::CloseDatabase(file);
    return true;
}

QUESTIONTEXTS FindQuestions(DBFINDER& finder, const DBSTATS& db, const std::string& score_file) {
    // The first given that matches is read; any other that matches counts
    // as used too.
    const DBFINDER::Given* first = nullptr;
    for (DBFINDER::Given& g : finder.given) {
        if (!mismatch(g.header, db).empty()) continue;
        g.used = true;
        if (!first) first = &g;
    }
    if (first) return load(first->name, db);
    // Reports name the file alone; anything with a folder in it is not a
    // name the quiz wrote. A database that is not there is no news.
    if (db.dbfile.empty() || db.dbfile.find_first_of("/\\:") != std::string::npos) return {};
    const std::string folder = folder_of(score_file);
    if (!listed(finder, folder, db.dbfile)) return {};
    return load(folder + cp437_to_utf8(db.dbfile, false), db);
}

void FinderUnused(const DBFINDER& finder, const std::vector<DBSTATS>& dbs) {
    for (const DBFINDER::Given& g : finder.given) {
        if (g.used) continue;
        // Reports name their database in code page 437.
        const std::string base = g.name.substr(folder_of(g.name).size());
        std::string file;
        char32_t bad;
        if (!utf8_to_cp437(base, &file, &bad)) file = base;
        auto same = std::find_if(dbs.begin(), dbs.end(), [&](const DBSTATS& db) {
            return ascii_casecmp(file.c_str(), db.dbfile.c_str()) == 0;
        });
        if (same != dbs.end())
            not_used(g.name, mismatch(g.header, *same));
        else
            std::fprintf(stderr,
                         "lexscore: %s: no database of the reports has its title, questions and points; not used\n",
                         shown(g.name).c_str());
    }
}
