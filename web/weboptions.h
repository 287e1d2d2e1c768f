// lexweb's command line.
#pragma once
#include <cstdint>
#include <string>

struct WebOptions {
    std::string Host = "127.0.0.1";     // --listen ADDR:PORT
    uint16_t Port = 8437;
    std::string Origin;                 // --origin URL; empty: the request's own host
    int MaxSessions = 300;              // --max-sessions N
    int Grace = 120;                    // --grace SECONDS
    int MaxLength = 12 * 3600;          // --max-length DURATION, in seconds
    std::string UserHeader;             // --user-header NAME
    std::string TrustedProxy;           // --trusted-proxy ADDR
    std::string Folder;                 // the quiz folder
};

enum class OptionsResult { RUN, HELP, VERSION, BAD };

// Reads argv into opts; on BAD, *error says what was wrong.
OptionsResult ParseOptions(int argc, char** argv, WebOptions& opts, std::string* error);
// A whole number of seconds from "90", "90s", "30m" or "12h"; false when none.
bool ParseDuration(const std::string& text, int* seconds);
// ADDR:PORT, [IPv6]:PORT; false when malformed.
bool ParseListen(const std::string& text, std::string* host, uint16_t* port);
// The text of --help.
const char* UsageText();
