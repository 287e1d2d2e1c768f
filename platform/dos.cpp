// DOS file services on the host file system. Streams are our own buffer over
// POSIX descriptors; names go through Resolve, which maps a DOS name to the
// host file it means; every failure lands in last_error through one table.
#include "platform/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kBufSize = 16384;
constexpr int kCtrlZ = 0x1A;
constexpr unsigned kDriveC = 3;

// Errors that have no host errno of their own.
constexpr int kPathNotFound = -3;    // a directory of the path does not exist
constexpr int kBadDrive = -15;
constexpr int kNoMoreFiles = -18;
constexpr int kBadAccess = -12;      // a mode string fopen does not know

// Host error -> DOS extended error: code, class, suggested action, locus.
// critical: the device failed, so the critical-error handler hears of it
// with that device error code (0 write-protect, 2 not ready, 12 general).
struct ErrorRow {
    int host;
    int code;
    uint8_t errclass, action, locus;
    int critical;
};
const ErrorRow error_table[] = {
    {ENOENT, 2, 8, 3, 2, -1},
    {kPathNotFound, 3, 8, 3, 2, -1},
    {ENOTDIR, 3, 8, 3, 2, -1},
    {ENAMETOOLONG, 3, 8, 3, 2, -1},
    {ELOOP, 3, 8, 3, 2, -1},
    {EMFILE, 4, 1, 4, 1, -1},
    {ENFILE, 4, 1, 4, 1, -1},
    {EACCES, 5, 3, 3, 2, -1},
    {EPERM, 5, 3, 3, 2, -1},
    {EISDIR, 5, 3, 3, 2, -1},
    {ETXTBSY, 5, 3, 3, 2, -1},
    {EBADF, 6, 7, 4, 1, -1},
    {ENOMEM, 8, 1, 4, 5, -1},
    {kBadAccess, 12, 7, 4, 1, -1},
    {kBadDrive, 15, 8, 3, 2, -1},
    {ENODEV, 15, 8, 3, 2, -1},
    {ENXIO, 15, 8, 3, 2, -1},
    {EXDEV, 17, 7, 3, 2, -1},
    {kNoMoreFiles, 18, 8, 3, 2, -1},
    {EROFS, 19, 11, 7, 2, 0},
    {ENOMEDIUM, 21, 5, 7, 2, 2},
    {ESPIPE, 25, 5, 4, 2, -1},
    {ENOSPC, 29, 1, 4, 2, -1},   // disk full: "Write fault", out of a resource
    {EDQUOT, 29, 1, 4, 2, -1},
    {EIO, 31, 5, 4, 2, 12},
    {EAGAIN, 33, 10, 2, 2, -1},
    {EEXIST, 80, 12, 3, 2, -1},
    {ENOTEMPTY, 80, 12, 3, 2, -1},
};
const ErrorRow unknown_error = {0, 31, 5, 4, 1, -1};

DOSERROR last_error = {0, 0, 0, 0};
DOS_HARDERR harderr = nullptr;
std::string env_path;   // PATH in DOS form, kept for the caller's pointer

struct FindState {
    std::vector<DOSFIND> found;
    size_t next = 0;
};

// Records a failure. A device failure first goes to the critical-error
// handler, which may ask dos_exterr what happened.
void Fail(int host) {
    const ErrorRow* row = &unknown_error;
    for (const ErrorRow& r : error_table)
        if (r.host == host) {
            row = &r;
            break;
        }
    last_error = {row->code, row->errclass, row->action, row->locus};
    if (row->critical >= 0 && harderr) harderr(kDriveC - 1, unsigned(row->critical), nullptr);
}

void FailErrno() {
    Fail(errno);
}

std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

bool Exists(const std::string& path, bool* is_dir) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    if (is_dir) *is_dir = S_ISDIR(st.st_mode);
    return true;
}

// The entry of dir whose name equals name without regard to case; the first
// in byte order when several do, so the choice does not depend on the
// directory's order.
bool FindCaseless(const std::string& dir, const std::string& name, std::string* out) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool found = false;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) != 0) continue;
        if (!found || std::strcmp(e->d_name, out->c_str()) < 0) *out = e->d_name;
        found = true;
    }
    closedir(d);
    return found;
}

// The host path a DOS name stands for. Each directory of the path must exist
// (found exactly, else without regard to case); the last component is the
// existing entry that matches, else the name as given.
bool Resolve(const char* name, std::string* host) {
    if (!name) {
        Fail(EINVAL);
        return false;
    }
    std::string s = name;
    if (s.size() >= 2 && s[1] == ':') {
        if (s[0] != 'C' && s[0] != 'c') {
            Fail(kBadDrive);
            return false;
        }
        s.erase(0, 2);
    }
    std::replace(s.begin(), s.end(), '\\', '/');
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= s.size()) {
        size_t slash = s.find('/', at);
        if (slash == std::string::npos) slash = s.size();
        if (slash > at) parts.push_back(s.substr(at, slash - at));
        at = slash + 1;
    }
    std::string path = (!s.empty() && s[0] == '/') ? "/" : "";
    for (size_t i = 0; i < parts.size(); i++) {
        const std::string& part = parts[i];
        bool last = i + 1 == parts.size();
        std::string use = part;
        bool is_dir = false;
        bool exists = Exists(Join(path, part), &is_dir);
        if (part != "." && part != ".." && !(exists && (last || is_dir))) {
            std::string other;
            if (FindCaseless(path, part, &other) && Exists(Join(path, other), &is_dir) &&
                (last || is_dir)) {
                use = other;
                exists = true;
            }
        }
        if (!last && !(exists && is_dir)) {
            Fail(exists ? ENOTDIR : kPathNotFound);
            return false;
        }
        path = Join(path, use);
    }
    if (path.empty()) path = ".";
    *host = path;
    return true;
}

}  // namespace

struct DOSFILE {
    int fd = -1;
    bool text = false;
    bool append = false;
    bool eof = false;      // end of file or a Ctrl-Z seen; cleared by a seek
    bool error = false;
    int state = 0;         // 0 idle, 1 reading, 2 writing
    int64_t base = 0;      // file offset of buf[0]
    size_t pos = 0;        // the logical position within buf
    size_t len = 0;        // reading: bytes in buf; writing: bytes to write out
    uint8_t buf[kBufSize];
};

namespace {

// Writes out what waits in the buffer; false (and the error set) on failure.
// A seek inside the waiting bytes only moved pos, so the file offset follows
// it afterwards.
bool Flush(DOSFILE* f) {
    if (f->state != 2) return true;
    size_t done = 0;
    bool ok = true;
    while (done < f->len) {
        ssize_t n = write(f->fd, f->buf + done, f->len - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            FailErrno();
            f->error = true;
            ok = false;
            break;
        }
        done += size_t(n);
    }
    if (f->append) {
        f->base = int64_t(lseek(f->fd, 0, SEEK_CUR));
    } else {
        if (ok && f->pos != f->len) lseek(f->fd, f->base + int64_t(f->pos), SEEK_SET);
        f->base += int64_t(ok ? f->pos : done);
    }
    f->pos = f->len = 0;
    f->state = 0;
    return ok;
}

// Makes the stream ready to take bytes at its logical position.
bool StartWrite(DOSFILE* f) {
    if (f->state == 2) return true;
    if (f->append) {
        f->base = int64_t(lseek(f->fd, 0, SEEK_END));
    } else if (f->state == 1) {
        f->base += int64_t(f->pos);
        if (lseek(f->fd, f->base, SEEK_SET) < 0) {
            FailErrno();
            f->error = true;
            return false;
        }
    }
    f->pos = f->len = 0;
    f->state = 2;
    return true;
}

// Refills the read buffer; false at the end of the file or on an error.
bool Fill(DOSFILE* f) {
    if (f->state == 2 && !Flush(f)) return false;
    if (f->eof) return false;
    f->base += int64_t(f->len);
    f->pos = f->len = 0;
    f->state = 1;
    ssize_t n;
    do n = read(f->fd, f->buf, kBufSize);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        FailErrno();
        f->error = true;
        return false;
    }
    if (n == 0) {
        f->eof = true;
        return false;
    }
    f->len = size_t(n);
    return true;
}

int RawGet(DOSFILE* f) {
    if (f->state == 1 && f->pos < f->len) return f->buf[f->pos++];
    return Fill(f) ? f->buf[f->pos++] : DOS_EOF;
}

// Copies n bytes into the write buffer; false when a flush failed.
bool RawPut(DOSFILE* f, const uint8_t* bytes, size_t n) {
    if (!StartWrite(f)) return false;
    while (n > 0) {
        if (f->pos == kBufSize && !(Flush(f) && StartWrite(f))) return false;
        size_t take = std::min(n, kBufSize - f->pos);
        std::memcpy(f->buf + f->pos, bytes, take);
        f->pos += take;
        if (f->pos > f->len) f->len = f->pos;
        bytes += take;
        n -= take;
    }
    return true;
}

bool ParseMode(const char* mode, int* flags, bool* text, bool* append) {
    if (!mode) return false;
    int base;
    switch (mode[0]) {
        case 'r': base = O_RDONLY; break;
        case 'w': base = O_WRONLY | O_CREAT | O_TRUNC; break;
        case 'a': base = O_WRONLY | O_CREAT | O_APPEND; break;
        default: return false;
    }
    *text = true;
    for (const char* p = mode + 1; *p; p++) {
        if (*p == '+')
            base = (base & ~(O_RDONLY | O_WRONLY)) | O_RDWR;
        else if (*p == 'b')
            *text = false;
        else if (*p == 'x' && mode[0] == 'w')
            base |= O_EXCL | O_NOFOLLOW;
        else if (*p != 't')
            return false;
    }
    *append = (base & O_APPEND) != 0;
    *flags = base | O_CLOEXEC;
    return true;
}

}  // namespace

DOSFILE* dos_fopen(const char* name, const char* mode) {
    int flags;
    bool text, append;
    if (!ParseMode(mode, &flags, &text, &append)) {
        Fail(kBadAccess);
        return nullptr;
    }
    std::string host;
    if (!Resolve(name, &host)) return nullptr;
    int fd;
    do fd = open(host.c_str(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        FailErrno();
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        Fail(EACCES);   // a directory is not a file DOS would open
        return nullptr;
    }
    auto* f = new DOSFILE;
    f->fd = fd;
    f->text = text;
    f->append = append;
    if (append) f->base = lseek(fd, 0, SEEK_END);
    return f;
}

int dos_fclose(DOSFILE* fp) {
    if (!fp) return DOS_EOF;
    bool ok = Flush(fp);
    if (close(fp->fd) != 0 && errno != EINTR) {
        FailErrno();
        ok = false;
    }
    delete fp;
    return ok ? 0 : DOS_EOF;
}

int dos_getc(DOSFILE* fp) {
    int c = RawGet(fp);
    if (!fp->text || c == DOS_EOF) return c;
    if (c == kCtrlZ) {
        fp->pos--;           // stays in front of the stream: the file ends here
        fp->eof = true;
        fp->len = fp->pos;
        return DOS_EOF;
    }
    if (c == '\r') {
        if ((fp->pos < fp->len || Fill(fp)) && fp->buf[fp->pos] == '\n') {
            fp->pos++;
            return '\n';
        }
    }
    return c;
}

namespace {

// Bytes before the first c among the n at b, or n.
size_t Span(const uint8_t* b, size_t n, int c) {
    const void* at = std::memchr(b, c, n);
    return at ? size_t(static_cast<const uint8_t*>(at) - b) : n;
}

}  // namespace

// Runs of bytes that need no text-mode care are copied straight from the
// buffer; a CR, a Ctrl-Z and the buffer's end go through dos_getc.
char* dos_fgets(char* buf, int n, DOSFILE* fp) {
    if (n <= 0) return nullptr;
    size_t i = 0, room = size_t(n - 1);
    while (i < room) {
        if (fp->state == 1 && fp->pos < fp->len) {
            const uint8_t* b = fp->buf + fp->pos;
            size_t avail = std::min(fp->len - fp->pos, room - i);
            size_t k = Span(b, avail, '\n');
            if (fp->text) k = Span(b, Span(b, k, '\r'), kCtrlZ);
            std::memcpy(buf + i, b, k);
            i += k;
            fp->pos += k;
            if (k < avail && b[k] == '\n') {
                buf[i++] = '\n';
                fp->pos++;
                break;
            }
            if (k == avail) continue;
        }
        int c = dos_getc(fp);
        if (c == DOS_EOF) break;
        buf[i++] = char(c);
        if (c == '\n') break;
    }
    buf[i] = 0;
    return i > 0 ? buf : nullptr;
}

size_t dos_fread(void* buf, size_t size, size_t n, DOSFILE* fp) {
    if (size == 0 || n == 0) return 0;
    size_t want = size * n;
    auto* out = static_cast<uint8_t*>(buf);
    size_t got = 0;
    if (fp->text) {
        int c;
        while (got < want && (c = dos_getc(fp)) != DOS_EOF) out[got++] = uint8_t(c);
    } else {
        while (got < want) {
            if (!(fp->state == 1 && fp->pos < fp->len) && !Fill(fp)) break;
            size_t take = std::min(want - got, fp->len - fp->pos);
            std::memcpy(out + got, fp->buf + fp->pos, take);
            fp->pos += take;
            got += take;
        }
    }
    return got / size;
}

size_t dos_fwrite(const void* buf, size_t size, size_t n, DOSFILE* fp) {
    if (size == 0 || n == 0) return 0;
    const auto* in = static_cast<const uint8_t*>(buf);
    size_t want = size * n;
    if (!fp->text) return RawPut(fp, in, want) ? n : 0;
    static const uint8_t crlf[2] = {'\r', '\n'};
    size_t done = 0;
    while (done < want) {
        const void* lf = std::memchr(in + done, '\n', want - done);
        size_t run = lf ? size_t(static_cast<const uint8_t*>(lf) - (in + done)) : want - done;
        if (!RawPut(fp, in + done, run)) break;
        done += run;
        if (!lf) break;
        if (!RawPut(fp, crlf, 2)) break;
        done++;
    }
    return done / size;
}

int dos_putc(int c, DOSFILE* fp) {
    uint8_t b = uint8_t(c);
    return dos_fwrite(&b, 1, 1, fp) == 1 ? b : DOS_EOF;
}

int dos_fputs(const char* s, DOSFILE* fp) {
    size_t n = std::strlen(s);
    return dos_fwrite(s, 1, n, fp) == n ? 0 : DOS_EOF;
}

int dos_fprintf(DOSFILE* fp, const char* fmt, ...) {
    char small[512];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n < 0) return -1;
    if (size_t(n) < sizeof small) return dos_fwrite(small, 1, size_t(n), fp) == size_t(n) ? n : -1;
    std::vector<char> big(size_t(n) + 1);
    va_start(ap, fmt);
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    va_end(ap);
    return dos_fwrite(big.data(), 1, size_t(n), fp) == size_t(n) ? n : -1;
}

int dos_fseek(DOSFILE* fp, int32_t offset, int whence) {
    int64_t here = fp->base + int64_t(fp->pos);
    // Back or forth within bytes not yet written out: only the cursor moves.
    if (fp->state == 2 && !fp->append && whence != SEEK_END) {
        int64_t target = whence == SEEK_CUR ? here + offset : offset;
        if ((whence == SEEK_SET || whence == SEEK_CUR) && target >= fp->base &&
            target <= fp->base + int64_t(fp->len)) {
            fp->pos = size_t(target - fp->base);
            fp->eof = false;
            return 0;
        }
    }
    if (!Flush(fp)) return -1;
    int64_t target;
    if (whence == SEEK_SET) {
        target = offset;
    } else if (whence == SEEK_CUR) {
        target = here + offset;
    } else if (whence == SEEK_END) {
        off_t end = lseek(fp->fd, 0, SEEK_END);
        if (end < 0) {
            FailErrno();
            return -1;
        }
        target = int64_t(end) + offset;
    } else {
        Fail(EINVAL);
        return -1;
    }
    if (target < 0 || lseek(fp->fd, off_t(target), SEEK_SET) < 0) {
        Fail(target < 0 ? EINVAL : errno);
        return -1;
    }
    fp->base = target;
    fp->pos = fp->len = 0;
    fp->state = 0;
    fp->eof = false;
    return 0;
}

int32_t dos_ftell(DOSFILE* fp) {
    int64_t at = fp->base + int64_t(fp->pos);
    return at > INT32_MAX ? -1 : int32_t(at);
}

int dos_fflush(DOSFILE* fp) {
    return Flush(fp) ? 0 : DOS_EOF;
}

int dos_ferror(DOSFILE* fp) {
    return fp->error ? 1 : 0;
}

int64_t dos_filelength(DOSFILE* fp) {
    if (!Flush(fp)) return -1;
    struct stat st;
    if (fstat(fp->fd, &st) != 0) {
        FailErrno();
        return -1;
    }
    return int64_t(st.st_size);
}

int dos_flock(DOSFILE* fp) {
    int rc;
    do rc = flock(fp->fd, LOCK_EX);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) FailErrno();
    return rc == 0 ? 0 : -1;
}

int dos_fsync(DOSFILE* fp) {
    if (!Flush(fp)) return DOS_EOF;
    int rc;
    do rc = fsync(fp->fd);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        FailErrno();
        fp->error = true;
        return DOS_EOF;
    }
    return 0;
}

int dos_ftruncate(DOSFILE* fp, int64_t length) {
    if (!Flush(fp)) return DOS_EOF;
    int rc;
    do rc = ftruncate(fp->fd, off_t(length));
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        FailErrno();
        return DOS_EOF;
    }
    fp->eof = false;
    fp->state = 0;
    fp->pos = fp->len = 0;
    fp->base = int64_t(lseek(fp->fd, 0, SEEK_CUR));
    return 0;
}

int dos_fsyncdir(const char* name) {
    std::string host;
    if (!Resolve(name, &host)) return -1;
    size_t slash = host.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : host.substr(0, slash);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        FailErrno();
        return -1;
    }
    int rc;
    do rc = fsync(fd);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) FailErrno();
    close(fd);
    return rc == 0 ? 0 : -1;
}

int dos_remove(const char* name) {
    std::string host;
    if (!Resolve(name, &host)) return -1;
    bool is_dir = false;
    if (Exists(host, &is_dir) && is_dir) {
        Fail(EACCES);
        return -1;
    }
    if (unlink(host.c_str()) != 0) {
        FailErrno();
        return -1;
    }
    return 0;
}

int dos_rename(const char* from, const char* to) {
    std::string a, b;
    if (!Resolve(from, &a) || !Resolve(to, &b)) return -1;
    if (rename(a.c_str(), b.c_str()) != 0) {
        FailErrno();
        return -1;
    }
    return 0;
}

namespace {

// DOS wildcards over a whole name, without regard to case: '?' one
// character, '*' any run. "*.*" takes names without a dot too, as on DOS.
bool Match(const char* pat, const char* name) {
    if (std::strcmp(pat, "*.*") == 0) return true;
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pat == '*') {
            star = pat++;
            resume = name;
        } else if (*pat == '?' || (*pat && std::tolower(uint8_t(*pat)) == std::tolower(uint8_t(*name)))) {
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

}  // namespace

int dos_findfirst(const char* pattern, DOSFIND* f) {
    dos_findclose(f);
    std::string p = pattern ? pattern : "";
    size_t cut = p.find_last_of("/\\");
    if (cut == std::string::npos && p.size() >= 2 && p[1] == ':') cut = 1;
    std::string dir = cut == std::string::npos ? "" : p.substr(0, cut + 1);
    std::string mask = cut == std::string::npos ? p : p.substr(cut + 1);
    std::string host;
    if (!Resolve(dir.empty() ? "." : dir.c_str(), &host)) return -1;
    DIR* d = opendir(host.c_str());
    if (!d) {
        Fail(errno == ENOENT ? kPathNotFound : errno);
        return -1;
    }
    auto* state = new FindState;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.' || !Match(mask.c_str(), e->d_name)) continue;
        // A name holding a directory separator or a drive colon would name
        // another file when handed back to the name lookup.
        if (std::strpbrk(e->d_name, "\\:")) continue;
        struct stat st;
        if (stat(Join(host, e->d_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        DOSFIND hit;
        hit.name = e->d_name;
        hit.size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : uint32_t(st.st_size);
        state->found.push_back(hit);
    }
    closedir(d);
    std::sort(state->found.begin(), state->found.end(),
              [](const DOSFIND& a, const DOSFIND& b) { return a.name < b.name; });
    f->state = state;
    return dos_findnext(f);
}

int dos_findnext(DOSFIND* f) {
    auto* state = static_cast<FindState*>(f->state);
    if (!state || state->next >= state->found.size()) {
        dos_findclose(f);
        Fail(kNoMoreFiles);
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
    Fail(kBadDrive);
    return -1;
}

char* dos_getcwd(char* buf, int n) {
    std::vector<char> here(4096);
    while (!getcwd(here.data(), here.size())) {
        if (errno != ERANGE || here.size() > (1u << 20)) {
            FailErrno();
            return nullptr;
        }
        here.resize(here.size() * 2);
    }
    std::string dos = std::string("C:") + here.data();
    std::replace(dos.begin(), dos.end(), '/', '\\');
    if (!buf || n <= 0 || dos.size() + 1 > size_t(n)) {
        Fail(ERANGE);
        return nullptr;
    }
    std::memcpy(buf, dos.c_str(), dos.size() + 1);
    return buf;
}

int dos_chdir(const char* path) {
    std::string host;
    if (!Resolve(path, &host)) return -1;
    if (chdir(host.c_str()) != 0) {
        Fail(errno == ENOENT ? kPathNotFound : errno);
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

int dos_exterr(DOSERROR* err) {
    if (err) *err = last_error;
    return last_error.exterror;
}

void dos_harderr(DOS_HARDERR handler) {
    harderr = handler;
}
