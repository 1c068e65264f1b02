// The renderer's bookkeeping on its own: drawables that report in any order are read back in
// hierarchy order, each once, sorted only when something joined or moved.
#include "engine/window/DrawLists.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Runner.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneQueries.hpp"
#include "engine/core/Transform.hpp"
#include "engine/input/Camera.hpp"
#include "engine/mesh/MeshComponents.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

class DrawListsTest : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    app::RegisterAllTypes();
    EngineFixture::SetUp();
    LoadScene("s", R"({"objects": [
      {"name": "A", "components": [{"type": "MeshRenderer"}]},
      {"name": "B", "components": [{"type": "Camera"}], "children": [
        {"name": "B1", "components": [{"type": "MeshRenderer"}]},
        {"name": "B2", "components": [{"type": "MeshRenderer"}, {"type": "Camera"}]}]},
      {"name": "C", "components": [{"type": "MeshRenderer"}]}]})");
  }
  MeshRenderer& Mesh(const char* name) { return *FindGameObject(name)->GetComponent<MeshRenderer>(); }
  // The scene's roots, as the renderer hands them over (one scene here).
  const DrawLists::Lists& Read() {
    roots.clear();
    for (const Ref<GameObject>& r : SceneManager::activeScene().rootGameObjects()) roots.push_back(r.Get());
    return lists.Ordered({&roots});
  }
  static std::string Names(const std::vector<Ref<MeshRenderer>>& l) {
    std::string out;
    for (const auto& r : l) out += r->gameObject().name() + " ";
    return out;
  }
  DrawLists lists;
  std::vector<GameObject*> roots;
};

TEST_F(DrawListsTest, ReportsInAnyOrderReadBackInHierarchyOrderOnce) {
  for (const char* n : {"C", "B2", "A", "B1", "C"}) lists.Join(Mesh(n), DrawableKind::Mesh);
  EXPECT_EQ(Names(Read().meshes), "A B1 B2 C ") << "C reported twice, listed once";
  EXPECT_EQ(lists.sorts(), 1);
  Read();
  EXPECT_EQ(lists.sorts(), 1) << "nothing joined or moved: no sort";

  lists.Leave(Mesh("B1"), DrawableKind::Mesh);
  EXPECT_EQ(Names(Read().meshes), "A B2 C ");
  EXPECT_EQ(lists.sorts(), 1) << "leaving keeps the order";

  // B2 moves to the root, after C: only a move report sorts again.
  FindGameObject("B2")->transform().SetParent(nullptr, true);
  lists.Moved(Mesh("B2"));
  EXPECT_EQ(Names(Read().meshes), "A C B2 ");
  EXPECT_EQ(lists.sorts(), 2);

  lists.Join(*FindGameObject("B")->GetComponent<Camera>(), DrawableKind::Camera);
  lists.Join(*FindGameObject("B2")->GetComponent<Camera>(), DrawableKind::Camera);
  ASSERT_EQ(Read().cameras.size(), 2u);
  EXPECT_EQ(Read().cameras[0]->gameObject().name(), "B");
  EXPECT_TRUE(Read().lights.empty());
}

TEST_F(DrawListsTest, ADestroyedDrawableThatNeverReportedIsDroppedWithTheNextLeave) {
  lists.Join(Mesh("A"), DrawableKind::Mesh);
  lists.Join(Mesh("C"), DrawableKind::Mesh);
  Read();
  Object::DestroyImmediate(Ref<Object>(&Mesh("A").gameObject()));
  // A's renderer went without a word to these lists (they listen to no engine): C's leave sweeps it.
  lists.Leave(Mesh("C"), DrawableKind::Mesh);
  EXPECT_TRUE(Read().meshes.empty());
}

TEST_F(DrawListsTest, TheLastScenesRootCountChangingSortsAgain) {
  lists.Join(Mesh("C"), DrawableKind::Mesh);
  lists.Join(Mesh("A"), DrawableKind::Mesh);
  Read();
  const int64_t sorts = lists.sorts();
  // An object kept across loads moves to another scene without a word to its components.
  GameObject::Create("new root");
  Read();
  EXPECT_EQ(lists.sorts(), sorts + 1);
}

} // namespace
