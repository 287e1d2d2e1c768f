// The quiz list, read from each database's header, and the pages around it.
#include "web/webquizzes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "formats/dbformat.h"
#include "platform/cp437.h"
#include "web/webpath.h"

// Scans the quiz folder and turns what it finds into HTML. QuizList picks files by extension and
// name, has QuizTitle check each header against the file's size, and returns the survivors sorted;
// QuizFind searches that same list. Nothing is cached, so a database added or removed shows on the
// next call. The page functions escape names and titles with HtmlEscape and hand the result to
// page(), which inserts its arguments as they are.
const char* const FULL_TEXT = "The quiz server is full; try again in a minute";

namespace {

// At least one character must stand before the extension: "a.lxd" passes in either case, ".LXD"
// alone does not. QuizList relies on this when it cuts off the last four characters.
bool has_database_extension(const std::string& name) {
    if (name.size() < 5) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    return ext == ".LXD";
}

// Reads exactly n bytes, or fails.
bool read_all(int fd, uint8_t* buf, size_t n) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = read(fd, buf + got, n - got);
        // read may return less than asked, hence the loop; a return of 0 is the end of the file,
        // so a file too short for its header fails here.
        if (r <= 0) return false;
        got += size_t(r);
    }
    return true;
}

std::string page(const std::string& title, const std::string& body, const std::string& attrs = "") {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>" + title + "</title>\n"
           "<link rel=\"stylesheet\" href=\"/web/xterm.css\">\n"
           "<link rel=\"stylesheet\" href=\"/web/lexweb.css\">\n"
           "</head>\n<body" + attrs + ">\n" + body + "</body>\n</html>\n";
}

}  // namespace

bool QuizTitle(const std::string& path, std::string* title) {
    // O_NOFOLLOW makes the open fail on a link, and O_NONBLOCK keeps a FIFO with a database's name
    // from holding up the server before fstat can reject it.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    uint8_t head[2 + DBHEADER_BYTES];
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && read_all(fd, head, sizeof head);
    close(fd);
    if (!ok) return false;
    DBHEADER h;
    dbformat::DecodeHeader(head + 2, h);
    // The first two bytes, little-endian, give the size of header plus index without themselves;
    // that is why the header is decoded from head + 2 and the file must hold 2 + header_size
    // bytes.
    long header_size = le_get16(head);
    if (h.QuestionCount < 1 || h.QuestionCount > MAX_QUESTIONS) return false;
    if (header_size != DBHEADER_BYTES + INDEXENTRY_BYTES * long(h.QuestionCount)) return false;
    if (st.st_size < 2 + header_size) return false;
    *title = cp437_to_utf8(std::string_view(h.Title, std::strlen(h.Title)), true);
    return true;
}

std::vector<QuizEntry> QuizList(const std::string& folder) {
    std::vector<QuizEntry> list;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return list;
    while (dirent* d = readdir(dir)) {
        std::string file = d->d_name;
        if (!has_database_extension(file)) continue;
        QuizEntry q;
        q.Name = file.substr(0, file.size() - 4);
        if (PlainName(q.Name) && QuizTitle(folder + "/" + file, &q.Title)) list.push_back(q);
    }
    closedir(dir);
    // Equal titles fall back to the name, so the order does not depend on readdir. The comparison
    // is by bytes: "Zoo" comes before "apple".
    std::sort(list.begin(), list.end(), [](const QuizEntry& a, const QuizEntry& b) {
        return a.Title != b.Title ? a.Title < b.Title : a.Name < b.Name;
    });
    return list;
}

bool QuizFind(const std::string& folder, const std::string& name, QuizEntry* quiz) {
    for (const QuizEntry& q : QuizList(folder))
        if (q.Name == name) {
            *quiz = q;
            return true;
        }
    return false;
}

std::string HtmlEscape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default:
            // Without the cast, the bytes of a UTF-8 character from 0x80 up would be negative
            // where char is signed, and would be dropped as control bytes.
            if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out += c;
        }
    }
    return out;
}

std::string ListPage(const std::vector<QuizEntry>& quizzes) {
    std::string body = "<main class=\"list\">\n<h1>Quizzes</h1>\n";
    if (quizzes.empty()) body += "<p>No quiz is here yet.</p>\n";
    else body += "<ul>\n";
    for (const QuizEntry& q : quizzes) {
        std::string title = q.Title.empty() ? q.Name : q.Title;
        body += "<li><a href=\"/quiz/" + HtmlEscape(q.Name) + "\">" + HtmlEscape(title) + "</a></li>\n";
    }
    if (!quizzes.empty()) body += "</ul>\n";
    body += "</main>\n";
    return page("Quizzes", body);
}

std::string QuizPage(const QuizEntry& quiz) {
    std::string body =
        "<main class=\"quiz\">\n"
        "<div id=\"screen\"></div>\n"
        "<div id=\"keys\">"
        "<button type=\"button\" data-key=\"help\">Help (F1)</button>"
        "<button type=\"button\" data-key=\"menu\">Menu (/)</button>"
        "<button type=\"button\" data-key=\"esc\">Esc</button>"
        "<span id=\"state\" role=\"status\"></span></div>\n"
        "</main>\n"
        "<script src=\"/web/xterm.js\"></script>\n"
        "<script src=\"/web/lexweb.js\"></script>\n";
    std::string title = quiz.Title.empty() ? quiz.Name : quiz.Title;
    // The attribute text starts with a space because page() puts it straight after "<body".
    return page(HtmlEscape(title), body, " data-quiz=\"" + HtmlEscape(quiz.Name) + "\"");
}

std::string MessagePage(const std::string& heading, const std::string& text) {
    return page(HtmlEscape(heading),
                "<main class=\"list\">\n<h1>" + HtmlEscape(heading) + "</h1>\n<p>" + HtmlEscape(text) +
                    "</p>\n</main>\n");
}
