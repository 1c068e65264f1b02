#pragma once
// The event system: turns pointer input into pointer events on the objects under the pointers.
//
// Input reaches it as pointer samples (down, move, up) from the window, from scripted input in
// headless runs and tests, or from any other source that calls Feed. In the frame's input phase
// it processes the samples in arrival order; for each it asks every raycaster for its nearest hit
// under the pointer, takes the front one (highest sort order, then highest depth, then nearest),
// and sends enter/exit, down, begin-drag/drag/end-drag, up and click events to the handlers
// (PointerEvents.hpp).
//
// Raycasters are the extension point: the physics one (PhysicsRaycaster, a component on the
// camera) has sort order 0; the user interface adds its own in front.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/EngineSystem.hpp"
#include "engine/core/Reactive.hpp"
#include "engine/input/Camera.hpp"
#include "engine/input/PointerEvents.hpp"

namespace eng {

// Finds the nearest object that it knows under a screen point.
class Raycaster {
public:
  virtual ~Raycaster() = default;
  // Fills `hit` and returns true when something is under the point.
  virtual bool Raycast(Vector2 screenPoint, RaycastResult& hit) = 0;
  // Higher is in front: the user interface's raycaster sorts above the physics one.
  virtual int sortOrder() const = 0;
};

// The physics raycaster: a component on a camera's object (or anywhere, with the main camera
// then) that casts the ray through the screen point against colliders (Physics::Raycast), limited
// to the camera's culling mask and `eventMask`. It takes part while it is enabled and active.
// File fields: "EventMask" (layer bits; -1: all), "MaxDistance" (0: the camera's far clip).
class PhysicsRaycaster final : public Component, public Raycaster {
public:
  int32_t eventMask = -1;
  float maxDistance = 0;

  bool Raycast(Vector2 screenPoint, RaycastResult& hit) override;
  int sortOrder() const override { return 0; }
  // Its object's camera, else the main camera (null when there is none).
  Camera* eventCamera() const;

protected:
  void OnEnable() override;
  void OnDisable() override;
};

// A press or a release as observers see it, after the handlers ran (sounds, input guards).
struct PointerPressEvent {
  enum class Kind { Down, Up } kind = Kind::Down;
  int pointerId = 0;
  Vector2 position{0};
  Ref<GameObject> hit;     // under the pointer when it went down
  Ref<GameObject> pressed; // took the down (a down or click handler); empty when none did
  bool clicked = false;    // Up: a click was delivered to `pressed`
  float time = 0;          // unscaled seconds
};

struct PointerSample {
  enum class Phase { Down, Move, Up, Cancel } phase = Phase::Down;
  int pointerId = 0; // -1: mouse; 0, 1, ...: fingers
  Vector2 position{0};
};

class EventSystem final : public EngineSystem {
public:
  EventSystem();
  ~EventSystem() override;
  static EventSystem& Get();  // the running engine's
  static EventSystem* Find(); // null when no engine or none made yet

  void Input() override;
  void Shutdown() override;

  // Queues one pointer sample for the next input phase (or the current one, while it runs).
  void Feed(const PointerSample& s);
  void Feed(PointerSample::Phase phase, int pointerId, Vector2 screen) {
    Feed(PointerSample{phase, pointerId, screen});
  }
  // Processes queued samples now (the input phase calls it).
  void ProcessQueued();

  // Raycasters: kept in the order added; the system never owns them.
  void AddRaycaster(Raycaster* r);
  // How a ray is cast into the world (the physics world's casts, handed over when the system is
  // made; the input part does not know physics): the nearest hit within `maxDistance` among the
  // layers of `layerMask`, into `hit` (object, distance, world position and normal). None: no hit.
  using WorldRaycast = std::function<bool(const Ray& ray, float maxDistance, int layerMask, RaycastResult& hit)>;
  void SetWorldRaycast(WorldRaycast cast) { worldRaycast_ = std::move(cast); }
  bool CastWorldRay(const Ray& ray, float maxDistance, int layerMask, RaycastResult& hit) const {
    return worldRaycast_ && worldRaycast_(ray, maxDistance, layerMask, hit);
  }
  void RemoveRaycaster(Raycaster* r);
  const std::vector<Raycaster*>& raycasters() const { return raycasters_; }

  // Every hit under the point, front first.
  void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& out);
  // The object under a pointer that is down (or was last seen), or empty.
  Ref<GameObject> CurrentObjectUnder(int pointerId) const;
  bool IsPointerDown(int pointerId) const;
  int pointersDown() const;

  // Pixels a pointer must move from where it went down before dragging begins.
  float pixelDragThreshold = 10;
  // Seconds within which a second click counts as a double click.
  float doubleClickTime = 0.3f;
  // False turns pointer processing off (samples are dropped).
  bool sendPointerEvents = true;
  // Every press and release, after its handlers ran.
  Subject<PointerPressEvent> onPress;

private:
  struct Pointer {
    PointerEventData data;
    bool down = false;
  };
  void Process(const PointerSample& s);
  void Down(Pointer& p);
  void Move(Pointer& p);
  void Up(Pointer& p, bool cancelled);
  void UpdateEnter(Pointer& p, const Ref<GameObject>& now);
  RaycastResult Front(Vector2 screen);

  std::deque<PointerSample> queue_;
  std::map<int, Pointer> pointers_;
  std::vector<Raycaster*> raycasters_;
  WorldRaycast worldRaycast_;
  bool processing_ = false;
};

// Sends one event to the first handler of interface H on `target` or its ancestors; returns
// the object that handled it (empty if none did). Errors of handlers are logged; the caller goes on.
template <typename H>
Ref<GameObject> ExecuteHierarchy(const Ref<GameObject>& target, PointerEventData& e,
                                 void (H::*method)(PointerEventData&));
// The first object from `target` up that has a component implementing H.
template <typename H>
Ref<GameObject> GetEventHandler(const Ref<GameObject>& target);

// Drives the event system from a script of pointer samples, one frame at a time: a stroke is a
// list of points given as screen pixels, or as world points seen through a camera; the first
// point goes down, each later one moves one frame apart, and the pointer lifts after the last.
// Lives as an engine system so scripted input runs in the input phase like real input.
class ScriptedPointerInput final : public EngineSystem {
public:
  static ScriptedPointerInput& Get();

  // Samples for frame `frame` after the next input phase (0 = the next one).
  void At(int frame, PointerSample s);
  // A stroke of pointer `pointerId` starting `startFrame` frames from now, `framesPerPoint`
  // frames between points. Returns the frame (relative to now) of the lift.
  int Stroke(int pointerId, const std::vector<Vector2>& screenPoints, int startFrame = 0, int framesPerPoint = 1);
  // The same with world points, projected by `camera` when each point is fed (empty: Camera::main() then).
  int StrokeWorld(int pointerId, const std::vector<Vector3>& worldPoints, int startFrame = 0, int framesPerPoint = 1,
                  Ref<Camera> camera = {});
  bool idle() const { return pending_.empty(); }

  void Input() override;

private:
  struct Pending {
    int64_t frame;
    PointerSample sample;
    bool world = false;
    Vector3 worldPoint{0};
    Ref<Camera> camera;
  };
  std::vector<Pending> pending_;
};

} // namespace eng

#include "engine/input/EventSystemDetail.hpp"
