// Reading a score file: its bytes in large pieces through the platform's
// streams, each piece handed to the report reader.
#include "scores/lsscan.h"

#include <vector>

#include "platform/dos.h"

bool ScanFile(const char* name, scoreformat::Reader::Sink& sink) {
    // Binary mode: the reader itself drops the CR of CR LF and stops at a
    // Ctrl-Z, so the bytes pass unchanged and fast.
    DOSFILE* fp = dos_fopen(name, "rb");
    if (!fp) return false;
    scoreformat::Reader reader(sink);
    std::vector<char> piece(1 << 16);
    size_t n;
    while ((n = dos_fread(piece.data(), 1, piece.size(), fp)) > 0) reader.Feed(piece.data(), n);
    bool ok = dos_ferror(fp) == 0;
    reader.Finish();
    dos_fclose(fp);
    return ok;
}
