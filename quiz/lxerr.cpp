// Critical errors: a failing device makes the DOS call fail quietly instead
// of raising the DOS prompt, and WnExtError explains the failure.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "quiz/lxerr.h"
#include "winlib/winlib.h"

namespace {

struct ERRTEXT {
    int16_t code;
    const char* text;
};

const ERRTEXT error_texts[] = {
    {1, "Invalid function number"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "Access denied"},
    {6, "Invalid handle"},
    {7, "Memory control blocks destroyed"},
    {8, "Insufficient memory"},
    {9, "Invalid memory block address"},
    {10, "Invalid environment"},
    {11, "Invalid format"},
    {12, "Invalid access code"},
    {13, "Invalid data"},
    {15, "Invalid disk drive"},
    {16, "Attempt to remove current directory"},
    {17, "Not the same device"},
    {18, "No more files"},
    {19, "Disk is write-protected"},
    {20, "Unknown unit"},
    {21, "Drive not ready"},
    {22, "Unknown command"},
    {23, "CRC error"},
    {24, "Bad request structure length"},
    {25, "Seek error"},
    {26, "Unknown media type"},
    {27, "Sector not found"},
    {28, "Printer out of paper"},
    {29, "Write fault"},
    {30, "Read fault"},
    {31, "General failure"},
    {32, "Sharing violation"},
    {33, "Lock violation"},
    {34, "Invalid disk change"},
    {80, "File already exists"},
    {82, "Cannot create directory"},
    {83, "Critical error"},
};

const ERRTEXT class_texts[] = {
    {1, "Out of needed resource"},
    {2, "Temporary problem - retry"},
    {3, "Access permission problem"},
    {4, "Internal DOS error"},
    {5, "Hardware error"},
    {6, "System software error"},
    {7, "Application error"},
    {8, "File not found"},
    {9, "Invalid file format or type"},
    {10, "File is locked"},
    {11, "Media problem"},
    {12, "Collision with existing item"},
};

// The text of code in table, or null.
template <size_t N>
const char* err_lookup(int code, const ERRTEXT (&table)[N]) {
    for (const ERRTEXT& row : table)
        if (row.code == code) return row.text;
    return nullptr;
}

}  // namespace

void err_setup() {
    dos_harderr(dk_error);
}

// The failing call itself returns as failed; the handler only notes which
// device it was. DOS passes no argument of ours: the quiz is the one
// attached at start-up.
void dk_error(unsigned deverror, unsigned /*errcode*/, void* /*devhdr*/) {
    Quiz* q = RunningQuiz();
    if (!q) return;
    q->xdeverror = uint16_t(deverror);
    q->critical = true;
}

void err_clear(Quiz& q) {
    q.critical = false;
}

// The drive line appears only when a critical error came during the failed
// operation, so that an ordinary failure does not name a drive.
void WnExtError(Quiz& q) {
    DOSERROR err;
    dos_exterr(&err);
    std::vector<const char*> lines;
    std::string drive = "Drive ";
    if (const char* text = err_lookup(err.exterror, error_texts)) lines.push_back(text);
    if (const char* text = err_lookup(err.errclass, class_texts)) lines.push_back(text);
    if (q.critical && !(q.xdeverror & 0x8000)) {
        drive += char('A' + (q.xdeverror & 0xFF));
        lines.push_back(drive.c_str());
    }
    lines.push_back(nullptr);
    q.critical = false;
    WnError(lines.data());
}
