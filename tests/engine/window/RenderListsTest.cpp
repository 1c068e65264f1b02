// The scene renderer's lists of what to draw follow the components as they are enabled, disabled,
// moved and destroyed, in the order a walk of the tree gives, without walking the tree again.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "app/Runner.hpp"
#include "engine/anim/ParticleSystem.hpp"
#include "engine/core/DrawableEvents.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Transform.hpp"
#include "engine/input/Camera.hpp"
#include "engine/mesh/MeshComponents.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/window/SceneRenderer.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

// Joins the owners' names in list order with a space after each. Order therefore counts in every
// comparison, an object holding two components of the kind shows up twice, and an empty list gives
// an empty string.
template <typename T>
std::string Names(const std::vector<Ref<T>>& list) {
  std::string out;
  for (const Ref<T>& r : list) out += r->gameObject().name() + " ";
  return out;
}

// Two roots with nested children, every drawable kind, some objects holding two drawables.
constexpr const char* kBase = R"({"objects": [
  {"name": "A", "components": [{"type": "MeshRenderer"}, {"type": "Light"}]},
  {"name": "B", "components": [{"type": "Camera"}], "children": [
    {"name": "B1", "components": [{"type": "MeshRenderer"}, {"type": "SpriteRenderer"}], "children": [
      {"name": "B1a", "components": [{"type": "MeshRenderer"}, {"type": "ParticleSystem"}]}]},
    {"name": "B2", "components": [{"type": "MeshRenderer"}, {"type": "Camera"}, {"type": "Light"}]}]},
  {"name": "C", "components": [{"type": "MeshRenderer"}, {"type": "SpriteRenderer"}, {"type": "ParticleSystem"}]}
]})";
constexpr const char* kExtra = R"({"objects": [
  {"name": "X", "components": [{"type": "MeshRenderer"}, {"type": "Camera"}]}]})";

class RenderLists : public testing_support::EngineFixture {
protected:
  // Base is loaded at once, while Extra is only made available by name: the first check counts
  // five meshes, without X, and X comes in when a later change loads the scene. The step runs
  // before the renderer is fetched, so the tests begin with a settled tree.
  void SetUp() override {
    EngineFixture::SetUp();
    app::RegisterAllTypes();
    LoadScene("Base", kBase);
    AddScene("Extra", kExtra);
    Step();
    renderer = &SceneRenderer::Get();
    // These are plain pointers and keep nothing alive. A change that destroys an object, as one
    // does with C, must come after the last use of that name.
    for (const char* n : {"A", "B", "B1", "B1a", "B2", "C"}) objects[n] = FindGameObject(n);
  }
  // By name, found while everything was active (FindGameObject skips inactive objects).
  GameObject& Obj(const std::string& name) { return *objects.at(name); }

  // What the full walk finds (enabled components of active objects) against the renderer's lists.
  template <typename T>
  static std::string Names(const std::vector<Ref<T>>& list, bool enabledOnly) {
    std::string out;
    // The walk also returns disabled components, so its side is filtered by enabled(). The
    // renderer's side is passed unfiltered on purpose: a disabled component left behind in its
    // lists then shows up as an extra name.
    for (const Ref<T>& r : list)
      if (!enabledOnly || r->enabled()) out += r->gameObject().name() + " ";
    return out;
  }
  // Compares all five kinds by name and order. A drawable that is missing, left over or out of
  // place fails here, and the step text says after which change.
  void ExpectListsAsTheWalkFindsThem(const std::string& step) {
    const SceneRenderer::Lists& l = renderer->lists();
    EXPECT_EQ(Names(l.cameras, false), Names(engine->FindObjectsOfType<Camera>(), true)) << step;
    EXPECT_EQ(Names(l.lights, false), Names(engine->FindObjectsOfType<Light>(), true)) << step;
    EXPECT_EQ(Names(l.meshes, false), Names(engine->FindObjectsOfType<MeshRenderer>(), true)) << step;
    EXPECT_EQ(Names(l.sprites, false), Names(engine->FindObjectsOfType<SpriteRenderer>(), true)) << step;
    EXPECT_EQ(Names(l.particles, false), Names(engine->FindObjectsOfType<ParticleSystem>(), true)) << step;
  }

  SceneRenderer* renderer = nullptr;
  std::map<std::string, GameObject*> objects;
};

TEST_F(RenderLists, FollowTheTreeThroughEveryChangeWithoutSearchingIt) {
  ExpectListsAsTheWalkFindsThem("start");
  EXPECT_EQ(renderer->lists().meshes.size(), 5u);
  EXPECT_EQ(Names(renderer->lists().meshes, false), "A B1 B1a B2 C ");
  // Taken before the first change and compared after the last one. The searches this test makes
  // itself go through the engine's FindObjectsOfType and must not move the renderer's own counter.
  const int64_t walks = renderer->listRefreshes();

  // Lives outside the table because one change fills it and a later one unloads it; both lambdas
  // hold it by reference.
  Scene extra;
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // The changes build on each other, so their order matters. For instance, the meshes start as A
  // B1 B1a B2 C; moving B1 under C gives A B2 C B1 B1a, and sending A to the end of the roots
  // gives B2 C B1 B1a A. Inserting or reordering an entry changes what the later ones start from.
  const std::vector<Change> changes = {
      {"disable a renderer", [&] { Obj("B1").GetComponent<MeshRenderer>()->SetEnabled(false); }},
      {"enable it again: back in its place, not at the end",
       [&] { Obj("B1").GetComponent<MeshRenderer>()->SetEnabled(true); }},
      {"deactivate a parent: its subtree leaves", [&] { Obj("B").SetActive(false); }},
      {"reactivate it", [&] { Obj("B").SetActive(true); }},
      {"deactivate a middle object", [&] { Obj("B1").SetActive(false); }},
      {"disable a component while its object sleeps, then wake the object",
       [&] {
         // The particle system is switched off while its object is already inactive through B1.
         // When B1 wakes, B1a's mesh must return but its particles must not, which leaves only C
         // in the particle list.
         Obj("B1a").GetComponent<ParticleSystem>()->SetEnabled(false);
         Obj("B1").SetActive(true);
       }},
      {"reparent a subtree under a later root", [&] { Obj("B1").transform().SetParent(&Obj("C").transform()); }},
      {"reparent to the root: last of its scene", [&] { Obj("A").transform().SetParent(nullptr); }},
      {"move A under B2", [&] { Obj("A").transform().SetParent(&Obj("B2").transform()); }},
      {"add a component to an earlier object", [&] { Obj("B").AddComponent<MeshRenderer>(); }},
      {"a new object and a copy",
       [&] {
         Ref<GameObject> n = GameObject::Create("N");
         n->AddComponent<SpriteRenderer>();
         // C has B1 and B1a under it by now, so the copy brings a whole subtree of drawables, and
         // it stays when the original C is destroyed further down.
         Instantiate(Ref<GameObject>(&Obj("C")));
       }},
      {"destroy a component", [&] { Object::DestroyImmediate(Obj("B2").GetComponent<Light>().Get()); }},
      {"destroy an object with children", [&] { Object::Destroy(&Obj("C")); }},
      {"load a scene beside", [&] { extra = SceneManager::LoadScene("Extra", LoadSceneMode::Additive); }},
      {"keep an object across loads: it goes to the end", [&] { GameObject::DontDestroyOnLoad(Obj("B")); }},
      {"unload the scene beside", [&] { SceneManager::UnloadSceneAsync(extra); }},
  };
  for (const Change& c : changes) {
    c.apply();
    Step(2);
    ExpectListsAsTheWalkFindsThem(c.what);
  }
  EXPECT_EQ(renderer->listRefreshes(), walks) << "the tree is searched only when the renderer is made";
}

TEST_F(RenderLists, FramesWithoutChangesToDrawablesNeitherSearchNorSort) {
  // The lists are read once before the counters are taken, so that work left over from loading is
  // not counted in the loop.
  renderer->lists();
  const int64_t walks = renderer->listRefreshes(), sorts = renderer->listSorts();
  // Objects without anything to draw come and go (as a wall's colliders do while a stroke is drawn).
  for (int i = 0; i < 20; ++i) {
    GameObject::Create("Collider" + std::to_string(i));
    // Even rounds enable and odd rounds disable. Round 0 enables what is already on and changes
    // nothing, rounds 2, 4 up to 18 are the nine real joins, and the ten odd rounds only take the
    // renderer out, which needs no sort. The last round, 19, leaves B2's mesh off for the final
    // check.
    Obj("B2").GetComponent<MeshRenderer>()->SetEnabled(i % 2 == 0);
    Step();
    // Reading the lists in each round keeps the joins apart, so that several of them cannot be
    // covered by one sort.
    renderer->lists();
  }
  EXPECT_EQ(renderer->listRefreshes(), walks);
  EXPECT_EQ(renderer->listSorts(), sorts + 9) << "a sort only when the renderer joined again (nine times)";
  ExpectListsAsTheWalkFindsThem("after the colliders");
}

// Stands in for a renderer: counts what its engine's drawables tell it.
struct CountingListener final : DrawableListener {
  // Joins, leaves and moves share one counter, so an unexpected call of any sort changes the
  // total.
  int calls = 0;
  void DrawableJoined(Component&, DrawableKind) override { ++calls; }
  void DrawableLeft(Component&, DrawableKind) override { ++calls; }
  void DrawableMoved(Component&, DrawableKind) override { ++calls; }
};

using RenderListsPerEngine = testing_support::EngineFixture;

TEST_F(RenderListsPerEngine, EachEngineHearsOnlyItsOwnDrawables) {
  app::RegisterAllTypes();
  CountingListener first;
  // Must be set before the scene loads, since the joins are reported as the components come in.
  // There is one listener slot, and this takes it over for the first engine.
  engine->services().Get<DrawableEvents>().listener = &first;
  LoadScene("Extra", kExtra);
  Step();
  EXPECT_EQ(first.calls, 2) << "X's mesh renderer and camera joined";

  testing_support::EngineOptions noRenderer;
  noRenderer.systems = SystemTable::Standard();
  // The rest of the standard table stays, so this engine still loads scenes and steps but has
  // nothing that listens for drawables.
  noRenderer.systems.Remove("Renderer");
  RestartEngine(noRenderer); // no renderer in this one
  app::RegisterAllTypes();
  // Read after the restart, so anything heard while the first engine was taken down is not held
  // against the second.
  const int heard = first.calls;
  LoadScene("Base", kBase);
  Step();
  // Destroying C gives the old listener a chance to hear leaves as well as joins.
  Object::Destroy(engine->FindGameObject("C"));
  Step();
  EXPECT_EQ(first.calls, heard) << "the last engine's listener hears nothing of this one";
  EXPECT_EQ(engine->services().Find<DrawableEvents>(), nullptr) << "no renderer, no calls: nothing was even made";
  EXPECT_EQ(engine->FindSystem<SceneRenderer>(), nullptr);

  RestartEngine();
  app::RegisterAllTypes();
  SceneRenderer& renderer = SceneRenderer::Get(); // made with the engine: it hears the load
  LoadScene("Extra", kExtra);
  Step();
  EXPECT_EQ(Names(renderer.lists().meshes), "X ");
  EXPECT_EQ(Names(renderer.lists().cameras), "X ");
  EXPECT_EQ(Names(renderer.lists().lights), "");
  // The single search was made with the renderer, before the scene was loaded. X can therefore
  // only have reached the lists through the drawable events.
  EXPECT_EQ(renderer.listRefreshes(), 1);
}

} // namespace
