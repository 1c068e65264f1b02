#include "engine/input/EventSystem.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Registry.hpp"
#include "engine/physics/Physics.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

std::vector<std::string>* g_events = nullptr;

// Writes every pointer event it receives as "Name:event:pointer".
class Recorder : public Component,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
  void Note(const char* what, const PointerEventData& e) {
    g_events->push_back(gameObject().name() + ":" + what + ":" + std::to_string(e.pointerId));
    last = e.pointerCurrentRaycast.worldPosition;
  }
  void OnPointerEnter(PointerEventData& e) override { Note("enter", e); }
  void OnPointerExit(PointerEventData& e) override { Note("exit", e); }
  void OnPointerDown(PointerEventData& e) override { Note("down", e); }
  void OnPointerUp(PointerEventData& e) override { Note("up", e); }
  void OnPointerClick(PointerEventData& e) override { Note("click", e); }
  void OnBeginDrag(PointerEventData& e) override { Note("begindrag", e); }
  void OnDrag(PointerEventData& e) override { Note("drag", e); }
  void OnEndDrag(PointerEventData& e) override { Note("enddrag", e); }
  Vector3 last{0};
};

// A stand-in for the user interface's raycaster: everything left of x = 100 is `target`.
class LeftStrip : public Raycaster {
public:
  Ref<GameObject> target;
  bool Raycast(Vector2 p, RaycastResult& hit) override {
    if (p.x >= 100) return false;
    hit.gameObject = target;
    return true;
  }
  int sortOrder() const override { return 100; }
};

class EventSystemTest : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    g_events = &events;
    RegisterPhysicsTypes();
    RegisterInputTypes();
    TypeRegistry::Get().Add<Recorder>("Recorder");
    // Looking down from 20 units: two boxes on the ground, A at x = -3 and B at x = 3, and a
    // child of A without handlers of its own.
    LoadScene("s", R"({"objects": [
      {"name": "Camera", "tag": "MainCamera", "position": [0, 20, 0], "rotation": [90, 0, 0],
       "components": [{"type": "Camera"}, {"type": "PhysicsRaycaster"}]},
      {"name": "A", "position": [-3, 0, 0], "components": [{"type": "BoxCollider", "size": [4, 1, 4]}, {"type": "Recorder"}],
       "children": [{"name": "Knob", "position": [0, 0, 3], "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]}]},
      {"name": "B", "position": [3, 0, 0], "components": [{"type": "BoxCollider", "size": [4, 1, 4]}, {"type": "Recorder"}]}]})");
  }
  void TearDown() override {
    g_events = nullptr;
    EngineFixture::TearDown();
  }
  std::vector<std::string> events;
};

} // namespace

TEST_F(EventSystemTest, AStrokeSendsPressDragAndReleaseToThePressedObject) {
  auto& input = ScriptedPointerInput::Get();
  // From A across to B: the drag stays with A, the release goes to A, no click (it moved away).
  Step(input.StrokeWorld(0, {{-3, 0.5f, 0}, {-2, 0.5f, 0}, {3, 0.5f, 0}}) + 1);
  EXPECT_EQ(events, (std::vector<std::string>{"A:enter:0", "A:down:0", "A:begindrag:0", "A:drag:0", "A:exit:0",
                                              "B:enter:0", "A:drag:0", "A:up:0", "A:enddrag:0", "B:exit:0"}));
  // Each event carries where the pointer's ray hits now.
  auto b = FindGameObject("A")->GetComponent<Recorder>();
  EXPECT_NEAR(b->last.x, 3, 1e-3f);
  EXPECT_NEAR(b->last.y, 0.5f, 1e-3f);
}

TEST_F(EventSystemTest, FingersAreSeparatePointersAndATapClicks) {
  auto& input = ScriptedPointerInput::Get();
  input.StrokeWorld(0, {{-3, 0.5f, 0}});
  input.StrokeWorld(1, {{3, 0.5f, 0}});
  // A touch on the child without handlers reaches its parent.
  input.StrokeWorld(2, {{-3, 0.5f, 3}}, 3);
  Step(6);
  EXPECT_EQ(events, (std::vector<std::string>{"A:enter:0", "A:down:0", "B:enter:1", "B:down:1", "A:up:0", "A:click:0",
                                              "A:exit:0", "B:up:1", "B:click:1", "B:exit:1", "A:enter:2", "A:down:2",
                                              "A:up:2", "A:click:2", "A:exit:2"}));
}

TEST_F(EventSystemTest, RaycastersInFrontWinAndNothingUnderThePointerIsAnEmptyHit) {
  LeftStrip strip;
  strip.target = Ref<GameObject>(FindGameObject("B"));
  EventSystem::Get().AddRaycaster(&strip);
  auto& input = ScriptedPointerInput::Get();
  input.Stroke(0, {{50, 960}}); // over A in the world, but inside the strip
  Step(3);
  EXPECT_EQ(events, (std::vector<std::string>{"B:enter:0", "B:down:0", "B:up:0", "B:click:0", "B:exit:0"}));
  EventSystem::Get().RemoveRaycaster(&strip);

  events.clear();
  std::vector<RaycastResult> hits;
  EventSystem::Get().RaycastAll({540, 1900}, hits); // the ground beyond the boxes: no collider
  EXPECT_TRUE(hits.empty());
}

TEST_F(EventSystemTest, AHandlerThatFailsIsLoggedAndTheRestGoOn) {
  struct Thrower : Component, IPointerDownHandler {
    void OnPointerDown(PointerEventData&) override { throw std::runtime_error("boom"); }
  };
  FindGameObject("A")->AddComponent<Thrower>();
  auto& input = ScriptedPointerInput::Get();
  Step(input.StrokeWorld(0, {{-3, 0.5f, 0}}) + 1);
  EXPECT_EQ(events, (std::vector<std::string>{"A:enter:0", "A:down:0", "A:up:0", "A:click:0", "A:exit:0"}));
  ASSERT_EQ(log->errorLines().size(), 1u);
  EXPECT_NE(log->errorLines()[0].find("boom"), std::string::npos);
}
