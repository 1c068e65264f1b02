// AutoTiling: the material copy it owns, the tiling it computes from size and texture, and
// what happens when someone else replaces the material.
#include "game/wall/AutoTiling.hpp"

#include <gtest/gtest.h>

#include "engine/EngineTypes.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/CoreTypes.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/mesh/MeshComponents.hpp"
#include "engine/render/DrawTypes.hpp"
#include "engine/render/RenderTypes.hpp"
#include "engine/render/Texture2D.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

// Each test builds its cube with MakeCube, steps frames and then reads the material on the
// renderer. Component work happens during Step, so a change made by a test shows its effect after
// the next one.
class AutoTilingTest : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The engine's types must be registered before MakeCube loads a scene that names MeshFilter
    // and MeshRenderer.
    RegisterEngineTypes();
    RegisterAutoTilingType();
  }
  // A unit cube scaled (4, 1, 2) with a 256 x 256 texture on material "brick".
  Ref<AutoTiling> MakeCube(AutoTiling::RepeatAxis axis, float count) {
    LoadScene("s", R"({"objects": [{"name": "Box", "scale": [4, 1, 2], "components": [
      {"type": "MeshFilter", "Mesh": {"asset": "builtin:cube"}}, {"type": "MeshRenderer"}]}]})");
    box = FindGameObject("Box");
    original = Assets::Create<Material>("brick");
    original->SetMainTexture(Assets::Create<Texture2D>(256, 256));
    // A marker: none of the tilings computed in these tests is (9, 9), so finding it later means
    // that no tiling was written.
    original->SetMainTextureScale({9, 9});
    box->GetComponent<MeshRenderer>()->SetSharedMaterial(original);
    Ref<AutoTiling> t = box->AddComponent<AutoTiling>();
    // Axis and count are set before the caller's first Step, so the first tiling already uses
    // them.
    t->repeatAxis = axis;
    t->repeatCount = count;
    return t;
  }
  // Asks the renderer anew each time: the original before the first Step, the component's copy
  // after it, or whatever a test has put there since.
  Ref<Material> rendered() { return box->GetComponent<MeshRenderer>()->sharedMaterial(); }
  // Null until MakeCube has run, so rendered() must not be called before it.
  GameObject* box = nullptr;
  Ref<Material> original;
};

struct TileCase {
  const char* name;
  AutoTiling::RepeatAxis axis;
  float count;
  // The expected result, compared exactly; the values used are all exact in binary floating point.
  Vector2 tiling;
};

class Tiling : public AutoTilingTest, public ::testing::WithParamInterface<TileCase> {};

TEST_P(Tiling, FollowsScaleAndTextureSize) {
  const TileCase c = GetParam();
  Ref<AutoTiling> t = MakeCube(c.axis, c.count);
  Step(1);
  ASSERT_TRUE(t->isInitialized());
  Ref<Material> clone = rendered();
  EXPECT_FALSE(clone == original);
  EXPECT_EQ(clone->name(), "brick_clone");
  EXPECT_EQ(clone->hideFlags(), HideFlags::HideAndDontSave);
  // The copy takes its start values from the original, so this also shows that the computed tiling
  // went to the copy alone.
  EXPECT_EQ(original->mainTextureScale(), Vector2(9, 9)) << "the original is never touched";
  EXPECT_EQ(clone->mainTextureScale(), c.tiling);
}

// With the cube at X = 4, Y = 1, Z = 2 and a square texture, X gives 4 / 2 = 2, Y gives 1 / 4 and
// Z gives 2 / 4. Three repeats along X need 3 * 2 / 4 = 1.5 along Z, and two along Z need 2 * 4 /
// 2 = 4 along X.
INSTANTIATE_TEST_SUITE_P(Axes, Tiling,
                         ::testing::Values(TileCase{"X", AutoTiling::RepeatAxis::X, 1, {2, 1}},
                                           TileCase{"XZRepeatedX", AutoTiling::RepeatAxis::XZ_RepeatedX, 3, {3, 1.5f}},
                                           TileCase{"Y", AutoTiling::RepeatAxis::Y, 1, {1, 0.25f}},
                                           TileCase{"Z", AutoTiling::RepeatAxis::Z, 1, {1, 0.5f}},
                                           TileCase{"XZRepeatedZ", AutoTiling::RepeatAxis::XZ_RepeatedZ, 2, {4, 2}},
                                           // No repeats asked for: the copy keeps the tiling it was copied with.
                                           TileCase{
                                               "XZRepeatedZZero", AutoTiling::RepeatAxis::XZ_RepeatedZ, 0, {9, 9}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutoTilingTest, RecomputesOnlyWhenTheTransformChanged) {
  Ref<AutoTiling> t = MakeCube(AutoTiling::RepeatAxis::X, 1);
  Step(2);
  // Written straight into the copy as a marker, which a recompute would overwrite with (2, 1).
  rendered()->SetMainTextureScale({5, 5});
  Step(1);
  EXPECT_EQ(rendered()->mainTextureScale(), Vector2(5, 5)) << "no change, no recompute";
  box->transform().SetLocalScale({8, 1, 2});
  Step(1);
  // The new scale gives 8 / 2 = 4.
  EXPECT_EQ(rendered()->mainTextureScale(), Vector2(4, 1));
}

// The exchange takes two frames: the first finds the foreign material, deletes the old copy and
// leaves the component uninitialized, and the second copies the new material. Neither frame would
// do this without the scale change, as an unchanged transform starts no tiling.
TEST_F(AutoTilingTest, ReplacedMaterialIsClonedAgainAndOldCloneDeleted) {
  Ref<AutoTiling> t = MakeCube(AutoTiling::RepeatAxis::X, 1);
  Step(1);
  Ref<Material> firstClone = rendered();
  auto other = Assets::Create<Material>("stone");
  other->SetMainTexture(Assets::Create<Texture2D>(128, 256));
  box->GetComponent<MeshRenderer>()->SetSharedMaterial(other);
  box->transform().SetLocalScale({4, 1, 2.5f}); // the next tiling notices the replacement
  Step(1);
  EXPECT_FALSE(firstClone.isAlive()) << "its own copy is deleted";
  EXPECT_FALSE(t->isInitialized());
  Step(1);
  ASSERT_TRUE(t->isInitialized());
  EXPECT_EQ(rendered()->name(), "stone_clone");
  // The component deletes its own copy but not the material that someone else installed.
  EXPECT_TRUE(other.isAlive());
  // Tiling follows at the next transform change: X = 4, Z = 2, 128 x 256 texel ratio.
  box->transform().SetLocalScale({4, 1, 2});
  Step(1);
  // The sides give 4 / 2 = 2, and the texture, half as wide as it is high, doubles that to 4.
  EXPECT_EQ(rendered()->mainTextureScale(), Vector2(4, 1));
}

TEST_F(AutoTilingTest, DestroyDeletesTheCloneAndUpdateMaterialRetiles) {
  Ref<AutoTiling> t = MakeCube(AutoTiling::RepeatAxis::X, 1);
  Step(1);
  Ref<Material> clone = rendered();
  // UpdateMaterial installs a material and tiles it; it is not the component's own copy, so the
  // next tiling sees a replacement.
  t->UpdateMaterial(clone);
  EXPECT_EQ(clone->mainTextureScale(), Vector2(2, 1));
  // Removes the component and not the box. The frame that follows lets the destruction take place
  // before the materials are checked.
  Object::Destroy(Ref<Object>(t.Get()));
  Step(1);
  EXPECT_FALSE(clone.isAlive());
  EXPECT_TRUE(original.isAlive());
}

TEST_F(AutoTilingTest, CloneWithoutDontSaveFlagsIsKeptAndLogged) {
  Ref<AutoTiling> t = MakeCube(AutoTiling::RepeatAxis::X, 1);
  Step(1);
  Ref<Material> clone = rendered();
  // The hide flags decide whether the copy is deleted with its component. Once they are cleared,
  // the copy stays alive and a log line names it.
  clone->SetHideFlags(HideFlags::None);
  Object::Destroy(Ref<Object>(t.Get()));
  Step(1);
  EXPECT_TRUE(clone.isAlive());
  EXPECT_TRUE(log->Contains("flag of brick_clone isn't DontSave"));
}

TEST_F(AutoTilingTest, MissingTextureOrFlatObjectLeavesTilingAlone) {
  Ref<AutoTiling> t = MakeCube(AutoTiling::RepeatAxis::X, 1);
  // Removed before the first Step, so the copy is made without a texture and there is no texel
  // size to compute from.
  original->SetMainTexture(Ref<Texture2D>());
  Step(1);
  EXPECT_EQ(rendered()->mainTextureScale(), Vector2(9, 9));
  // The texture goes on the copy, which no longer follows the original. That leaves the flat scale
  // as the one reason for not tiling: 4 / 0 is not finite.
  rendered()->SetMainTexture(Assets::Create<Texture2D>(64, 64));
  box->transform().SetLocalScale({4, 1, 0});
  Step(1);
  EXPECT_EQ(rendered()->mainTextureScale(), Vector2(9, 9)) << "Z = 0 gives no finite tiling";
}

} // namespace
