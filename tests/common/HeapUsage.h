// Bytes the process has allocated on its heap and not yet freed, for
// tests that bound what a flood may cost. Under a sanitizer this is the
// sanitizer's own count (freed memory held in its quarantine does not
// count); otherwise the C library's.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Exported by the sanitizer runtimes (declared in their
// sanitizer/allocator_interface.h, which GCC does not ship).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
inline size_t LiveHeapBytes() { return __sanitizer_get_current_allocated_bytes(); }
#else
#include <malloc.h>
inline size_t LiveHeapBytes() { return mallinfo2().uordblks; }
#endif

// Growth of the live heap since `before` (negative when it shrank).
inline long long HeapGrowthSince(size_t before) {
  return static_cast<long long>(LiveHeapBytes()) - static_cast<long long>(before);
}

// A bound that a regression crosses clearly, far above what the bounded
// queues hold.
constexpr long long kFloodHeapBound = 64ll << 20;
