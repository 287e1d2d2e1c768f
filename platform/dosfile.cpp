// Buffered streams in DOS text and binary mode over POSIX descriptors. One
// buffer serves reads and writes in turn; a seek inside bytes not yet
// written out only moves the cursor. Failures land in the extended error.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/doshost.h"
#include "platform/pc.h"

namespace {

constexpr size_t kBufSize = 16384;
constexpr int kCtrlZ = 0x1A;

// What the buffer serves: nothing yet, reads, or writes waiting to go out.
enum class BufState { idle, reading, writing };

}  // namespace

struct DOSFILE {
    int fd;
    bool text = false;
    bool append = false;
    bool eof = false;      // end of file or a Ctrl-Z seen; cleared by a seek
    bool error = false;
    BufState state = BufState::idle;
    int64_t base;          // file offset of buf[0]
    size_t pos = 0;        // the logical position within buf
    size_t len = 0;        // reading: bytes in buf; writing: bytes to write out
    uint8_t buf[kBufSize];
};

namespace {

// Writes n bytes at the file's offset, as few writes as the system takes;
// the bytes that went out, fewer than n (and the error set) on failure.
size_t WriteOut(DOSFILE* f, const uint8_t* bytes, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t k = dos_retry([&] { return write(f->fd, bytes + done, n - done); });
        if (k <= 0) {
            if (k == 0) errno = EIO;
            dos_fail_errno();
            f->error = true;
            break;
        }
        done += size_t(k);
    }
    return done;
}

// Writes out what waits in the buffer; false (and the error set) on failure.
// A seek inside the waiting bytes only moved pos, so the file offset follows
// it afterwards.
bool Flush(DOSFILE* f) {
    if (f->state != BufState::writing) return true;
    size_t done = WriteOut(f, f->buf, f->len);
    bool ok = done == f->len;
    if (f->append) {
        f->base = int64_t(lseek(f->fd, 0, SEEK_CUR));
    } else {
        if (ok && f->pos != f->len) lseek(f->fd, f->base + int64_t(f->pos), SEEK_SET);
        f->base += int64_t(ok ? f->pos : done);
    }
    f->pos = f->len = 0;
    f->state = BufState::idle;
    return ok;
}

// Makes the stream ready to take bytes at its logical position.
bool StartWrite(DOSFILE* f) {
    if (f->state == BufState::writing) return true;
    if (f->append) {
        f->base = int64_t(lseek(f->fd, 0, SEEK_END));
    } else if (f->state == BufState::reading) {
        f->base += int64_t(f->pos);
        if (lseek(f->fd, f->base, SEEK_SET) < 0) {
            dos_fail_errno();
            f->error = true;
            return false;
        }
    }
    f->pos = f->len = 0;
    f->state = BufState::writing;
    return true;
}

// Refills the read buffer; false at the end of the file or on an error.
bool Fill(DOSFILE* f) {
    if (!Flush(f)) return false;
    if (f->eof) return false;
    f->base += int64_t(f->len);
    f->pos = f->len = 0;
    f->state = BufState::reading;
    ssize_t n = dos_retry([&] { return read(f->fd, f->buf, kBufSize); });
    if (n < 0) {
        dos_fail_errno();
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

// A binary read of a buffer's worth or more, with nothing left in the
// buffer, goes from the file straight to the caller: one copy, not two.
// Returns the bytes read: 0 at the end of the file, and on an error, which
// the stream's error flag tells.
size_t ReadDirect(DOSFILE* f, uint8_t* out, size_t n) {
    if (!Flush(f) || f->eof) return 0;
    f->base += int64_t(f->len);
    f->pos = f->len = 0;
    f->state = BufState::reading;
    ssize_t k = dos_retry([&] { return read(f->fd, out, n); });
    if (k < 0) {
        dos_fail_errno();
        f->error = true;
        return 0;
    }
    if (k == 0) {
        f->eof = true;
        return 0;
    }
    f->base += int64_t(k);
    return size_t(k);
}

// Whether bytes read ahead wait in the buffer.
bool Buffered(const DOSFILE* f) {
    return f->state == BufState::reading && f->pos < f->len;
}

int RawGet(DOSFILE* f) {
    if (Buffered(f)) return f->buf[f->pos++];
    return Fill(f) ? f->buf[f->pos++] : DOS_EOF;
}

// Copies n bytes into the write buffer, which has room for them (a larger
// write goes straight to the file); false when the stream cannot be written
// at its position.
bool RawPut(DOSFILE* f, const uint8_t* bytes, size_t n) {
    if (!StartWrite(f)) return false;
    std::memcpy(f->buf + f->pos, bytes, n);
    f->pos += n;
    f->len = std::max(f->len, f->pos);
    return true;
}

// Bytes that do not fit the buffer's room go straight to the file, after
// what waits in the buffer: a large block (a whole report) is one write.
// Returns what of the bytes went out.
size_t WriteDirect(DOSFILE* f, const uint8_t* bytes, size_t n) {
    if (!StartWrite(f) || !Flush(f)) return 0;
    size_t done = WriteOut(f, bytes, n);
    f->base = f->append ? int64_t(lseek(f->fd, 0, SEEK_CUR)) : f->base + int64_t(done);
    return done;
}

// Text mode's form, of size bytes, of n bytes: each LF as CR LF.
std::vector<uint8_t> TextForm(const uint8_t* in, size_t n, size_t size) {
    std::vector<uint8_t> out(size);
    size_t at = 0;
    for (size_t i = 0; i < n; i++) {
        if (in[i] == '\n') out[at++] = '\r';
        out[at++] = in[i];
    }
    return out;
}

// How many of the n bytes at `in` went out whole in the first `written`
// bytes of their text form.
size_t TextBytesWritten(const uint8_t* in, size_t n, size_t written) {
    size_t i = 0;
    for (size_t used = 0; i < n; i++) {
        used += in[i] == '\n' ? 2 : 1;
        if (used > written) break;
    }
    return i;
}

bool ParseMode(const char* mode, int* flags, bool* text, bool* append, bool* regular) {
    if (!mode) return false;
    *regular = false;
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
        else if (*p == 'f')
            *regular = true;
        else if (*p != 't')
            return false;
    }
    *append = (base & O_APPEND) != 0;
    *flags = base | O_CLOEXEC | (*regular ? O_NONBLOCK : 0);
    return true;
}

// A descriptor on the host file, or -1; a new file may be read and written
// by all that the umask lets.
int HostOpen(const std::string& host, int flags) {
    return dos_retry([&] { return open(host.c_str(), flags, 0666); });
}

// A stream over an open descriptor, which it then owns.
DOSFILE* Adopt(int fd, bool text, bool append) {
    int64_t base = append ? lseek(fd, 0, SEEK_END) : 0;
    return new DOSFILE{.fd = fd, .text = text, .append = append, .base = base};
}

// Opens a stream; with 'f' in the mode all but a regular file is refused,
// and the open does not wait, so that a FIFO without a writer cannot hold it.
DOSFILE* Open(const char* name, const char* mode) {
    int flags;
    bool text, append, regular;
    if (!ParseMode(mode, &flags, &text, &append, &regular)) {
        dos_fail(DOS_BAD_ACCESS);
        return nullptr;
    }
    std::string host;
    if (!dos_resolve(name, &host)) return nullptr;
    int fd = HostOpen(host, flags);
    if (fd == -1) {
        dos_fail_errno();
        return nullptr;
    }
    struct stat st;
    // A directory is not a file DOS would open; nor, when asked, a FIFO, a
    // device or a socket.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (regular && !S_ISREG(st.st_mode))) {
        close(fd);
        dos_fail(EACCES);
        return nullptr;
    }
    // Once the file is known to be one, reads and writes may wait again
    // (F_SETFL keeps the open's O_APPEND and ignores the other open flags).
    if (regular) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return Adopt(fd, text, append);
}

}  // namespace

DOSFILE* dos_fopen(const char* name, const char* mode) {
    return Open(name, mode);
}

int dos_fclose(DOSFILE* fp) {
    if (!fp) return DOS_EOF;
    bool ok = Flush(fp);
    if (close(fp->fd) != 0 && errno != EINTR) {
        dos_fail_errno();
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
        if (Buffered(fp)) {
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
    // Runs of bytes that need no text-mode care are copied straight from the
    // buffer; a CR and a Ctrl-Z go through dos_getc.
    while (got < want) {
        bool buffered = Buffered(fp);
        if (!buffered && !fp->text && want - got >= kBufSize) {
            size_t k = ReadDirect(fp, out + got, want - got);
            if (k == 0) break;
            got += k;
            continue;
        }
        if (!buffered && !Fill(fp)) break;
        const uint8_t* b = fp->buf + fp->pos;
        size_t avail = std::min(want - got, fp->len - fp->pos);
        size_t take = fp->text ? Span(b, Span(b, avail, '\r'), kCtrlZ) : avail;
        std::memcpy(out + got, b, take);
        fp->pos += take;
        got += take;
        if (take < avail) {
            int c = dos_getc(fp);
            if (c == DOS_EOF) break;
            out[got++] = uint8_t(c);
        }
    }
    return got / size;
}

size_t dos_fwrite(const void* buf, size_t size, size_t n, DOSFILE* fp) {
    if (size == 0 || n == 0) return 0;
    const auto* in = static_cast<const uint8_t*>(buf);
    size_t want = size * n;
    size_t room = fp->state == BufState::writing ? kBufSize - fp->pos : kBufSize;
    if (!fp->text) {
        // The common case, a binary write into the buffer, costs one copy.
        if (want <= room) return RawPut(fp, in, want) ? n : 0;
        return WriteDirect(fp, in, want) / size;
    }
    size_t form_size = want + size_t(std::count(in, in + want, '\n'));
    if (form_size > room) {
        std::vector<uint8_t> form = TextForm(in, want, form_size);
        return TextBytesWritten(in, want, WriteDirect(fp, form.data(), form.size())) / size;
    }
    static const uint8_t crlf[] = {'\r', '\n'};
    // Runs up to each LF, each LF as CR LF, until no LF is left.
    size_t done = 0;
    for (;;) {
        const void* lf = std::memchr(in + done, '\n', want - done);
        size_t run = lf ? size_t(static_cast<const uint8_t*>(lf) - (in + done)) : want - done;
        if (!RawPut(fp, in + done, run)) break;
        done += run;
        if (!lf || !RawPut(fp, crlf, sizeof crlf)) break;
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
    if (fp->state == BufState::writing && !fp->append &&
        (whence == SEEK_SET || whence == SEEK_CUR)) {
        int64_t target = whence == SEEK_CUR ? here + offset : offset;
        if (target >= fp->base && target <= fp->base + int64_t(fp->len)) {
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
            dos_fail_errno();
            return -1;
        }
        target = int64_t(end) + offset;
    } else {
        dos_fail(EINVAL);
        return -1;
    }
    if (target < 0 || lseek(fp->fd, off_t(target), SEEK_SET) < 0) {
        dos_fail(target < 0 ? EINVAL : errno);
        return -1;
    }
    fp->base = target;
    fp->pos = fp->len = 0;
    fp->state = BufState::idle;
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
    return fp->error;
}

int64_t dos_filelength(DOSFILE* fp) {
    if (!Flush(fp)) return -1;
    struct stat st;
    if (fstat(fp->fd, &st) != 0) {
        dos_fail_errno();
        return -1;
    }
    return int64_t(st.st_size);
}

namespace {

int Lock(int fd) {
    return dos_retry([&] { return flock(fd, LOCK_EX); });
}

}  // namespace

int dos_flock(DOSFILE* fp) {
    if (Lock(fp->fd) == 0) return 0;
    dos_fail_errno();
    return -1;
}

// Tries without waiting, then naps between tries, growing to a tenth of a
// second: a report holds the lock for milliseconds.
int dos_flock_for(DOSFILE* fp, int32_t ms) {
    int32_t waited = 0, nap = 5;
    for (;;) {
        if (dos_retry([&] { return flock(fp->fd, LOCK_EX | LOCK_NB); }) == 0) return 0;
        if (errno != EWOULDBLOCK || waited >= ms) {
            dos_fail_errno();
            return -1;
        }
        int32_t step = std::min(nap, ms - waited);
        if (!pc_pause(step)) {
            dos_fail(EWOULDBLOCK);
            return -1;
        }
        waited += step;
        nap = std::min(nap * 2, 100);
    }
}

int64_t dos_fstamp(DOSFILE* fp) {
    struct stat st;
    if (fstat(fp->fd, &st) != 0) {
        dos_fail_errno();
        return -1;
    }
    return int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

namespace {

// The identity of what a name is, without following a link at it.
bool Identity(const std::string& host, struct stat* st) {
    return lstat(host.c_str(), st) == 0;
}

bool Same(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Names that another file held are taken from it this many times before
// the lock is given up: a holder that died leaves one, a race of two runs
// another now and then, and only a hostile writer of the folder many.
constexpr int kTakenNames = 1000;

}  // namespace

// The lock is held on the file that has the name; a holder gives the name up
// before the lock, so a waiter that gets the lock on a file the name no
// longer names tries again. Only a file this call made is handed out: one
// found at the name (left by a holder that died, or put there by someone
// else) is locked, so its holder is waited for, and then loses the name.
DOSFILE* dos_lockfile(const char* name) {
    std::string host;
    if (!dos_resolve(name, &host)) return nullptr;
    for (int taken = 0; taken < kTakenNames;) {
        int fd = HostOpen(host, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC);
        bool made = fd != -1;
        if (fd == -1 && errno == EEXIST) {
            fd = HostOpen(host, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd == -1 && errno == ENOENT) continue;   // gone meanwhile
        }
        if (fd == -1 && errno != ELOOP) {
            dos_fail_errno();
            return nullptr;
        }
        struct stat st{}, now{};
        if (fd != -1 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            if (Lock(fd) != 0) {
                dos_fail_errno();
                close(fd);
                return nullptr;
            }
            if (!Identity(host, &now) || !Same(now, st)) {
                close(fd);   // its holder gave the name up meanwhile
                continue;
            }
            if (made) return Adopt(fd, false, false);
        }
        // A file this call did not make, or no regular file at all.
        bool gone = unlink(host.c_str()) == 0;
        if (fd != -1) close(fd);
        if (!gone && errno != ENOENT) {
            dos_fail_errno();
            return nullptr;
        }
        taken++;
    }
    dos_fail(EACCES);
    return nullptr;
}

bool dos_samefile(DOSFILE* fp, const char* name) {
    std::string host;
    struct stat a{}, b{};
    return dos_resolve(name, &host) && Identity(host, &a) && fstat(fp->fd, &b) == 0 && Same(a, b);
}

int dos_fsync(DOSFILE* fp) {
    if (!Flush(fp)) return DOS_EOF;
    if (dos_retry([&] { return fsync(fp->fd); }) != 0) {
        dos_fail_errno();
        fp->error = true;
        return DOS_EOF;
    }
    return 0;
}

void dos_fstartsync(DOSFILE* fp) {
    // Only a head start: what fails here, the flush's error or the disk's,
    // dos_fsync meets again and reports.
    if (Flush(fp)) sync_file_range(fp->fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

int dos_ftruncate(DOSFILE* fp, int64_t length) {
    if (!Flush(fp)) return DOS_EOF;
    if (dos_retry([&] { return ftruncate(fp->fd, off_t(length)); }) != 0) {
        dos_fail_errno();
        return DOS_EOF;
    }
    fp->eof = false;
    fp->state = BufState::idle;
    fp->pos = fp->len = 0;
    fp->base = int64_t(lseek(fp->fd, 0, SEEK_CUR));
    return 0;
}

