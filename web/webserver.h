// The HTTP and WebSocket server (Boost.Beast), kept apart from the plain
// modules because it is slow to compile.
#pragma once
#include <string>

#include "web/weboptions.h"

struct WebPlaces {
    std::string Lexor;        // the quiz program, by its full path
    std::string PageFolder;   // the page's files
    std::string Path;         // PATH for the quizzes
};

// Serves until SIGTERM or SIGINT and every quiz has ended; the exit status.
int WebServe(const WebOptions& opts, const WebPlaces& places);
