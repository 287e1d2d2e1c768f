// The library's allocator: zero-filled blocks from the heap; a failure shows
// "Insufficient memory" in the error box and gives the caller null.
#include "winlib/wnmalloc.h"

#include <algorithm>
#include <cstdlib>

#include "winlib/wnerror.h"

namespace {

const char* const MemoryMessage[] = {"Insufficient memory", nullptr};
long FailIn = 0;       // allocations left until the one that fails; 0 off
long Allocations = 0;  // every call, failed ones included

}  // namespace

void* WnCalloc(size_t count, size_t size) {
    Allocations++;
    void* block = nullptr;
    // A block of 0 bytes is still a block the caller can give back.
    if (FailIn == 0 || --FailIn != 0)
        block = count && size ? std::calloc(count, size) : std::calloc(1, 1);
    if (!block) WnError(MemoryMessage);
    return block;
}

void* WnMalloc(uint16_t size) {
    return WnCalloc(1, size);
}

void WnFree(void* block) {
    std::free(block);
}

void WnMallocFailAt(long n) {
    FailIn = std::max(n, 0L);
}

long WnMallocCount() {
    return Allocations;
}
