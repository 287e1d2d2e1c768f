// The library's allocator: zero-filled blocks, "Insufficient memory" when none.
#pragma once
#include <cstddef>
#include <cstdint>

void* WnMalloc(uint16_t size);   // zero-filled block, or null after the error box
// The same for an array wider than a 16-bit size allows (the quiz's decoded
// index): count elements of size bytes each.
void* WnCalloc(size_t count, size_t size);
void WnFree(void* block);        // gives a block back (null is ignored)

// Test switch: the n-th allocation from now on (1 = the next) fails; 0 turns
// the switch off. WnMallocCount tells how many allocations were made.
void WnMallocFailAt(long n);
long WnMallocCount();
