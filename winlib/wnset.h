// SET: a fixed-size bit set over 0..size-1 with a running member count.
#pragma once
#include <cstdint>

struct SET {
    int16_t size;
    int16_t members;
    int16_t bytes;     // size / 8 + 1
    uint8_t* bits;
};

SET* SetCreate(int16_t size);                            // empty set, or null
void SetFill(SET* s, int16_t flag);                      // every element in (flag) or out
void SetPut(SET* s, int16_t element, int16_t flag);      // one element in or out (invalid: ignored)
int16_t SetGet(SET* s, int16_t element);                 // 1 member, 0 not (or invalid)
int16_t SetFind(SET* s, int16_t start, int16_t flag);    // first element from start with that state, or -1
int16_t SetSize(SET* s);                                 // elements the set can hold
int16_t SetTrue(SET* s);                                 // members
int16_t SetIntersect(SET* a, SET* b);                    // a &= b; members of a
int16_t SetUnion(SET* a, SET* b);                        // a |= b; members of a
int16_t SetDifference(SET* a, SET* b);                   // a ^= b; members of a
void SetKill(SET* s);                                    // frees the set (null is ignored)
