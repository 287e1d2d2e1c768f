// The host file layer's parts, private to platform/: the record of the last
// failure (doserr.cpp), the lookup of DOS names on the host and the code
// page of names (dosname.cpp), used by the streams (dosfile.cpp).
#pragma once
#include <cerrno>
#include <climits>
#include <string>

// Failures that have no host errno of their own, below every errno so that
// they cannot meet one; doserr.cpp gives each its DOS error.
enum DosFailure : int {
    DOS_PATH_NOT_FOUND = INT_MIN,   // a directory of the path does not exist
    DOS_BAD_ACCESS,                 // a mode string fopen does not know
    DOS_BAD_DRIVE,
    DOS_NO_MORE_FILES,
};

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
