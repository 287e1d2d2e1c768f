// The quizzes of the folder and the HTML pages lexweb writes itself.
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct QuizEntry {
    std::string Name;    // the database's name without .LXD, as the folder spells it
    std::string Title;   // the title of its header, in UTF-8
};

// The title of a database file, in UTF-8; false when the file is no
// database, is damaged (its header and index do not fit it) or is a link.
bool QuizTitle(const std::string& path, std::string* title);
// Every usable database of the folder, by title.
std::vector<QuizEntry> QuizList(const std::string& folder);
// The entry of one quiz by its exact name; false when the folder has none.
bool QuizFind(const std::string& folder, const std::string& name, QuizEntry* quiz);

// Text for HTML: & < > " ' as references, control bytes dropped.
std::string HtmlEscape(std::string_view text);

std::string ListPage(const std::vector<QuizEntry>& quizzes);
std::string QuizPage(const QuizEntry& quiz);
// A short page of its own for a status: its heading and one sentence.
std::string MessagePage(const std::string& heading, const std::string& text);

// The server's word when it holds --max-sessions quizzes.
extern const char* const FULL_TEXT;
