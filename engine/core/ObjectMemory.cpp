#include "engine/core/ObjectMemory.hpp"

#include <memory>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ENG_OBJECT_MEMORY_GLOBAL 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENG_OBJECT_MEMORY_GLOBAL 1
#endif
#endif

namespace eng::detail {
namespace {

constexpr std::size_t kGrain = 16; // the global allocator's alignment; every slot keeps it
constexpr std::size_t kLargest = 512;
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kBlockBytes = 32 * 1024;

struct SizeClass {
  std::size_t slotSize = 0;
  std::size_t slotsPerBlock = 0;
  std::vector<std::unique_ptr<std::byte[]>> blocks;
  std::vector<void*> free;
  std::size_t nextBlock = 0, nextSlot = 0; // where fresh slots are handed out
  std::size_t live = 0;

  void* Take() {
    ++live;
    if (!free.empty()) {
      void* p = free.back();
      free.pop_back();
      return p;
    }
    if (nextSlot == slotsPerBlock) {
      ++nextBlock;
      nextSlot = 0;
    }
    if (nextBlock == blocks.size()) blocks.push_back(std::make_unique<std::byte[]>(slotsPerBlock * slotSize));
    return blocks[nextBlock].get() + slotSize * nextSlot++;
  }

  void Give(void* p) {
    free.push_back(p);
    if (--live == 0) { // everything is back: hand out from the first block again, in order
      free.clear();
      nextBlock = 0;
      nextSlot = 0;
    }
  }
};

// Never destroyed: objects may be freed by other static destructors at exit.
SizeClass* Classes() {
  static SizeClass* classes = [] {
    auto* c = new SizeClass[kClasses];
    for (std::size_t i = 0; i < kClasses; ++i) {
      c[i].slotSize = (i + 1) * kGrain;
      c[i].slotsPerBlock = kBlockBytes / c[i].slotSize;
    }
    return c;
  }();
  return classes;
}

bool Pooled([[maybe_unused]] std::size_t size) {
#ifdef ENG_OBJECT_MEMORY_GLOBAL
  return false;
#else
  return size > 0 && size <= kLargest;
#endif
}

SizeClass& ClassOf(std::size_t size) { return Classes()[(size + kGrain - 1) / kGrain - 1]; }

} // namespace

void* AllocateObjectMemory(std::size_t size) {
  if (!Pooled(size)) return ::operator new(size);
  SizeClass& c = ClassOf(size);
  // Reserved first, so that Give never has to allocate (it runs in destructors).
  if (c.free.capacity() < c.live + 1) c.free.reserve(2 * (c.live + 1));
  return c.Take();
}

void FreeObjectMemory(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (!Pooled(size)) {
    ::operator delete(p, size);
    return;
  }
  ClassOf(size).Give(p);
}

std::size_t ObjectMemoryInUse() {
  std::size_t n = 0;
#ifndef ENG_OBJECT_MEMORY_GLOBAL
  for (std::size_t i = 0; i < kClasses; ++i) n += Classes()[i].live;
#endif
  return n;
}

} // namespace eng::detail
