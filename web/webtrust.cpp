// The origin check and the trust of the user header.
#include "web/webtrust.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace {

// Ignores letter case. The casts matter because std::tolower is undefined for negative char
// values.
bool same_text(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A student's name as a header carries it: printable, at most 64 bytes, no
// blanks at either end; UTF-8 passes through for lexor to judge.
bool usable_name(const std::string& value, std::string* name) {
    // A value of blanks alone names nobody; on any failure *name keeps its old content.
    size_t b = value.find_first_not_of(" \t");
    if (b == std::string::npos) return false;
    size_t e = value.find_last_not_of(" \t");
    std::string v = value.substr(b, e - b + 1);
    if (v.size() > 64) return false;
    for (unsigned char c : v)
        if (c < 0x20 || c == 0x7f) return false;
    *name = v;
    return true;
}

}  // namespace

// Parsing and printing again gives every spelling of an address the same text, so callers can
// compare with ==. Brackets come off first: "[::1]" becomes "::1".
std::string NormalAddress(std::string_view text) {
    std::string t(text);
    if (t.size() > 2 && t.front() == '[' && t.back() == ']') t = t.substr(1, t.size() - 2);
    unsigned char buf[16];
    char out[INET6_ADDRSTRLEN];
    if (inet_pton(AF_INET, t.c_str(), buf) == 1) return inet_ntop(AF_INET, buf, out, sizeof out);
    if (inet_pton(AF_INET6, t.c_str(), buf) != 1) return "";
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    // An IPv4 address mapped into IPv6 is reduced to its last four bytes, so it equals the plain
    // IPv4 form.
    if (std::equal(mapped, mapped + 12, buf)) return inet_ntop(AF_INET, buf + 12, out, sizeof out);
    return inet_ntop(AF_INET6, buf, out, sizeof out);
}

bool OriginAllowed(const std::string& configured, std::string_view origin, std::string_view host) {
    if (origin.empty()) return false;
    // With a configured origin, the Host header plays no part.
    if (!configured.empty()) return same_text(origin, configured);
    if (host.empty()) return false;
    for (std::string_view scheme : {"http://", "https://"}) {
        if (origin.size() == scheme.size() + host.size() && same_text(origin.substr(0, scheme.size()), scheme) &&
            same_text(origin.substr(scheme.size()), host))
            return true;
    }
    return false;
}

Identity RequestIdentity(const WebOptions& opts, const std::string& peer, const std::string* header,
                         bool quiz_start, std::string* name) {
    // With no user header configured, one that is sent anyway is ignored, not refused.
    if (opts.UserHeader.empty()) return Identity::ANONYMOUS;
    // NormalAddress gives "" for an unset or unreadable proxy address; the test for an empty peer
    // keeps two empty strings from matching.
    bool from_proxy = !peer.empty() && peer == NormalAddress(opts.TrustedProxy);
    if (!header) return quiz_start ? Identity::REFUSED : Identity::ANONYMOUS;
    if (!from_proxy) return Identity::REFUSED;
    // *name is written only when the result is STUDENT.
    if (!usable_name(*header, name)) return Identity::REFUSED;
    return Identity::STUDENT;
}

std::string ClientAddress(const WebOptions& opts, const std::string& peer, const std::string* forwarded) {
    // Any client can send this header, so it counts only when the peer is the proxy.
    if (!forwarded || opts.TrustedProxy.empty() || peer != NormalAddress(opts.TrustedProxy)) return peer;
    // Entries before the last comma may come from the client itself: "a, b" yields "b".
    size_t comma = forwarded->rfind(',');
    std::string last = comma == std::string::npos ? *forwarded : forwarded->substr(comma + 1);
    size_t b = last.find_first_not_of(' ');
    std::string addr = NormalAddress(b == std::string::npos ? "" : last.substr(b));
    // An entry that does not parse as an address falls back to the peer, so raw header text is
    // never returned.
    return addr.empty() ? peer : addr;
}
