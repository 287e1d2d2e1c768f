// lexscore's output, gathered in a string and written once it is large: a
// class table has a line for each of its many reports.
#include "scores/lsoutput.h"

#include <cstdarg>
#include <cstdio>

#include "platform/dos.h"

namespace {

// Put and PutF gather text in the caller's OUTPUT, and write_out passes it on to the file or
// standard output once 65536 bytes are reached. OutClose sends the remainder, so it has to come
// last, and it reports any failure met on the way.
constexpr size_t kPiece = 1 << 16;

void write_out(OUTPUT& out) {
    if (out.text.empty()) return;
    const size_t n = out.text.size();
    const size_t written =
        out.file ? dos_fwrite(out.text.data(), 1, n, out.file) : std::fwrite(out.text.data(), 1, n, stdout);
    // The flag stays set and the text is dropped either way, so a failed piece is not tried again.
    if (written != n) out.failed = true;
    out.text.clear();
}

}  // namespace

bool OutOpen(OUTPUT& out, const char* name) {
    out.file = dos_fopen(name, "wb");
    return out.file != nullptr;
}

void Put(OUTPUT& out, std::string_view s) {
    out.text.append(s);
    if (out.text.size() >= kPiece) write_out(out);
}

void PutF(OUTPUT& out, const char* fmt, ...) {
    char line[256];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    if (size_t(n) < sizeof line) {
        Put(out, std::string_view(line, size_t(n)));
        return;
    }
    std::string long_line(size_t(n) + 1, '\0');
    // The first vsnprintf used up ap, so the second pass has to start it again.
    va_start(ap, fmt);
    std::vsnprintf(long_line.data(), long_line.size(), fmt, ap);
    va_end(ap);
    // Drops the byte that held vsnprintf's terminating null.
    long_line.pop_back();
    Put(out, long_line);
}

bool OutClose(OUTPUT& out) {
    write_out(out);
    if (out.file) {
        if (dos_fclose(out.file) != 0) out.failed = true;
        out.file = nullptr;
    } else if (std::fflush(stdout) != 0) {
        out.failed = true;
    }
    return !out.failed;
}
