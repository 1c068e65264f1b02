#include "toolkit/image/PlainArray.hpp"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace Quorvel::plain_array {

namespace {
#if defined(__linux__)
constexpr size_t kLargePage = size_t{2} << 20;
// Below this a grid stays with the allocator: a large page would be mostly empty.
constexpr size_t kMapFrom = size_t{4} << 20;
#endif
} // namespace

void* AllocateZeroed(size_t bytes, size_t& mapped) {
  mapped = 0;
  if (bytes == 0) return nullptr;
#if defined(__linux__)
  if (bytes >= kMapFrom) {
    // Whole large pages, the block aligned to one: an anonymous mapping reads as zeros.
    const size_t length = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void* base = mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base != MAP_FAILED) {
      const auto at = reinterpret_cast<uintptr_t>(base);
      const uintptr_t aligned = (at + kLargePage - 1) / kLargePage * kLargePage;
      // The slack before and after the aligned block goes back at once.
      if (aligned > at) munmap(base, aligned - at);
      const uintptr_t end = at + length + kLargePage;
      if (end > aligned + length) munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
      void* p = reinterpret_cast<void*>(aligned);
      madvise(p, length, MADV_HUGEPAGE); // a hint: without large pages the block is still right
      mapped = length;
      return p;
    }
  }
#endif
  void* p = std::calloc(bytes, 1);
  if (!p) throw std::bad_alloc();
  return p;
}

void Release(void* p, size_t mapped) {
  if (!p) return;
#if defined(__linux__)
  if (mapped) {
    munmap(p, mapped);
    return;
  }
#else
  (void)mapped; // nothing is mapped where large pages are not asked for
#endif
  std::free(p);
}

} // namespace Quorvel::plain_array
