// Pass two: writes the database, header-size word, header, index with
// absolute offsets and the scrambled text, under a work name beside it, and
// renames it into place only when the whole file is written, so a failed run
// never leaves a damaged database in place of a good one.
#include "compiler/lxcpass2.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "compiler/lxcmacro.h"
#include "platform/dos.h"

namespace {

// A failed write leaves its error on the stream, so the writes are checked
// once, when the file is on the disk.
void Put(DOSFILE* fp, const void* bytes, size_t n) {
    dos_fwrite(bytes, 1, n, fp);
}

// Scrambles the first n bytes, eight at a time; the bytes after them in
// the last eight, which the room holds, are scrambled too and never written.
void Scramble(char* bytes, size_t n) {
    constexpr uint64_t kMask = 0x0101010101010101u * SCRAMBLE_MASK;
    for (size_t i = 0; i < n; i += sizeof kMask) {
        uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        word ^= kMask;
        std::memcpy(bytes + i, &word, sizeof word);
    }
}
static_assert(TEMP_ROOM - TEMP_PIECE >= sizeof(uint64_t) - 1, "the room past a piece holds the last eight bytes");

// Copies the temporary file's TempSize bytes, each scrambled, in pieces
// large enough to pass the streams' buffers, through the room pass one
// gathered them in; each is sent on its way to the disk while the next is
// read. False when not all of them could be read.
bool CopyText(COMPILE& c, DOSFILE* from, DOSFILE* to) {
    char* bytes = TempRoom(c);
    int32_t left = c.TempSize;
    while (left > 0) {
        size_t want = std::min(size_t(left), TEMP_PIECE);
        size_t got = dos_fread(bytes, 1, want, from);
        Scramble(bytes, got);
        Put(to, bytes, got);
        dos_fstartsync(to);
        left -= int32_t(got);
        if (got < want) break;
    }
    return left == 0 && !dos_ferror(from);
}

// Whether an existing database may be replaced: the rename below would
// otherwise replace one that is read-only, which creating it anew refuses,
// or a FIFO or a device, which is no database.
bool MayReplace(const char* name) {
    if (DOSFILE* fp = dos_fopen(name, "r+bf")) {
        dos_fclose(fp);
        return true;
    }
    DOSERROR error;
    return dos_exterr(&error) == 2;   // no such file yet
}

// The work file goes, if its name still names it.
void Discard(const COMPILE& c, DOSFILE* db) {
    if (dos_samefile(db, c.WorkName)) dos_remove(c.WorkName);
    dos_fclose(db);
}

// Renames the work file into place, checked by its identity before and
// after: a name swapped meanwhile fails the run rather than let it claim a
// database that is not its own.
bool PutInPlace(const COMPILE& c, DOSFILE* db) {
    return dos_samefile(db, c.WorkName) && dos_rename(c.WorkName, c.DbName) == 0 &&
           dos_samefile(db, c.DbName);
}

// How the writing of the database ended.
enum Written { WRITTEN, NOT_CREATED, TEMP_UNREAD, NOT_WRITTEN };

Written WriteDatabase(COMPILE& c) {
    if (!MayReplace(c.DbName)) return NOT_CREATED;
    // The work file is made anew, never through a link or over another's.
    dos_remove(c.WorkName);
    DOSFILE* db = dos_fopen(c.WorkName, "wbx");
    if (!db) return NOT_CREATED;
    // The text is read back through the stream pass one wrote it with,
    // whatever has the temporary file's name by now.
    bool read_ok = dos_fseek(c.TempFile, 0, SEEK_SET) == 0;

    c.DbHeader.QuestionCount = int16_t(c.QuestionCount);
    uint16_t header_size = uint16_t(c.IndexBytes + DBHEADER_BYTES);
    uint8_t word[HEADER_WORD_BYTES];
    le_put16(word, header_size);
    uint8_t header[DBHEADER_BYTES];
    dbformat::EncodeHeader(c.DbHeader, header);
    Put(db, word, sizeof word);
    Put(db, header, sizeof header);

    // The index is encoded whole and written at once.
    int32_t text_start = int32_t(header_size) + HEADER_WORD_BYTES;
    std::vector<uint8_t> index(c.IndexBytes);
    for (int i = 0; i < c.QuestionCount; i++) {
        INDEXENTRY& e = c.Questions[i];
        e.QuestionOffset += text_start;
        e.AnswerOffset += text_start;
        dbformat::EncodeEntry(e, &index[size_t(i) * INDEXENTRY_BYTES]);
    }
    Put(db, index.data(), index.size());

    if (read_ok) read_ok = CopyText(c, c.TempFile, db);
    // On the disk before the rename, so a power cut leaves the old database
    // or the new one, never an empty file in its place.
    bool ok = dos_fsync(db) == 0 && !dos_ferror(db);
    Written result = !read_ok ? TEMP_UNREAD : !ok ? NOT_WRITTEN : PutInPlace(c, db) ? WRITTEN : NOT_CREATED;
    if (result == WRITTEN) {
        // Written and on the disk already: nothing is left for the close to fail.
        dos_fclose(db);
        dos_fsyncdir(c.DbName);
    } else {
        Discard(c, db);
    }
    return result;
}

}  // namespace

bool PassTwo(COMPILE& c) {
    switch (WriteDatabase(c)) {
        case WRITTEN: return true;
        case NOT_CREATED: Message("Cannot create database output file %s\n", Shown(c.DbName).c_str()); break;
        case TEMP_UNREAD: Message("Cannot open temporary file %s\n", Shown(c.TempName).c_str()); break;
        case NOT_WRITTEN: Message("Cannot write database output file %s\n", Shown(c.DbName).c_str()); break;
    }
    return false;
}
