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

// Measured first, then printed: the formats are few and the lines short,
// but a title can make one as long as it likes.
void PutF(OUTPUT& out, const char* fmt, ...) {
    va_list ap, again;
    va_start(ap, fmt);
    va_copy(again, ap);
    std::string line(size_t(std::vsnprintf(nullptr, 0, fmt, ap)) + 1, '\0');   // and the NUL it ends with
    va_end(ap);
    std::vsnprintf(line.data(), line.size(), fmt, again);
    va_end(again);
    line.pop_back();
    Put(out, line);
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
