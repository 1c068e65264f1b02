// Objects made one after the other lie one after the other, freed places are reused, and the
// memory honours every object's alignment.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

#include "engine/core/BlockPool.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/ObjectMemory.hpp"
#include "engine/core/Sanitizers.hpp"
#include "engine/core/Transform.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

struct Piece {
  explicit Piece(int v, bool fail = false) : value(v) {
    if (fail) throw std::runtime_error("no piece");
  }
  int value;
  double pad[3] = {};
};

uintptr_t At(const void* p) { return reinterpret_cast<uintptr_t>(p); }

TEST(BlockPoolTest, HandsOutInOrderReusesTheLastFreedAndStartsOverWhenEmpty) {
  BlockPool<Piece, 4> pool;
  std::vector<Piece*> made;
  for (int i = 0; i < 10; ++i) made.push_back(pool.Make(i));
  EXPECT_EQ(pool.blocks(), 3u);
  EXPECT_EQ(pool.live(), 10u);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(At(made[i]) - At(made[i - 1]), sizeof(Piece)) << i;
  EXPECT_EQ(made[9]->value, 9);

  // A constructor that throws leaves nothing taken.
  EXPECT_THROW(pool.Make(99, true), std::runtime_error);
  EXPECT_EQ(pool.live(), 10u);

  Piece* second = made[1];
  Piece* sixth = made[5];
  pool.Free(second);
  pool.Free(sixth);
  EXPECT_EQ(pool.Make(20), sixth);
  EXPECT_EQ(pool.Make(21), second);
  made[1] = second;
  made[5] = sixth;

  for (Piece* p : made) pool.Free(p);
  EXPECT_EQ(pool.live(), 0u);
  EXPECT_EQ(pool.Make(30), made[0]) << "an empty pool hands out from its first block again";
  EXPECT_EQ(pool.Make(31), made[1]);
  EXPECT_EQ(pool.blocks(), 3u);
  pool.Free(made[0]);
  pool.Free(made[1]);
}

#if GTEST_HAS_DEATH_TEST // none where there is no second process (the WebAssembly build)
TEST(BlockPoolTest, AUseAfterFreeIsStillReportedUnderTheAddressChecks) {
  if (!kAddressSanitizer) GTEST_SKIP() << "only the address-checked build poisons free places";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        BlockPool<Piece> pool;
        Piece* p = pool.Make(1);
        pool.Free(p);
        volatile int v = p->value;
        (void)v;
      },
      "use-after-poison");
}

// Random sizes made and freed in random order: places never overlap (each keeps the bytes written
// into it), keep the global allocator's alignment, and all come back.
#endif

TEST(ObjectMemory, RandomMakesAndFreesNeverOverlapAndAllComeBack) {
  const size_t before = detail::ObjectMemoryInUse();
  std::mt19937 rng(7);
  struct Place {
    unsigned char* at;
    size_t size;
    unsigned char fill;
  };
  std::vector<Place> live;
  auto check = [](const Place& p) {
    for (size_t i = 0; i < p.size; ++i)
      if (p.at[i] != p.fill) return false;
    return true;
  };
  for (int op = 0; op < 40000; ++op) {
    if (live.empty() || rng() % 100 < 55) {
      const size_t size = 1 + rng() % 600;
      auto* at = static_cast<unsigned char*>(detail::AllocateObjectMemory(size));
      ASSERT_EQ(reinterpret_cast<uintptr_t>(at) % 16, 0u) << size;
      const auto fill = static_cast<unsigned char>(op);
      std::memset(at, fill, size);
      live.push_back({at, size, fill});
    } else {
      const size_t k = rng() % live.size();
      ASSERT_TRUE(check(live[k])) << "overwritten: " << live[k].size << " bytes";
      detail::FreeObjectMemory(live[k].at, live[k].size);
      live[k] = live.back();
      live.pop_back();
    }
  }
  for (const Place& p : live) {
    ASSERT_TRUE(check(p));
    detail::FreeObjectMemory(p.at, p.size);
  }
  EXPECT_EQ(detail::ObjectMemoryInUse(), before);

  // A freed place is the first one handed out again for its size, the lowest when several are free.
  if (kAddressSanitizer) return;
  std::vector<void*> row;
  for (int i = 0; i < 8; ++i) row.push_back(detail::AllocateObjectMemory(48));
  detail::FreeObjectMemory(row[5], 48);
  detail::FreeObjectMemory(row[2], 48);
  EXPECT_EQ(detail::AllocateObjectMemory(48), row[2]);
  EXPECT_EQ(detail::AllocateObjectMemory(48), row[5]);
  for (void* p : row) detail::FreeObjectMemory(p, 48);
  EXPECT_EQ(detail::ObjectMemoryInUse(), before);
}

struct alignas(64) Wide : Component {
  unsigned char bytes[40] = {};
};

class ObjectMemoryTest : public testing_support::EngineFixture {};

TEST_F(ObjectMemoryTest, ObjectsMadeInTurnLieSideBySideAndAllAlignmentsHold) {
  LoadScene("s", R"({"objects": []})");
  const size_t before = detail::ObjectMemoryInUse();
  std::vector<Ref<GameObject>> made;
  for (int i = 0; i < 300; ++i) made.push_back(GameObject::Create("Piece"));
  if (!kAddressSanitizer) {
    // Scene objects and transforms each take consecutive places of their size, block after block.
    int apart = 0;
    for (size_t i = 1; i < made.size(); ++i) {
      const intptr_t step = static_cast<intptr_t>(At(made[i].Get()) - At(made[i - 1].Get()));
      apart += step < 0 || step > static_cast<intptr_t>(sizeof(GameObject) + 16);
    }
    EXPECT_LE(apart, 3);
    EXPECT_GE(detail::ObjectMemoryInUse(), before + 3 * made.size()) << "object, transform, handle block";
  }

  Ref<Wide> wide = made[0]->AddComponent<Wide>();
  EXPECT_EQ(At(wide.Get()) % 64, 0u);

  for (auto& g : made) Object::DestroyImmediate(g);
  made.clear();
  wide = {};
  Step();
  EXPECT_EQ(detail::ObjectMemoryInUse(), before) << "every place is back once the frame has run";
}

} // namespace
