#pragma once
// Memory for engine objects (scene objects, components, assets) and their control blocks.
//
// Objects come in a few sizes and by the thousand (a wall's capsules are each a scene object, a
// transform, a collider and three control blocks). Here each size class keeps its slots side by
// side in blocks and always hands out the free slot lowest in memory, so objects made one after
// the other lie one after the other, whatever was made and freed before, and a pass over them (the
// frame loop, destroying a wall) reads memory in order; giving one back sets one bit. Blocks are
// kept for reuse. Objects larger than the largest class, or aligned beyond 16 bytes, use the
// global allocator.
//
// Engine objects are made and destroyed on the main thread (their ids and handles already assume
// it), and so is this memory. Under AddressSanitizer everything goes to the global allocator, so
// that uses after free and leaks of engine objects are still reported.
#include <cstddef>

namespace eng::detail {

void* AllocateObjectMemory(std::size_t size);
void FreeObjectMemory(void* p, std::size_t size) noexcept;

// Slots of the size classes currently handed out (for tests).
std::size_t ObjectMemoryInUse();

} // namespace eng::detail
