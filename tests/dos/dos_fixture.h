// What the tests of the host file layer share: a scratch folder that is the
// current directory, and short ways to read a stream and the last error.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/dos.h"
#include "tests/support/scratch.h"

class Dos : public ScratchTest {
protected:
    void Write(const std::string& name, const std::string& bytes) { scratch.Write(name, bytes); }
    std::string Read(const std::string& name) { return scratch.Read(name); }
    static std::string ReadAll(DOSFILE* fp) {
        std::string out;
        for (int c; (c = dos_getc(fp)) != DOS_EOF;) out += char(c);
        return out;
    }
    static DOSERROR Error() {
        DOSERROR e{};
        dos_exterr(&e);
        return e;
    }
};

// An extended error as the tests compare it: code, class, action, locus.
struct DosError {
    int code, errclass, action, locus;
    bool operator==(const DosError&) const = default;
};
inline DosError Got(const DOSERROR& e) {
    return {e.exterror, e.errclass, e.action, e.locus};
}
inline std::ostream& operator<<(std::ostream& os, const DosError& e) {
    return os << "{" << e.code << ", class " << e.errclass << ", action " << e.action << ", locus "
              << e.locus << "}";
}
