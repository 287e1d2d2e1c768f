// lexweb's command line: every option checked before the server starts, so a
// typing error in a unit file stops the service with a message, not later.
#include "web/weboptions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// A decimal number in [lo, hi], the whole text.
bool whole_number(const std::string& text, long lo, long hi, long* out) {
    // Twelve digits fit a 64-bit long with room to spare; the errno check below covers a long of
    // 32 bits.
    if (text.empty() || text.size() > 12) return false;
    // strtol would skip leading blanks and take a sign, so the digits are checked first; this is
    // also why it needs no end pointer.
    for (char c : text)
        if (c < '0' || c > '9') return false;
    // strtol sets errno on overflow but does not clear it on success, so an older error would make
    // a good number fail.
    errno = 0;
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (errno || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Takes 1 to 64 letters, digits, '-' and '_', which is narrower than what HTTP permits in a header
// name.
bool valid_header_name(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// An origin as a browser sends it: scheme://host[:port], no path.
bool valid_origin(const std::string& url) {
    size_t sep = url.find("://");
    if (sep == std::string::npos) return false;
    std::string scheme = url.substr(0, sep);
    // Compared as written, so a scheme in capitals is refused; browsers send it in small letters.
    if (scheme != "http" && scheme != "https") return false;
    std::string rest = url.substr(sep + 3);
    if (rest.empty()) return false;
    // Refuses what would make this more than a host and port: a path, a query, a fragment or a
    // user part. Where char is signed, bytes from 0x80 up are negative, so the test against the
    // blank refuses them too.
    for (char c : rest)
        if (c == '/' || c == '?' || c == '#' || c == '@' || c <= ' ' || c == 0x7f) return false;
    return true;
}

}  // namespace

// The defaults in this text repeat the initial values in WebOptions, 12h being 12 * 3600 there, so
// the two have to change together.
const char* UsageText() {
    return "Usage: lexweb [OPTION]... FOLDER\n"
           "Serves the quizzes (compiled databases) of FOLDER to browsers: each\n"
           "browser session runs one lexor, confined to FOLDER, on a terminal of\n"
           "80 x 25 shown in the page.\n"
           "\n"
           "  --listen ADDR:PORT      where to listen (default 127.0.0.1:8437)\n"
           "  --origin URL            the public address of the page, such as\n"
           "                          https://quiz.school.example; a WebSocket from\n"
           "                          another origin is refused (default: the address\n"
           "                          the request names in its Host header)\n"
           "  --max-sessions N        quizzes running at once (default 300)\n"
           "  --grace SECONDS         how long a quiz whose browser dropped waits for\n"
           "                          it to come back (default 120)\n"
           "  --max-length DURATION   the longest a session runs: 90s, 45m, 12h or\n"
           "                          seconds (default 12h)\n"
           "  --user-header NAME      take the student's name from this request header\n"
           "  --trusted-proxy ADDR    the reverse proxy whose headers are trusted\n"
           "  -h, --help              show this text and exit\n"
           "  --version               show the version and exit\n"
           "\n"
           "Exit status: 0 when stopped by SIGTERM or SIGINT once every quiz wrote\n"
           "its report; 1 on a bad command line or when the server cannot start.\n";
}

// Takes off a unit letter, reads the remaining digits and multiplies: 45m gives 45 * 60 = 2700.
// Zero is a valid duration here, and *seconds is written only on success.
bool ParseDuration(const std::string& text, int* seconds) {
    if (text.empty()) return false;
    long unit = 1;
    std::string digits = text;
    switch (text.back()) {
    case 's': digits.pop_back(); break;
    case 'm': unit = 60; digits.pop_back(); break;
    case 'h': unit = 3600; digits.pop_back(); break;
    default: break;
    }
    long v = 0;
    // Dividing the bound by the unit keeps the product within an int: for hours it is 2147483647 /
    // 3600 = 596523. A unit letter alone leaves no digits and fails here.
    if (!whole_number(digits, 0, INT_MAX / unit, &v)) return false;
    *seconds = int(v * unit);
    return true;
}

// Splits at the last colon, so [::1]:80 gives the host ::1 and port 80. Neither output is written
// until both parts have passed.
bool ParseListen(const std::string& text, std::string* host, uint16_t* port) {
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string h = text.substr(0, colon);
    if (h.front() == '[') {
        // Fewer than three characters would leave nothing between the brackets.
        if (h.size() < 3 || h.back() != ']') return false;
        h = h.substr(1, h.size() - 2);
    } else if (h.find(':') != std::string::npos) {
        // A colon still in the host means IPv6 without brackets, where address and port cannot be
        // told apart: ::1:80 is also an address as a whole.
        return false;
    }
    long p = 0;
    // Port 0 is accepted; to bind it means a free port picked by the system.
    if (!whole_number(text.substr(colon + 1), 0, 65535, &p)) return false;
    *host = h;
    *port = uint16_t(p);
    return true;
}

// Walks argv once and stores values into opts as it goes, then checks the options against each
// other. After BAD, opts may hold part of the command line, even the refused value, so it is meant
// for use only on RUN. An option given twice keeps its last value.
OptionsResult ParseOptions(int argc, char** argv, WebOptions& opts, std::string* error) {
    bool have_folder = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Help and version win over whatever follows them, but not over a mistake before them,
        // since the walk returns at the first of either.
        if (arg == "-h" || arg == "--help") return OptionsResult::HELP;
        if (arg == "--version") return OptionsResult::VERSION;
        // A bare -- is too short for this branch and is refused further down as an unknown option.
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            std::string name = arg, value;
            // Splits at the first '=', so the value may contain others. Nothing after the '='
            // gives an empty value, which the check of each option refuses.
            size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
            } else if (i + 1 < argc) {
                // Takes the next argument whatever it looks like: in --grace --origin the second
                // word becomes the value and fails as a number.
                value = argv[++i];
            } else {
                *error = "option " + name + " needs a value";
                return OptionsResult::BAD;
            }
            long n = 0;
            bool ok = true;
            if (name == "--listen") {
                ok = ParseListen(value, &opts.Host, &opts.Port);
            } else if (name == "--origin") {
                while (!value.empty() && value.back() == '/') value.pop_back();
                // Closing slashes are gone by now; valid_origin would refuse them as the start of
                // a path.
                ok = valid_origin(value);
                opts.Origin = value;
            } else if (name == "--max-sessions") {
                ok = whole_number(value, 1, 100000, &n);
                opts.MaxSessions = int(n);
            } else if (name == "--grace") {
                // A grace of 0 is allowed and gives a dropped browser no time to return; the upper
                // bound is one day.
                ok = whole_number(value, 0, 86400, &n);
                opts.Grace = int(n);
            } else if (name == "--max-length") {
                // ParseDuration lets 0 through, so a session length of nothing is refused here.
                ok = ParseDuration(value, &opts.MaxLength) && opts.MaxLength > 0;
            } else if (name == "--user-header") {
                ok = valid_header_name(value);
                opts.UserHeader = value;
            } else if (name == "--trusted-proxy") {
                ok = !value.empty();
                opts.TrustedProxy = value;
            } else {
                *error = "unknown option " + name;
                return OptionsResult::BAD;
            }
            if (!ok) {
                *error = "bad value for " + name + ": '" + value + "'";
                return OptionsResult::BAD;
            }
            continue;
        }
        // A single '-' is too short for this test and counts as the folder's name.
        if (arg.size() > 1 && arg[0] == '-') {
            *error = "unknown option " + arg;
            return OptionsResult::BAD;
        }
        if (have_folder) {
            *error = "only one FOLDER may be given";
            return OptionsResult::BAD;
        }
        opts.Folder = arg;
        have_folder = true;
    }
    if (!have_folder) {
        *error = "no FOLDER given";
        return OptionsResult::BAD;
    }
    // Checked after the loop, so the two may come in either order. The header needs a peer it may
    // be believed from, and the proxy needs a header to take the name from.
    if (opts.UserHeader.empty() != opts.TrustedProxy.empty()) {
        *error = "--user-header and --trusted-proxy go together";
        return OptionsResult::BAD;
    }
    return OptionsResult::RUN;
}
