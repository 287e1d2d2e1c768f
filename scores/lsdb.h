// lsdb: the database the reports were taken from, when it can be found: the
// text and first accepted answer of each question, for the item analysis.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

// A question as the item analysis names it, code page 437: its lines joined
// by single blanks (leading and trailing blanks dropped, empty lines left
// out) and its first accepted answer.
struct QUESTIONTEXT {
    std::string text, answer;
};
// One per question of the database; empty when no database was found.
using QUESTIONTEXTS = std::vector<QUESTIONTEXT>;

#include "formats/dbformat.h"
#include "scores/lsstats.h"

// The databases given with --db, and which of them a database of the
// reports has used; the files of each score file's folder, listed once.
struct DBFINDER {
    struct Given {
        std::string name;   // as given
        DBHEADER header{};
        bool used = false;
    };
    std::vector<Given> given;
    std::map<std::string, std::set<std::string>> folders;   // folder -> its names, in small letters
};

// Reads the header of a database given with --db; false (and a message on
// standard error) when it cannot be read or is no database.
bool FinderAdd(DBFINDER& finder, const char* name);
// The questions of the reports' database db: from a database given with
// --db that matches it, else from the one its reports name, in the folder of
// the score file that holds its first report. Used only when its title,
// question count and possible points are the reports'; a warning on
// standard error says why one found is not used. Empty when none is.
QUESTIONTEXTS FindQuestions(DBFINDER& finder, const DBSTATS& db, const std::string& score_file);
// A warning for each database given with --db that no database of the
// reports used, saying why when one of them has its file name.
void FinderUnused(const DBFINDER& finder, const std::vector<DBSTATS>& dbs);
