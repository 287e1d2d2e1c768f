// DOS names on the host file system: the lookup of a name without regard to
// case, the code page of names (code page 437 for the programs, UTF-8 on the
// host), find-first and find-next, drives, the current directory and the
// operations on whole files (remove, rename).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/doshost.h"
#include "platform/pcdefs.h"

namespace {

constexpr unsigned kDriveC = 3;

std::string env_path;   // PATH in DOS form, kept for the caller's pointer

struct FindState {
    std::vector<DOSFIND> found;
    size_t next = 0;
};

// The host's spelling of one DOS name component: code page 437 as UTF-8.
// A component that already is UTF-8 (a name typed on a UTF-8 command line)
// stays as it is; so does plain ASCII.
std::string HostSpelling(const std::string& dos) {
    if (utf8_has_multibyte(dos.data(), dos.size())) return dos;
    return cp437_to_utf8(dos, false);
}

// The DOS spelling of one host name: UTF-8 as code page 437. A name that is
// not UTF-8, or holds a character code page 437 lacks, stays byte for byte.
std::string DosSpelling(const std::string& host) {
    std::string dos;
    return utf8_to_cp437(host, &dos, nullptr) ? dos : host;
}

// A host path in DOS spelling, component by component.
std::string DosPath(const std::string& host) {
    std::string out, part;
    for (char c : host) {
        if (c == '/') {
            out += DosSpelling(part) + '/';
            part.clear();
        } else {
            part += c;
        }
    }
    return out + DosSpelling(part);
}

// The components of a path between its separators ('/'), empty ones left out.
std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    std::istringstream in(path);
    for (std::string part; std::getline(in, part, '/');)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

// Whether a DOS name starts with a drive ("C:").
bool HasDrive(const std::string& name) {
    return name.size() >= 2 && name[1] == ':';
}

std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

bool Exists(const std::string& path, bool* is_dir) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    *is_dir = S_ISDIR(st.st_mode);
    return true;
}

// The entry of dir whose DOS spelling equals name without regard to ASCII
// case, and that is a directory when one is needed; the first in byte order
// when several are, so the choice does not depend on the directory's order.
bool FindCaseless(const std::string& dir, const std::string& name, bool need_dir, std::string* out) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    std::vector<std::string> hits;
    while (dirent* e = readdir(d)) {
        if (ascii_casecmp(DosSpelling(e->d_name).c_str(), name.c_str()) != 0) continue;
        bool is_dir = false;
        if (Exists(Join(dir, e->d_name), &is_dir) && (is_dir || !need_dir)) hits.push_back(e->d_name);
    }
    closedir(d);
    if (hits.empty()) return false;
    *out = *std::min_element(hits.begin(), hits.end());
    return true;
}

// The entry of dir that the DOS name component part stands for: the name
// byte for byte, then in the host's spelling, then without regard to case;
// when none exists, the host's spelling, for a file to be made.
std::string Lookup(const std::string& dir, const std::string& part, bool need_dir, bool* exists,
                   bool* is_dir) {
    *exists = Exists(Join(dir, part), is_dir) && (*is_dir || !need_dir);
    if (*exists) return part;
    std::string host = HostSpelling(part);
    if (host != part) {
        *exists = Exists(Join(dir, host), is_dir) && (*is_dir || !need_dir);
        if (*exists) return host;
    }
    std::string other;
    if (FindCaseless(dir, part, need_dir, &other)) {
        *exists = Exists(Join(dir, other), is_dir);
        return other;
    }
    return host;
}

// DOS wildcards over a whole name, without regard to ASCII case: '?' one
// character, '*' any run. "*.*" takes names without a dot too, as on DOS.
bool Match(const char* pat, const char* name) {
    if (std::strcmp(pat, "*.*") == 0) return true;
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pat == '*') {
            star = pat++;
            resume = name;
        } else if (*pat == '?' || (*pat && ascii_tolower(uint8_t(*pat)) == ascii_tolower(uint8_t(*name)))) {
            pat++;
            name++;
        } else if (star) {
            pat = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pat == '*') pat++;
    return *pat == 0;
}

// Whether the DOS spelling of a host entry, handed back to the lookup,
// names that very entry. A name holding a directory separator or a drive
// colon would not, nor one whose spelling another entry takes first.
bool NamesItself(const std::string& dir, const std::string& entry, const std::string& dos) {
    if (dos.find_first_of("\\:/") != std::string::npos) return false;
    if (dos == entry) return true;
    bool exists, is_dir;
    return Lookup(dir, dos, false, &exists, &is_dir) == entry;
}

bool CopyOut(const std::string& s, char* buf, int n) {
    if (!buf || int64_t(s.size()) >= n) {   // the NUL needs a byte too
        dos_fail(ERANGE);
        return false;
    }
    std::memcpy(buf, s.c_str(), s.size() + 1);
    return true;
}

// The host's current directory, whatever its length.
bool HostCwd(std::string* out) {
    char* here = getcwd(nullptr, 0);
    if (!here) {
        dos_fail_errno();
        return false;
    }
    *out = here;
    std::free(here);
    return true;
}

}  // namespace

bool dos_resolve(const char* name, std::string* host) {
    if (!name) {
        dos_fail(EINVAL);
        return false;
    }
    std::string s = name;
    if (HasDrive(s)) {
        if (ascii_toupper(uint8_t(s[0])) != 'C') {
            dos_fail(DOS_BAD_DRIVE);
            return false;
        }
        s.erase(0, 2);
    }
    std::replace(s.begin(), s.end(), '\\', '/');
    std::vector<std::string> parts = Components(s);
    std::string path = s.starts_with('/') ? "/" : "";
    for (size_t i = 0; i < parts.size(); i++) {
        bool last = i + 1 == parts.size();
        bool exists, is_dir = false;
        // Where a directory is needed, Lookup finds only one.
        std::string use = Lookup(path, parts[i], !last, &exists, &is_dir);
        if (!last && !exists) {
            dos_fail(DOS_PATH_NOT_FOUND);
            return false;
        }
        path = Join(path, use);
    }
    if (path.empty()) path = ".";
    *host = path;
    return true;
}

char* dos_hostpath(const char* name, char* buf, int n) {
    std::string host;
    if (!dos_resolve(name, &host)) return nullptr;
    return CopyOut(DosPath(host), buf, n) ? buf : nullptr;
}

char* dos_fullpath(const char* name, char* buf, int n) {
    std::string host, cwd;
    if (!dos_resolve(name, &host)) return nullptr;
    if (host[0] != '/') {
        if (!HostCwd(&cwd)) return nullptr;
        // "." components say nothing to a reader; "./a" is cwd/a.
        for (const std::string& part : Components(host))
            if (part != ".") cwd = Join(cwd, part);
        host = cwd;
    }
    return CopyOut(DosPath(host), buf, n) ? buf : nullptr;
}

namespace {

// The host path of an existing name with every link and ".." followed.
bool RealPath(const char* name, std::string* real) {
    std::string host;
    if (!dos_resolve(name, &host)) return false;
    char* r = realpath(host.c_str(), nullptr);
    if (!r) {
        dos_fail(errno == ENOENT ? DOS_PATH_NOT_FOUND : errno);
        return false;
    }
    *real = r;
    std::free(r);
    return true;
}

}  // namespace

bool dos_inside(const char* name, const char* folder) {
    std::string real, top;
    if (!RealPath(folder, &top) || !RealPath(name, &real)) return false;
    bool is_dir = false;
    if (!Exists(top, &is_dir) || !is_dir) {
        dos_fail(ENOTDIR);
        return false;
    }
    if (top.back() != '/') top += '/';
    if (real + '/' == top || real.compare(0, top.size(), top) == 0) return true;
    dos_fail(EACCES);
    return false;
}

int dos_fsyncdir(const char* name) {
    std::string host;
    if (!dos_resolve(name, &host)) return -1;
    size_t slash = host.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : host.substr(0, slash);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd == -1) {
        dos_fail_errno();
        return -1;
    }
    int rc = dos_retry([&] { return fsync(fd); });
    if (rc != 0) dos_fail_errno();
    close(fd);
    return rc;   // fsync's 0 or -1
}

int dos_remove(const char* name) {
    std::string host;
    if (!dos_resolve(name, &host)) return -1;
    bool is_dir = false;
    if (Exists(host, &is_dir) && is_dir) {
        dos_fail(EACCES);
        return -1;
    }
    if (unlink(host.c_str()) != 0) {
        dos_fail_errno();
        return -1;
    }
    return 0;
}

int dos_rename(const char* from, const char* to) {
    std::string a, b;
    if (!dos_resolve(from, &a) || !dos_resolve(to, &b)) return -1;
    if (rename(a.c_str(), b.c_str()) != 0) {
        dos_fail_errno();
        return -1;
    }
    return 0;
}

int dos_findfirst(const char* pattern, DOSFIND* f) {
    dos_findclose(f);
    std::string p = pattern ? pattern : "";
    size_t cut = p.find_last_of("/\\");
    if (cut == std::string::npos && HasDrive(p)) cut = 1;
    std::string dir = cut == std::string::npos ? "" : p.substr(0, cut + 1);
    std::string mask = cut == std::string::npos ? p : p.substr(cut + 1);
    std::string host;
    if (!dos_resolve(dir.empty() ? "." : dir.c_str(), &host)) return -1;
    DIR* d = opendir(host.c_str());
    if (!d) {
        dos_fail(errno == ENOENT ? DOS_PATH_NOT_FOUND : errno);
        return -1;
    }
    auto* state = new FindState;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::string dos = DosSpelling(e->d_name);
        if (!Match(mask.c_str(), dos.c_str()) || !NamesItself(host, e->d_name, dos)) continue;
        struct stat st;
        if (stat(Join(host, e->d_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        DOSFIND hit;
        hit.name = dos;
        hit.size = uint32_t(std::min<off_t>(st.st_size, UINT32_MAX));
        state->found.push_back(hit);
    }
    closedir(d);
    std::ranges::sort(state->found, {}, &DOSFIND::name);
    f->state = state;
    return dos_findnext(f);
}

int dos_findnext(DOSFIND* f) {
    auto* state = static_cast<FindState*>(f->state);
    if (!state || state->next >= state->found.size()) {
        dos_findclose(f);
        dos_fail(DOS_NO_MORE_FILES);
        return -1;
    }
    const DOSFIND& hit = state->found[state->next++];
    f->name = hit.name;
    f->size = hit.size;
    return 0;
}

void dos_findclose(DOSFIND* f) {
    delete static_cast<FindState*>(f->state);
    f->state = nullptr;
}

unsigned dos_getdrive() {
    return kDriveC;
}

int dos_setdrive(unsigned drive) {
    if (drive == kDriveC) return 0;
    dos_fail(DOS_BAD_DRIVE);
    return -1;
}

char* dos_getcwd(char* buf, int n) {
    std::string here;
    if (!HostCwd(&here)) return nullptr;
    std::string dos = "C:" + DosPath(here);
    std::replace(dos.begin(), dos.end(), '/', '\\');
    return CopyOut(dos, buf, n) ? buf : nullptr;
}

int dos_chdir(const char* path) {
    std::string host;
    if (!dos_resolve(path, &host)) return -1;
    if (chdir(host.c_str()) != 0) {
        dos_fail(errno == ENOENT ? DOS_PATH_NOT_FOUND : errno);
        return -1;
    }
    return 0;
}

const char* dos_getenv(const char* name) {
    const char* value = std::getenv(name);
    if (!value || std::strcmp(name, "PATH") != 0) return value;
    env_path = value;
    std::replace(env_path.begin(), env_path.end(), ':', ';');
    return env_path.c_str();
}
