// The host file layer's parts, private to platform/: the record of the last
// failure (doserr.cpp), the lookup of DOS names on the host and the code
// page of names (dosname.cpp), used by the streams (dosfile.cpp).
#pragma once
#include <cerrno>
#include <string>

// Failures that have no host errno of their own, as negative numbers so they
// cannot meet one.
constexpr int DOS_PATH_NOT_FOUND = -3;   // a directory of the path does not exist
constexpr int DOS_BAD_ACCESS = -12;      // a mode string fopen does not know
constexpr int DOS_BAD_DRIVE = -15;
constexpr int DOS_NO_MORE_FILES = -18;

// Records a failure for dos_exterr, by host errno or one of the above. A
// failing device first goes to the critical-error handler.
void dos_fail(int host);
void dos_fail_errno();

// The host path a DOS name stands for: the drive dropped, '\' as '/', each
// directory found (exactly, else without regard to ASCII case), the last
// component the entry that matches, else the name in the host's spelling.
// False (and the failure recorded) when a directory of it does not exist.
bool dos_resolve(const char* name, std::string* host);

// A host call made again for as long as a signal cuts it short (-1 with
// EINTR); the result of the last try.
template <class Call>
auto dos_retry(const Call& call) {
    auto rc = call();
    while (rc == -1 && errno == EINTR) rc = call();
    return rc;
}
