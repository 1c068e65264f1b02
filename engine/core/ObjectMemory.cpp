#include "engine/core/ObjectMemory.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>
#include <vector>

#include "engine/core/Sanitizers.hpp"

namespace eng::detail {
namespace {

constexpr std::size_t kGrain = 16; // the global allocator's alignment; every slot keeps it
constexpr std::size_t kLargest = 512;
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kBlockBytes = 32 * 1024; // blocks are aligned to their size
constexpr std::size_t kHeaderBytes = 512;      // a block's bookkeeping, before its first slot
constexpr std::size_t kMaxSlots = (kBlockBytes - kHeaderBytes) / kGrain;
constexpr std::size_t kWords = (kMaxSlots + 63) / 64;

// At the start of each block: which of its slots are free.
struct BlockHeader {
  std::size_t index = 0; // in its class's list of blocks
  std::size_t freeSlots = 0;
  std::size_t firstWord = 0; // no free slot before this word of `free`
  std::uint64_t free[kWords] = {};
};
static_assert(sizeof(BlockHeader) <= kHeaderBytes);

// A size class hands out the free slot lowest in memory: the first block with a free slot, the
// first free slot in it. So objects made one after the other fill the holes left by earlier ones
// in order, and a wall's capsules lie in the order they were made whatever came before.
struct SizeClass {
  std::size_t slotSize = 0;
  std::size_t slotsPerBlock = 0;
  std::vector<BlockHeader*> blocks;
  std::vector<std::uint64_t> withFree; // bit i: blocks[i] has a free slot
  std::size_t firstWord = 0;           // no block before this word of `withFree` has one
  std::size_t live = 0;

  std::byte* Slots(BlockHeader* b) const { return reinterpret_cast<std::byte*>(b) + kHeaderBytes; }

  void AddBlock() {
    blocks.reserve(blocks.size() + 1);
    withFree.reserve(blocks.size() / 64 + 1);
    auto* b = new (::operator new(kBlockBytes, std::align_val_t(kBlockBytes))) BlockHeader;
    b->index = blocks.size();
    b->freeSlots = slotsPerBlock;
    for (std::size_t i = 0; i < slotsPerBlock; ++i) b->free[i / 64] |= std::uint64_t{1} << (i % 64);
    blocks.push_back(b);
    if (withFree.size() <= b->index / 64) withFree.push_back(0);
    withFree[b->index / 64] |= std::uint64_t{1} << (b->index % 64);
  }

  void* Take() {
    std::size_t w = firstWord;
    while (w < withFree.size() && withFree[w] == 0) ++w;
    firstWord = w;
    if (w == withFree.size()) {
      AddBlock();
      w = firstWord = (blocks.size() - 1) / 64;
    }
    const std::size_t index = w * 64 + static_cast<std::size_t>(std::countr_zero(withFree[w]));
    BlockHeader* b = blocks[index];
    std::size_t sw = b->firstWord;
    while (b->free[sw] == 0) ++sw;
    b->firstWord = sw;
    const std::size_t bit = static_cast<std::size_t>(std::countr_zero(b->free[sw]));
    b->free[sw] &= b->free[sw] - 1;
    if (--b->freeSlots == 0) withFree[w] &= ~(std::uint64_t{1} << (index % 64));
    ++live;
    return Slots(b) + slotSize * (sw * 64 + bit);
  }

  void Give(void* p) {
    auto* b = reinterpret_cast<BlockHeader*>(reinterpret_cast<std::uintptr_t>(p) & ~(kBlockBytes - 1));
    const std::size_t slot = static_cast<std::size_t>(static_cast<std::byte*>(p) - Slots(b)) / slotSize;
    b->free[slot / 64] |= std::uint64_t{1} << (slot % 64);
    b->firstWord = std::min(b->firstWord, slot / 64);
    if (b->freeSlots++ == 0) {
      withFree[b->index / 64] |= std::uint64_t{1} << (b->index % 64);
      firstWord = std::min(firstWord, b->index / 64);
    }
    --live;
  }
};

// Never destroyed: objects may be freed by other static destructors at exit.
SizeClass* Classes() {
  static SizeClass* classes = [] {
    auto* c = new SizeClass[kClasses];
    for (std::size_t i = 0; i < kClasses; ++i) {
      c[i].slotSize = (i + 1) * kGrain;
      c[i].slotsPerBlock = (kBlockBytes - kHeaderBytes) / c[i].slotSize;
    }
    return c;
  }();
  return classes;
}

bool Pooled([[maybe_unused]] std::size_t size) {
#ifdef ENG_ADDRESS_SANITIZER
  return false;
#else
  return size > 0 && size <= kLargest;
#endif
}

SizeClass& ClassOf(std::size_t size) { return Classes()[(size + kGrain - 1) / kGrain - 1]; }

// Larger objects come from the global allocator, asked for the grain where its own alignment is
// less (WebAssembly's 32-bit allocator aligns to 8).
constexpr bool kAllocatorKeepsGrain = __STDCPP_DEFAULT_NEW_ALIGNMENT__ >= kGrain;
void* AllocateLarge(std::size_t size) {
  if constexpr (kAllocatorKeepsGrain)
    return ::operator new(size);
  else
    return ::operator new(size, std::align_val_t(kGrain));
}
void FreeLarge(void* p) noexcept {
  if constexpr (kAllocatorKeepsGrain)
    ::operator delete(p);
  else
    ::operator delete(p, std::align_val_t(kGrain));
}

} // namespace

void* AllocateObjectMemory(std::size_t size) {
  if (!Pooled(size)) return AllocateLarge(size);
  return ClassOf(size).Take();
}

void FreeObjectMemory(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (!Pooled(size)) {
    FreeLarge(p);
    return;
  }
  ClassOf(size).Give(p);
}

std::size_t ObjectMemoryInUse() {
  std::size_t n = 0;
#ifndef ENG_ADDRESS_SANITIZER
  for (std::size_t i = 0; i < kClasses; ++i) n += Classes()[i].live;
#endif
  return n;
}

} // namespace eng::detail
