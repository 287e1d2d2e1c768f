// lshtml: the report as one self-contained HTML page: no script, nothing
// loaded from elsewhere, every text escaped; it prints on A4.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "scores/lsprint.h"

// files: the score files read, named at the top of the page.
std::unique_ptr<Printer> HtmlPrinter(OUTPUT& out, const std::vector<std::string>& files);
// Text (UTF-8) with &, <, >, " and ' as character references.
std::string HtmlEscaped(const std::string& text);
