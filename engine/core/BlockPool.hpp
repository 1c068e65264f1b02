#pragma once
// Objects of one type kept side by side in blocks of slots.
//
// Objects made one after the other lie one after the other in memory, so a pass over thousands
// of them (a step over a wall's colliders, destroying the wall) reads memory in order instead of
// jumping about the heap; giving one back is a push onto the free list. Freed slots are reused
// first, the last freed first; once every object is back, slots are handed out from the first
// block again, in order. Blocks are kept until the pool goes.
//
// One owner, one thread. Every object must be given back before the pool goes (the pool cannot
// tell live slots from free ones, so it runs no destructors of its own). Under AddressSanitizer
// free slots are poisoned, so a use after Free is still reported.
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "engine/core/Sanitizers.hpp"
#ifdef ENG_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace eng {

template <typename T, size_t kBlockSlots = 256>
class BlockPool {
public:
  BlockPool() = default;
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;
  ~BlockPool() {
#ifdef ENG_ADDRESS_SANITIZER
    for (auto& b : blocks_) ASAN_UNPOISON_MEMORY_REGION(b.get(), kBlockSlots * sizeof(Slot));
#endif
  }

  template <typename... Args>
  T* Make(Args&&... args) {
    Slot* slot = Take();
    try {
      T* o = new (slot->bytes) T(std::forward<Args>(args)...);
      ++live_;
      return o;
    } catch (...) {
      Give(slot);
      throw;
    }
  }

  void Free(T* o) {
    o->~T();
    --live_;
    Give(reinterpret_cast<Slot*>(o));
    if (live_ == 0) Rewind();
  }

  size_t blocks() const { return blocks_.size(); }
  size_t live() const { return live_; }

private:
  struct alignas(T) Slot {
    unsigned char bytes[sizeof(T)];
  };

  Slot* Take() {
    Slot* slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else {
      if (nextSlot_ == kBlockSlots) {
        ++nextBlock_;
        nextSlot_ = 0;
      }
      if (nextBlock_ == blocks_.size()) {
        blocks_.push_back(std::make_unique<Slot[]>(kBlockSlots));
        Poison(blocks_.back().get(), kBlockSlots);
      }
      slot = &blocks_[nextBlock_][nextSlot_++];
    }
#ifdef ENG_ADDRESS_SANITIZER
    ASAN_UNPOISON_MEMORY_REGION(slot, sizeof(Slot));
#endif
    return slot;
  }

  void Give(Slot* slot) {
    Poison(slot, 1);
    free_.push_back(slot);
  }

  // Every slot is free: hand them out from the start again, in memory order.
  void Rewind() {
    free_.clear();
    nextBlock_ = 0;
    nextSlot_ = 0;
  }

  static void Poison([[maybe_unused]] Slot* first, [[maybe_unused]] size_t n) {
#ifdef ENG_ADDRESS_SANITIZER
    ASAN_POISON_MEMORY_REGION(first, n * sizeof(Slot));
#endif
  }

  std::vector<std::unique_ptr<Slot[]>> blocks_;
  std::vector<Slot*> free_;
  size_t nextBlock_ = 0;
  size_t nextSlot_ = 0; // slots handed out from blocks_[nextBlock_], once it exists
  size_t live_ = 0;
};

} // namespace eng
