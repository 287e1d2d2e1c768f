// Whom lexweb believes: the origin of a WebSocket and the login proxy's header.
#include <gtest/gtest.h>

#include "web/webtrust.h"

namespace {

// Checks how the claims of a request are weighed. NormalAddress brings addresses to one form,
// OriginAllowed holds an origin against the configured one or else the Host header,
// RequestIdentity makes a student, an anonymous visitor or a refusal of peer and header, and
// ClientAddress picks the address for the log. The last two depend on the proxy options, so a
// default WebOptions serves as the server without a proxy.
TEST(WebTrust, AddressesHaveOneWrittenForm) {
    EXPECT_EQ(NormalAddress("127.0.0.1"), "127.0.0.1");
    // An IPv4 peer on a dual-stack socket shows up in this mapped form, so it has to come out like
    // the plain IPv4 address.
    EXPECT_EQ(NormalAddress("::ffff:10.1.2.3"), "10.1.2.3");
    EXPECT_EQ(NormalAddress("[0:0::1]"), "::1");
    // A host name is not looked up and a shortened address not completed; both give an empty text.
    EXPECT_EQ(NormalAddress("localhost"), "");
    EXPECT_EQ(NormalAddress("10.1.2"), "");
}

TEST(WebTrust, OriginMustBeThePagesOwn) {
    const struct {
        const char* configured;
        const char* origin;
        const char* host;
        bool allowed;
    } cases[] = {
        {"", "http://127.0.0.1:8437", "127.0.0.1:8437", true},
        {"", "https://Quiz.Example.org", "quiz.example.org", true},
        {"", "http://evil.example", "127.0.0.1:8437", false},
        {"", "http://127.0.0.1:8437.evil.example", "127.0.0.1:8437", false},
        {"", "null", "127.0.0.1:8437", false},
        {"", "", "127.0.0.1:8437", false},
        {"", "http://127.0.0.1:8437", "", false},
        {"https://quiz.example.org", "https://quiz.example.org", "127.0.0.1:8437", true},
        {"https://quiz.example.org", "http://quiz.example.org", "quiz.example.org", false},
        {"https://quiz.example.org", "http://127.0.0.1:8437", "127.0.0.1:8437", false},
    };
    // With nothing configured, the origin's host and port must equal the Host header as a whole,
    // letter case aside, so a longer name that merely begins with it fails. With an origin
    // configured, the Host header no longer matters and the scheme counts too.
    for (const auto& c : cases)
        EXPECT_EQ(OriginAllowed(c.configured, c.origin, c.host), c.allowed) << c.origin << " on " << c.host;
}

TEST(WebTrust, UserHeaderIsBelievedFromTheProxyAlone) {
    WebOptions behind;
    // Both options are set together, as ParseOptions demands.
    behind.UserHeader = "X-Student";
    behind.TrustedProxy = "10.0.0.1";
    WebOptions open;
    // The blanks around Ann Lee must be trimmed; a control byte, nothing but blanks, and 65
    // characters must each be refused.
    const std::string ann = "  Ann Lee ", ctrl = "Ann\x1b[2J", empty = "   ", longname(65, 'a');
    const struct {
        const WebOptions* opts;
        const char* peer;
        const std::string* header;
        bool quiz_start;
        Identity want;
        const char* name;
    } cases[] = {
        {&open, "10.0.0.9", &ann, true, Identity::ANONYMOUS, ""},
        {&open, "10.0.0.9", nullptr, true, Identity::ANONYMOUS, ""},
        {&behind, "10.0.0.1", &ann, true, Identity::STUDENT, "Ann Lee"},
        {&behind, "10.0.0.1", &ann, false, Identity::STUDENT, "Ann Lee"},
        {&behind, "10.0.0.9", &ann, true, Identity::REFUSED, ""},
        {&behind, "10.0.0.9", &ann, false, Identity::REFUSED, ""},
        {&behind, "10.0.0.1", nullptr, true, Identity::REFUSED, ""},
        {&behind, "10.0.0.9", nullptr, false, Identity::ANONYMOUS, ""},
        {&behind, "10.0.0.1", &ctrl, true, Identity::REFUSED, ""},
        {&behind, "10.0.0.1", &empty, true, Identity::REFUSED, ""},
        {&behind, "10.0.0.1", &longname, true, Identity::REFUSED, ""},
    };
    // Behind a proxy, a header from another peer is refused even when no quiz starts, while a
    // missing one is refused when the proxy asks for a quiz. Without the options the header is
    // ignored, and the visitor stays anonymous.
    for (const auto& c : cases) {
        std::string name;
        EXPECT_EQ(RequestIdentity(*c.opts, c.peer, c.header, c.quiz_start, &name), c.want)
            << c.peer << " " << (c.header ? *c.header : "(none)");
        EXPECT_EQ(name, c.name);
    }
}

TEST(WebTrust, LogNamesTheForwardedAddressOfTheProxyOnly) {
    WebOptions o;
    o.UserHeader = "X-Student";
    o.TrustedProxy = "10.0.0.1";
    const std::string fwd = "203.0.113.9, 198.51.100.7", junk = "not-an-address";
    // The last address of the list is taken: a proxy appends the peer it saw, while earlier
    // entries may come from the client itself.
    EXPECT_EQ(ClientAddress(o, "10.0.0.1", &fwd), "198.51.100.7");
    EXPECT_EQ(ClientAddress(o, "10.0.0.9", &fwd), "10.0.0.9");
    // Text that is no address falls back to the peer.
    EXPECT_EQ(ClientAddress(o, "10.0.0.1", &junk), "10.0.0.1");
    EXPECT_EQ(ClientAddress(WebOptions{}, "10.0.0.1", &fwd), "10.0.0.1");
}

}  // namespace
