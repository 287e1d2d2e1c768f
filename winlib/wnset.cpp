// SET: a fixed-size bit set with a running member count. Element i is bit
// i % 8 of byte i / 8.
#include "winlib/wnset.h"

#include <algorithm>
#include <cstring>

#include "winlib/wnmalloc.h"

namespace {

const uint8_t Masks[] = {1, 2, 4, 8, 16, 32, 64, 128};

// Rules out a null set as well as a bad index, so SetPut and SetGet can index bits directly once
// it passes.
bool Valid(const SET* s, int16_t element) {
    return s && element >= 0 && element < s->size;
}

// The byte-wise set operations change bits without touching members, so they finish here to bring
// the count back in step.
int16_t Recount(SET* s) {
    int16_t n = 0;
    for (int16_t i = 0; i < s->size; i++)
        if (s->bits[i / 8] & Masks[i % 8]) n++;
    s->members = n;
    return n;
}

}  // namespace

SET* SetCreate(int16_t size) {
    if (size < 0) return nullptr;
    auto* s = static_cast<SET*>(WnMalloc(sizeof(SET)));
    if (!s) return nullptr;
    s->size = size;
    s->members = 0;
    // Size 10 takes 2 bytes and size 16 takes 3; the extra one means even a set of size 0 asks for
    // a byte.
    s->bytes = int16_t(size / 8 + 1);
    s->bits = static_cast<uint8_t*>(WnMalloc(uint16_t(s->bytes)));
    if (!s->bits) {
        WnFree(s);
        return nullptr;
    }
    return s;
}

// Filling sets the spare bits after the last element too; Recount and
// SetGet never look at them.
void SetFill(SET* s, int16_t flag) {
    if (!s) return;
    std::memset(s->bits, flag ? 0xFF : 0x00, size_t(s->bytes));
    s->members = flag ? s->size : 0;
}

void SetPut(SET* s, int16_t element, int16_t flag) {
    if (!Valid(s, element)) return;
    uint8_t& byte = s->bits[element / 8];
    uint8_t mask = Masks[element % 8];
    // The count moves only when the bit really changes, so putting the same element in twice
    // counts it once.
    bool was = byte & mask;
    if (flag && !was) {
        byte |= mask;
        s->members++;
    } else if (!flag && was) {
        byte &= uint8_t(~mask);
        s->members--;
    }
}

int16_t SetGet(SET* s, int16_t element) {
    if (!Valid(s, element)) return 0;
    return (s->bits[element / 8] & Masks[element % 8]) ? 1 : 0;
}

int16_t SetFind(SET* s, int16_t start, int16_t flag) {
    if (!s || start < 0) return -1;
    // A start at or past size skips the loop and gives -1.
    for (int16_t i = start; i < s->size; i++)
        if (SetGet(s, i) == (flag ? 1 : 0)) return i;
    return -1;
}

int16_t SetSize(SET* s) {
    return s ? s->size : 0;
}

int16_t SetTrue(SET* s) {
    return s ? s->members : 0;
}

int16_t SetIntersect(SET* a, SET* b) {
    if (!a || !b) return 0;
    int16_t k = std::min(a->bytes, b->bytes);
    for (int16_t i = 0; i < k; i++) a->bits[i] &= b->bits[i];
    return Recount(a);
}

int16_t SetUnion(SET* a, SET* b) {
    if (!a || !b) return 0;
    int16_t k = std::min(a->bytes, b->bytes);
    for (int16_t i = 0; i < k; i++) a->bits[i] |= b->bits[i];
    return Recount(a);
}

int16_t SetDifference(SET* a, SET* b) {
    if (!a || !b) return 0;
    int16_t k = std::min(a->bytes, b->bytes);
    for (int16_t i = 0; i < k; i++) a->bits[i] ^= b->bits[i];
    return Recount(a);
}

void SetKill(SET* s) {
    if (!s) return;
    // The bits go first, as their pointer is read from the record.
    WnFree(s->bits);
    WnFree(s);
}
