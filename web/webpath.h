// What a request's path may reach: the quiz list, a quiz of the folder, or a
// file of the installed page. Everything else is 404.
#pragma once
#include <string>
#include <string_view>

enum class Route { LIST, QUIZ, PAGE_FILE, NONE };

// The route of a request target; *name is the quiz's or the page file's
// name. A query string is ignored; an encoded byte, a dot segment, a second
// slash or a character outside [A-Za-z0-9._-] is NONE.
Route RouteOf(std::string_view target, std::string* name);

// A quiz's or page file's name: 1..64 of [A-Za-z0-9._-], not starting with
// a dot, no "..".
bool PlainName(std::string_view name);

// The page file name in the folder open as dirfd, for reading: a regular
// file, never through a link. -1 otherwise.
int OpenPageFile(int dirfd, const std::string& name);

// The Content-Type of a page file by its extension; "" for one not served.
const char* PageFileType(std::string_view name);
