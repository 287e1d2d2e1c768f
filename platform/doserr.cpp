// The DOS extended error of the last failing call, and the critical-error
// handler that hears of failing devices first.
#include <cerrno>
#include <optional>

#include "platform/dos.h"
#include "platform/doshost.h"

namespace {

// Host error -> DOS extended error: code, class, suggested action, locus,
// and for a failing device the device error code the critical-error handler
// hears of it with (0 write-protect, 2 not ready, 12 general).
struct DosOutcome {
    int code;
    uint8_t errclass, action, locus;
    std::optional<unsigned> critical;
};
struct ErrorRow {
    int host;
    DosOutcome dos;
};
const ErrorRow error_table[] = {
    {ENOENT, {2, 8, 3, 2}},
    {DOS_PATH_NOT_FOUND, {3, 8, 3, 2}},
    {ENOTDIR, {3, 8, 3, 2}},
    {ENAMETOOLONG, {3, 8, 3, 2}},
    {ELOOP, {3, 8, 3, 2}},
    {EMFILE, {4, 1, 4, 1}},
    {ENFILE, {4, 1, 4, 1}},
    {EACCES, {5, 3, 3, 2}},
    {EPERM, {5, 3, 3, 2}},
    {EISDIR, {5, 3, 3, 2}},
    {ETXTBSY, {5, 3, 3, 2}},
    {EBADF, {6, 7, 4, 1}},
    {ENOMEM, {8, 1, 4, 5}},
    {DOS_BAD_ACCESS, {12, 7, 4, 1}},
    {DOS_BAD_DRIVE, {15, 8, 3, 2}},
    {ENODEV, {15, 8, 3, 2}},
    {ENXIO, {15, 8, 3, 2}},
    {EXDEV, {17, 7, 3, 2}},
    {DOS_NO_MORE_FILES, {18, 8, 3, 2}},
    {EROFS, {19, 11, 7, 2, 0}},
    {ENOMEDIUM, {21, 5, 7, 2, 2}},
    {ESPIPE, {25, 5, 4, 2}},
    {ENOSPC, {29, 1, 4, 2}},   // disk full: "Write fault", out of a resource
    {EDQUOT, {29, 1, 4, 2}},
    {EIO, {31, 5, 4, 2, 12}},
    {EAGAIN, {33, 10, 2, 2}},
    {EEXIST, {80, 12, 3, 2}},
    {ENOTEMPTY, {80, 12, 3, 2}},
};
const DosOutcome unknown_error = {31, 5, 4, 1};

constexpr unsigned kHostDrive = 2;   // the host's drive C: as a device word's drive (0 = A)

DOSERROR last_error = {0, 0, 0, 0};
DOS_HARDERR harderr = nullptr;

}  // namespace

void dos_fail(int host) {
    const DosOutcome* dos = &unknown_error;
    for (const ErrorRow& r : error_table)
        if (r.host == host) {
            dos = &r.dos;
            break;
        }
    last_error = {dos->code, dos->errclass, dos->action, dos->locus};
    if (dos->critical && harderr) harderr(kHostDrive, *dos->critical, nullptr);
}

void dos_fail_errno() {
    dos_fail(errno);
}

int dos_exterr(DOSERROR* err) {
    if (err) *err = last_error;
    return last_error.exterror;
}

void dos_harderr(DOS_HARDERR handler) {
    harderr = handler;
}
