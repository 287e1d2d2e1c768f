// DOS file services on the host file system: buffered streams in text and
// binary mode, DOS file names, find-first/next, drives and directories, the
// environment, extended errors and the critical-error handler.
//
// Names: '\' and '/' both separate directories; "C:" (either case) names the
// host file system, any other drive letter a drive that does not exist. An
// existing file is found without regard to ASCII case, component by
// component (an exact match first). Creating replaces an existing file whose
// name differs only in case; otherwise the file gets the name as given.
//
// Names are code page 437 here and UTF-8 on the host: a name given as code
// page 437 bytes is looked up and created in UTF-8, and names read from the
// host come back as code page 437. A host name that is not UTF-8 (or holds a
// character code page 437 lacks) is taken byte for byte, and so is a name
// given that already is UTF-8.
//
// The parts: names, find-first, drives and directories in dosname.cpp;
// streams in dosfile.cpp; the extended error in doserr.cpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct DOSFILE;   // a buffered stream

constexpr int DOS_EOF = EOF;   // the end or a failure, as the C library's streams answer

// Modes as fopen takes them: "r", "w", "a", "r+", "w+", "a+", each with an
// optional 'b'. Without 'b' the stream is in DOS text mode: reading drops a CR
// before an LF and ends at a Ctrl-Z byte; writing turns each LF into CR LF.
// An 'x' after "w" creates a new file only: it fails when any file, or a
// symbolic link, already has the name. An 'f' opens a regular file only,
// without waiting for a FIFO's writer or a device: anything else fails with
// error 5 (access denied).
DOSFILE* dos_fopen(const char* name, const char* mode);
int dos_fclose(DOSFILE* fp);                           // 0, or DOS_EOF on a failed flush
int dos_getc(DOSFILE* fp);                             // a byte 0..255, or DOS_EOF
char* dos_fgets(char* buf, int n, DOSFILE* fp);        // as fgets
size_t dos_fread(void* buf, size_t size, size_t n, DOSFILE* fp);        // items read, as fread
// Items written, as fwrite; bytes that do not fit the buffer go out in one
// write where the system allows.
size_t dos_fwrite(const void* buf, size_t size, size_t n, DOSFILE* fp);
int dos_putc(int c, DOSFILE* fp);                      // c, or DOS_EOF
int dos_fputs(const char* s, DOSFILE* fp);             // >= 0, or DOS_EOF
int dos_fprintf(DOSFILE* fp, const char* fmt, ...)    // characters written, or -1
    __attribute__((format(printf, 2, 3)));
int dos_fseek(DOSFILE* fp, int32_t offset, int whence); // SEEK_SET/CUR/END; 0, or -1
int32_t dos_ftell(DOSFILE* fp);                        // the position; -1 past 31 bits
int dos_fflush(DOSFILE* fp);                           // 0, or DOS_EOF
int dos_ferror(DOSFILE* fp);                           // non-zero after a failed read or write
int64_t dos_filelength(DOSFILE* fp);                   // the file's real size in bytes, or -1
// Flushed, and its bytes on their way to the disk without waiting for
// them, so that a dos_fsync after more writes has less left to wait for.
void dos_fstartsync(DOSFILE* fp);
int dos_fsync(DOSFILE* fp);                            // flushed and on the disk: 0, or DOS_EOF
int dos_ftruncate(DOSFILE* fp, int64_t length);        // cut (or extend) to length: 0, or DOS_EOF
int dos_fsyncdir(const char* name);                    // the directory holding name to disk: 0 or -1
// Takes an advisory lock on the whole file, waiting for it: 0, or -1. Close
// releases it.
int dos_flock(DOSFILE* fp);
// The same, waiting at most ms, and no longer once the program is asked to
// end (pc_pause): 0, or -1 with the error "Lock violation".
int dos_flock_for(DOSFILE* fp, int32_t ms);
// When the open file was last changed, in nanoseconds, or -1: a file written
// over in place has another stamp.
int64_t dos_fstamp(DOSFILE* fp);
// A lock file: a new file of that name, made by this call and opened in
// binary for reading and writing, once its lock is held and the name still
// names it. Whatever had the name before (a file left by a holder that died,
// a link, anything but a directory) is waited for if it is locked, and then
// loses the name; no file but the new one is ever written. Whoever holds the
// lock removes the name before closing the file. Null when it cannot be had.
DOSFILE* dos_lockfile(const char* name);
// Whether the name names the very file open as fp (device and inode), not
// a link to it.
bool dos_samefile(DOSFILE* fp, const char* name);

constexpr size_t DOS_NAME_MAX = 255;   // bytes of the longest file name, without directory

int dos_remove(const char* name);                      // 0, or -1
int dos_rename(const char* from, const char* to);      // replaces `to`; 0, or -1

// Find-first / find-next over a pattern with DOS wildcards ('*', '?', matched
// without regard to case) in its last component. Only normal files: no
// directories, no hidden files (names beginning with a dot), and no name
// that would not open the very file it lists (one holding '\\' or ':', or
// one whose code page 437 form another file takes). Names come as the host
// spells them, in code page 437, whatever their length.
struct DOSFIND {
    std::string name;     // the file name, without directory
    uint32_t size = 0;
    void* state = nullptr;   // owned by the layer; freed when the search ends
};
int dos_findfirst(const char* pattern, DOSFIND* f);    // 0 when a file was found, else -1
int dos_findnext(DOSFIND* f);                          // 0 when another was found, else -1
void dos_findclose(DOSFIND* f);                        // ends a search early; safe to repeat

// Drives and the current directory. The host file system is drive C: (3).
unsigned dos_getdrive();                               // 1 = A, 2 = B, 3 = C
int dos_setdrive(unsigned drive);                      // 0, or -1; only C exists
// The current directory of the current drive in DOS form, as the host spells
// it with '\' separators: /home/ann gives "C:\home\ann". Null (and the error
// set) when it does not fit n bytes.
char* dos_getcwd(char* buf, int n);
int dos_chdir(const char* path);                       // 0, or -1
// The host path a DOS name stands for, as the host spells it: '/' between
// directories, no drive, every existing part as it is on the disk; a
// relative name stays relative, the full form starts at the root. Null (and
// the error set) when a directory of it does not exist or it does not fit.
char* dos_hostpath(const char* name, char* buf, int n);
char* dos_fullpath(const char* name, char* buf, int n);
// Whether the file or directory `name` lies in the directory `folder` (or is
// it) once every link and ".." is followed. False, with the error "Access
// denied", for a name leading out of it; false with the lookup's error for a
// name that does not exist or a folder that is no directory.
bool dos_inside(const char* name, const char* folder);

// Environment variables; PATH comes in DOS form, its elements separated by ';'.
const char* dos_getenv(const char* name);

// Extended error of the most recent failing call (function 59h): code, class,
// suggested action, locus. Code 0 when no call has failed.
struct DOSERROR {
    int exterror;
    uint8_t errclass;
    uint8_t action;
    uint8_t locus;
};
int dos_exterr(DOSERROR* err);                         // returns exterror

// The critical-error handler (interrupt 24h). When a device fails (an I/O
// error of the disk) the layer calls it before the failing call returns; the
// call then fails with the extended error of the device. deverror: bit 15
// clear for a disk, bits 0..7 the drive (0 = A). Without a handler the call
// just fails.
using DOS_HARDERR = void (*)(unsigned deverror, unsigned errcode, void* devhdr);
void dos_harderr(DOS_HARDERR handler);
