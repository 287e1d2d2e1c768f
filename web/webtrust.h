// Which requests lexweb believes: the origin of a WebSocket and the header
// that names the student behind the school's login proxy.
#pragma once
#include <string>
#include <string_view>

#include "web/weboptions.h"

// An address in its one written form ("::ffff:10.0.0.1" is "10.0.0.1"),
// or "" when the text is no IPv4 or IPv6 address.
std::string NormalAddress(std::string_view text);

// Whether a WebSocket upgrade with this Origin header may start or resume a
// quiz: equal to --origin when given, else to the http or https address of
// the request's own Host header. A missing origin never passes.
bool OriginAllowed(const std::string& configured, std::string_view origin, std::string_view host);

enum class Identity {
    ANONYMOUS,   // no name given: the quiz asks for it
    STUDENT,     // the trusted proxy named the student
    REFUSED,     // the header came from elsewhere, or is unusable
};

// The identity of a request from peer (a normal address), whose user header
// is *header (null when absent). A quiz start behind a login proxy needs the
// name: with --user-header set, no header at all is refused there too.
Identity RequestIdentity(const WebOptions& opts, const std::string& peer, const std::string* header,
                         bool quiz_start, std::string* name);

// The address a log line names: the one the trusted proxy forwarded (the
// last of X-Forwarded-For), else the peer's own.
std::string ClientAddress(const WebOptions& opts, const std::string& peer, const std::string* forwarded);
