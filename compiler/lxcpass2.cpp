// Pass two: writes the database, header-size word, header, index with
// absolute offsets and the scrambled text, under a work name beside it, and
// renames it into place only when the whole file is written, so a failed run
// never leaves a damaged database in place of a good one.
#include "compiler/lxc.h"

namespace {

bool Put(DOSFILE* fp, const uint8_t* bytes, size_t n) {
    return dos_fwrite(bytes, 1, n, fp) == n;
}

// Copies the temporary file's TempSize bytes, each scrambled; false when a
// write failed, and read_ok false when not all of them could be read.
bool CopyText(DOSFILE* from, DOSFILE* to, bool* read_ok) {
    uint8_t block[8192];
    int32_t left = TempSize;
    bool ok = true;
    while (left > 0) {
        size_t want = left < int32_t(sizeof block) ? size_t(left) : sizeof block;
        size_t got = dos_fread(block, 1, want, from);
        for (size_t i = 0; i < got; i++) block[i] ^= SCRAMBLE_MASK;
        ok = Put(to, block, got) && ok;
        left -= int32_t(got);
        if (got < want) break;
    }
    *read_ok = left == 0 && !dos_ferror(from);
    return ok;
}

// Whether an existing database may be replaced: the rename below would
// otherwise replace one that is read-only, which creating it anew refuses.
bool MayReplace(const char* name) {
    if (DOSFILE* fp = dos_fopen(name, "r+b")) {
        dos_fclose(fp);
        return true;
    }
    DOSERROR error;
    return dos_exterr(&error) == 2;   // no such file yet
}

}  // namespace

int PassTwo() {
    if (!MayReplace(DbName)) return Message("Cannot create database output file %s\n", DbName);
    DOSFILE* db = dos_fopen(WorkName, "wb");
    if (!db) return Message("Cannot create database output file %s\n", DbName);
    DOSFILE* temp = dos_fopen(TempName, "rb");
    if (!temp) {
        dos_fclose(db);
        dos_remove(WorkName);
        return Message("Cannot open temporary file %s\n", TempName);
    }

    DbHeader.QuestionCount = ListSize(QuestionList);
    IndexBytes = uint16_t(IndexBytes + DBHEADER_BYTES);
    uint8_t word[2];
    le_put16(word, IndexBytes);
    uint8_t header[DBHEADER_BYTES];
    dbformat::EncodeHeader(DbHeader, header);
    bool ok = Put(db, word, sizeof word) && Put(db, header, sizeof header);

    IndexBytes = uint16_t(IndexBytes + 2);
    int32_t text_start = IndexBytes;
    for (auto* e = static_cast<INDEXENTRY*>(ListIndex(QuestionList, 0)); e;
         e = static_cast<INDEXENTRY*>(ListStep(QuestionList))) {
        e->QuestionOffset += text_start;
        e->AnswerOffset += text_start;
        uint8_t entry[INDEXENTRY_BYTES];
        dbformat::EncodeEntry(*e, entry);
        ok = Put(db, entry, sizeof entry) && ok;
    }

    bool read_ok;
    ok = CopyText(temp, db, &read_ok) && ok;
    ok = dos_fflush(db) == 0 && !dos_ferror(db) && ok;
    dos_fclose(temp);
    ok = dos_fclose(db) == 0 && ok;
    if (!ok || !read_ok) {
        dos_remove(WorkName);
        if (!read_ok) return Message("Cannot open temporary file %s\n", TempName);
        return Message("Cannot write database output file %s\n", DbName);
    }
    if (dos_rename(WorkName, DbName) != 0) {
        dos_remove(WorkName);
        return Message("Cannot create database output file %s\n", DbName);
    }
    return 0;
}
