// The heap a fuzz target's load or open holds at its peak, counted by the sanitizer allocator's
// hooks (installed once, from LLVMFuzzerInitialize), and the bound it is held to: a few times
// what its objects take on disk, and room for the archive's buffers and maps.
#pragma once

#include <sanitizer/allocator_interface.h>

#include <cstddef>
#include <cstdint>

namespace heap_bound {

inline bool gCounting = false;
inline int64_t gLive = 0, gPeak = 0;

inline void OnMalloc(const volatile void*, size_t size) {
  if (!gCounting) return;
  gLive += int64_t(size);
  if (gLive > gPeak) gPeak = gLive;
}
inline void OnFree(const volatile void* p) {
  if (gCounting && p) gLive -= int64_t(__sanitizer_get_allocated_size(const_cast<const void*>(p)));
}

inline void Install() { __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree); }

// Runs f with the heap counted; gives what f returns.
template <class F>
auto Counted(F&& f) {
  gLive = gPeak = 0;
  gCounting = true;
  const auto result = f();
  gCounting = false;
  return result;
}

constexpr int64_t kBytesPerStoredByte = 16;
constexpr int64_t kFixedBytes = int64_t(64) << 10;

// Whether the peak of the last count stays within the bound for so many stored bytes.
inline bool Within(size_t storedBytes) {
  return gPeak <= kFixedBytes + kBytesPerStoredByte * int64_t(storedBytes);
}

}  // namespace heap_bound
