// The static path check. Names are matched as bytes against a short set of
// characters, so no decoding, normalising or folder walk is ever needed.
#include "web/webpath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Maps a request target to a route and opens page files by name alone. RouteOf cuts off the query,
// matches a prefix and passes the remainder to PlainName, whose character set also shuts out
// slashes and percent signs; a page file must have a type in PageFileType as well. OpenPageFile
// repeats the name check and then examines the opened file, so it does not depend on RouteOf
// having run first.
bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

bool PlainName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name[0] == '.') return false;
    if (name.find("..") != std::string_view::npos) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

Route RouteOf(std::string_view target, std::string* name) {
    size_t q = target.find('?');
    // Without a '?' q is npos, and substr then takes the whole target.
    std::string_view path = target.substr(0, q);
    if (path == "/") return Route::LIST;
    for (auto [prefix, route] : {std::pair<std::string_view, Route>{"/quiz/", Route::QUIZ},
                                 std::pair<std::string_view, Route>{"/web/", Route::PAGE_FILE}}) {
        if (path.substr(0, prefix.size()) != prefix) continue;
        std::string_view rest = path.substr(prefix.size());
        if (!PlainName(rest)) return Route::NONE;
        if (route == Route::PAGE_FILE && !*PageFileType(rest)) return Route::NONE;
        *name = std::string(rest);
        return route;
    }
    return Route::NONE;
}

int OpenPageFile(int dirfd, const std::string& name) {
    if (!PlainName(name)) return -1;
    // O_NOFOLLOW covers only the last part of a path, which is enough for a name without slashes.
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer.
    int fd = openat(dirfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st;
    // Asked of the descriptor, not the name, so the file checked is the file returned even if the
    // name is replaced meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

const char* PageFileType(std::string_view name) {
    if (ends_with(name, ".js")) return "text/javascript; charset=utf-8";
    if (ends_with(name, ".css")) return "text/css; charset=utf-8";
    if (ends_with(name, ".ttf")) return "font/ttf";
    if (ends_with(name, ".woff2")) return "font/woff2";
    if (ends_with(name, ".html")) return "text/html; charset=utf-8";
    if (ends_with(name, ".png")) return "image/png";
    return "";
}
