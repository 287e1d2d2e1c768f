// The library's allocator: zero-filled blocks from the heap; a failure shows
// "Insufficient memory" in the error box and gives the caller null.
#include "winlib/wnmalloc.h"

#include <cstdlib>

#include "winlib/wnerror.h"

namespace {

const char* const memory_message[] = {"Insufficient memory", nullptr};
long fail_at = 0;      // allocations left until the one that fails; 0 off
long allocations = 0;  // every call, failed ones included

}  // namespace

void* WnCalloc(size_t count, size_t size) {
    allocations++;
    void* block = nullptr;
    // A block of 0 bytes is still a block the caller can give back.
    if (!(fail_at > 0 && --fail_at == 0))
        block = count && size ? std::calloc(count, size) : std::calloc(1, 1);
    if (!block) WnError(memory_message);
    return block;
}

void* WnMalloc(uint16_t size) {
    return WnCalloc(1, size);
}

void WnFree(void* block) {
    std::free(block);
}

void WnMallocFailAt(long n) {
    fail_at = n > 0 ? n : 0;
}

long WnMallocCount() {
    return allocations;
}
