/*
 * Turns queued pointer samples into enter, exit, down, drag, up and click calls on scene objects,
 * and replays scripted strokes through the same queue. Feed only stores a sample; ProcessQueued
 * takes samples one by one, casts through the registered raycasters for the front hit, and lets
 * the sample's phase pick the handlers to call. What a pointer is over, pressing or dragging is
 * kept per pointer id between samples, so the order of samples decides the result. Handlers may
 * feed samples or destroy objects midway, which is why references are tested again after calls.
 * Scripted world points become pixels only when their frame arrives.
 */
#include "engine/input/EventSystem.hpp"

#include <algorithm>

#include "engine/core/Engine.hpp"
#include "engine/core/Registry.hpp"
#include "engine/core/Time.hpp"

namespace eng {

// ---- PhysicsRaycaster

Camera* PhysicsRaycaster::eventCamera() const {
  // A camera on the same object that is disabled or inactive is passed over, and the main camera
  // is used instead.
  if (Ref<Camera> own = GetComponent<Camera>(); own.isAlive() && own->isActiveAndEnabled()) return own.Get();
  return Camera::main();
}

bool PhysicsRaycaster::Raycast(Vector2 screenPoint, RaycastResult& hit) {
  Camera* cam = eventCamera();
  if (!cam) return false;
  // A camera that covers part of the screen takes no hits outside its own viewport.
  if (!cam->pixelRect().Contains(screenPoint)) return false;
  const Ray ray = cam->ScreenPointToRay(screenPoint);
  // The ray starts on the near plane, so the far plane is only far minus near away: with planes at
  // 0.3 and 1000 the reach is 999.7. A maxDistance of zero or less selects this.
  const float dist = maxDistance > 0 ? maxDistance : cam->farClipPlane - cam->nearClipPlane;
  // A layer must be set in both masks to be hit; a mask of -1 leaves the other one to decide.
  if (!EventSystem::Get().CastWorldRay(ray, dist, cam->cullingMask & eventMask, hit)) return false;
  hit.screenPosition = screenPoint;
  return true;
}

void PhysicsRaycaster::OnEnable() { EventSystem::Get().AddRaycaster(this); }

void PhysicsRaycaster::OnDisable() {
  // Find rather than Get, because a component may be disabled while no engine is current, and
  // there is then nothing to leave.
  if (EventSystem* es = EventSystem::Find()) es->RemoveRaycaster(this);
}

// ---- EventSystem

EventSystem::EventSystem() = default;
EventSystem::~EventSystem() = default;

EventSystem& EventSystem::Get() { return Engine::Get().System<EventSystem>(); }

EventSystem* EventSystem::Find() {
  Engine* e = Engine::Current();
  return e ? e->FindSystem<EventSystem>() : nullptr;
}

void EventSystem::Input() { ProcessQueued(); }

// Forgets pointers without sending up or exit events. The raycaster list is left alone, since
// raycasters remove themselves.
void EventSystem::Shutdown() {
  queue_.clear();
  pointers_.clear();
}

void EventSystem::Feed(const PointerSample& s) { queue_.push_back(s); }

void EventSystem::ProcessQueued() {
  if (processing_) return; // a handler feeding more: the running loop picks it up
  processing_ = true;
  // A destructor clears the flag so that it also drops when an exception leaves the loop;
  // otherwise later calls would return at once and the queue would never drain.
  struct Reset {
    bool& b;
    ~Reset() { b = false; }
  } reset{processing_};
  while (!queue_.empty()) {
    // Copied out because pop_front destroys the element, and removed before processing so that
    // handlers see a queue without it.
    PointerSample s = queue_.front();
    queue_.pop_front();
    // Tested for each sample, so a handler that clears sendPointerEvents also drops the samples
    // queued behind its own.
    if (sendPointerEvents) Process(s);
  }
}

void EventSystem::AddRaycaster(Raycaster* r) {
  // Null and repeated additions are ignored, so one raycaster cannot report the same hit twice.
  if (r && std::find(raycasters_.begin(), raycasters_.end(), r) == raycasters_.end()) raycasters_.push_back(r);
}

void EventSystem::RemoveRaycaster(Raycaster* r) { std::erase(raycasters_, r); }

void EventSystem::RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& out) {
  out.clear();
  // A raycaster may remove itself while casting (its object destroyed by a handler): walk a copy.
  const std::vector<Raycaster*> casters = raycasters_;
  for (Raycaster* r : casters) {
    // The copy may hold a pointer that was removed during an earlier cast; it is only compared
    // here, not followed.
    if (std::find(raycasters_.begin(), raycasters_.end(), r) == raycasters_.end()) continue;
    RaycastResult hit;
    bool found = false;
    Guarded("pointer raycast", [&] { found = r->Raycast(screenPoint, hit); });
    if (!found || !hit.isValid()) continue;
    // These three are filled in here for every hit, so a raycaster has to supply only the object,
    // its distance and, where it matters, the depth.
    hit.module = r;
    hit.sortOrder = r->sortOrder();
    hit.screenPosition = screenPoint;
    out.push_back(hit);
  }
  // Distance counts only between equals: a hit with sort order 1 at distance 50 comes before one
  // with sort order 0 at distance 2. Full ties keep the order in which the raycasters were added.
  std::stable_sort(out.begin(), out.end(), [](const RaycastResult& a, const RaycastResult& b) {
    if (a.sortOrder != b.sortOrder) return a.sortOrder > b.sortOrder;
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.distance < b.distance;
  });
}

RaycastResult EventSystem::Front(Vector2 screen) {
  std::vector<RaycastResult> hits;
  RaycastAll(screen, hits);
  if (hits.empty()) {
    RaycastResult none;
    none.screenPosition = screen;
    return none;
  }
  return hits.front();
}

Ref<GameObject> EventSystem::CurrentObjectUnder(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? Ref<GameObject>() : it->second.data.pointerCurrentRaycast.gameObject;
}

bool EventSystem::IsPointerDown(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it != pointers_.end() && it->second.down;
}

int EventSystem::pointersDown() const {
  int n = 0;
  for (auto& [id, p] : pointers_) n += p.down;
  return n;
}

void EventSystem::Process(const PointerSample& s) {
  // The first sample of an id creates its record and takes over the position, so its delta is zero
  // instead of a jump from the origin.
  auto [it, added] = pointers_.try_emplace(s.pointerId);
  Pointer& p = it->second;
  PointerEventData& e = p.data;
  if (added) {
    e.pointerId = s.pointerId;
    e.position = s.position;
  }
  // Must precede the position update: going from x 100 to x 130 gives 30.
  e.delta = s.position - e.position;
  e.position = s.position;
  e.used = false;
  // Cast for every phase, releases included, because Up compares what is under the pointer now
  // with what was pressed.
  e.pointerCurrentRaycast = Front(s.position);
  switch (s.phase) {
  case PointerSample::Phase::Down:
    if (p.down) Up(p, true); // a down without an up: end the old press first
    UpdateEnter(p, e.pointerCurrentRaycast.gameObject);
    Down(p);
    break;
  case PointerSample::Phase::Move:
    UpdateEnter(p, e.pointerCurrentRaycast.gameObject);
    if (p.down) Move(p);
    break;
  case PointerSample::Phase::Up:
  case PointerSample::Phase::Cancel:
    if (p.down) Up(p, s.phase == PointerSample::Phase::Cancel);
    // A finger that lifts leaves: nothing stays under it. The mouse stays where it is.
    if (s.pointerId >= 0) {
      // Sends the exit event first; the erase then destroys the record that p and e refer to, so
      // nothing may use them afterwards.
      UpdateEnter(p, {});
      pointers_.erase(s.pointerId);
    }
    break;
  }
}

void EventSystem::UpdateEnter(Pointer& p, const Ref<GameObject>& now) {
  PointerEventData& e = p.data;
  // Returns when the pointer stays on the same living object or stays over nothing. If the entered
  // object has been destroyed the code goes on, so the dead reference is replaced, though no exit
  // is sent for it.
  if (now == e.pointerEnter && (now.isAlive() || e.pointerEnter.isNull())) return;
  Ref<GameObject> old = e.pointerEnter;
  // Stored before either call, so the exit handler already finds the new object in pointerEnter.
  e.pointerEnter = now;
  if (old.isAlive()) ExecuteHierarchy<IPointerExitHandler>(old, e, &IPointerExitHandler::OnPointerExit);
  if (now.isAlive()) ExecuteHierarchy<IPointerEnterHandler>(now, e, &IPointerEnterHandler::OnPointerEnter);
}

void EventSystem::Down(Pointer& p) {
  PointerEventData& e = p.data;
  p.down = true;
  e.delta = Vector2(0);
  e.pressPosition = e.position;
  e.pointerPressRaycast = e.pointerCurrentRaycast;
  e.eligibleForClick = true;
  e.dragging = false;
  const Ref<GameObject> hit = e.pointerCurrentRaycast.gameObject;
  e.rawPointerPress = hit;
  Ref<GameObject> press = ExecuteHierarchy<IPointerDownHandler>(hit, e, &IPointerDownHandler::OnPointerDown);
  // When no object takes the down event, the nearest click handler counts as pressed, so an object
  // that implements only the click interface can still be clicked.
  if (press.isNull()) press = GetEventHandler<IPointerClickHandler>(hit);
  const float now = Time::unscaledTime();
  if (press.isAlive() && press == e.pointerPress && now - e.clickTime < doubleClickTime)
    ++e.clickCount;
  else
    e.clickCount = 1;
  e.clickTime = now;
  e.pointerPress = press;
  // Looked up apart from the press, so a button can be pressed while one of its ancestors stands
  // ready to be dragged.
  e.pointerDrag = GetEventHandler<IDragHandler>(hit);
  if (onPress.hasObservers())
    onPress.OnNext({PointerPressEvent::Kind::Down, e.pointerId, e.position, hit, press, false, now});
}

void EventSystem::Move(Pointer& p) {
  PointerEventData& e = p.data;
  if (!e.pointerDrag.isAlive()) return;
  if (!e.dragging) {
    const Vector2 moved = e.position - e.pressPosition;
    // Compares squares to avoid a root. With a threshold of 10, a move of (6, 7) gives 85 and
    // waits, while (6, 8) gives 100 and starts the drag.
    if (glm::dot(moved, moved) < pixelDragThreshold * pixelDragThreshold) return;
    ExecuteHierarchy<IBeginDragHandler>(e.pointerDrag, e, &IBeginDragHandler::OnBeginDrag);
    e.dragging = true;
  }
  // The sample that crosses the threshold goes on to here, so begin-drag and the first drag event
  // come from the same sample.
  if (e.delta == Vector2(0)) return;
  // Dragging something other than what was pressed releases the press without a click.
  if (!(e.pointerPress == e.pointerDrag)) {
    // pointerPress is emptied below, so the up event is sent once, however many moves follow.
    if (e.pointerPress.isAlive())
      ExecuteHierarchy<IPointerUpHandler>(e.pointerPress, e, &IPointerUpHandler::OnPointerUp);
    e.eligibleForClick = false;
    e.pointerPress = {};
    e.rawPointerPress = {};
  }
  // Tested again because the handlers called above may have destroyed the object.
  if (e.pointerDrag.isAlive()) ExecuteHierarchy<IDragHandler>(e.pointerDrag, e, &IDragHandler::OnDrag);
}

void EventSystem::Up(Pointer& p, bool cancelled) {
  PointerEventData& e = p.data;
  // Cleared first, so IsPointerDown already answers false inside the up, click and end-drag
  // handlers.
  p.down = false;
  if (e.pointerPress.isAlive()) ExecuteHierarchy<IPointerUpHandler>(e.pointerPress, e, &IPointerUpHandler::OnPointerUp);
  const Ref<GameObject> clickHandler = GetEventHandler<IPointerClickHandler>(e.pointerCurrentRaycast.gameObject);
  // Copied now because the fields are emptied before observers are told.
  const Ref<GameObject> pressed = e.pointerPress, hit = e.pointerPressRaycast.gameObject;
  // The release must resolve to the same click handler as the press: pressing a button and letting
  // go elsewhere sends up but no click. An object that is both pressed and dragged stays eligible.
  const bool click = !cancelled && e.eligibleForClick && e.pointerPress.isAlive() && e.pointerPress == clickHandler;
  if (click) ExecuteHierarchy<IPointerClickHandler>(e.pointerPress, e, &IPointerClickHandler::OnPointerClick);
  if (e.dragging && e.pointerDrag.isAlive())
    ExecuteHierarchy<IEndDragHandler>(e.pointerDrag, e, &IEndDragHandler::OnEndDrag);
  e.eligibleForClick = false;
  e.dragging = false;
  e.pointerPress = {};
  e.rawPointerPress = {};
  e.pointerDrag = {};
  if (onPress.hasObservers())
    onPress.OnNext({PointerPressEvent::Kind::Up, e.pointerId, e.position, hit, pressed, click, Time::unscaledTime()});
}

// ---- ScriptedPointerInput

ScriptedPointerInput& ScriptedPointerInput::Get() { return Engine::Get().System<ScriptedPointerInput>(); }

namespace {
// With the clock at frame 7, a script offset of 0 is due in frame 8.
int64_t NextInputFrame() { return Engine::Get().clock.frame + 1; }
} // namespace

void ScriptedPointerInput::At(int frame, PointerSample s) {
  pending_.push_back({NextInputFrame() + frame, s, false, Vector3(0), {}});
}

// Three points from frame 0 at two frames per point go down at 0, move at 2 and 4, and lift at 6,
// which is returned. An empty list queues nothing and returns startFrame.
int ScriptedPointerInput::Stroke(int pointerId, const std::vector<Vector2>& points, int startFrame,
                                 int framesPerPoint) {
  if (points.empty()) return startFrame;
  int f = startFrame;
  for (size_t i = 0; i < points.size(); ++i, f += framesPerPoint)
    At(f, {i == 0 ? PointerSample::Phase::Down : PointerSample::Phase::Move, pointerId, points[i]});
  At(f, {PointerSample::Phase::Up, pointerId, points.back()});
  return f;
}

int ScriptedPointerInput::StrokeWorld(int pointerId, const std::vector<Vector3>& points, int startFrame,
                                      int framesPerPoint, Ref<Camera> camera) {
  if (points.empty()) return startFrame;
  // World strokes leave the pixel position empty; Input fills it in when the sample is due, so a
  // camera that moves meanwhile is followed.
  const int64_t base = NextInputFrame();
  int f = startFrame;
  for (size_t i = 0; i < points.size(); ++i, f += framesPerPoint)
    pending_.push_back({base + f,
                        {i == 0 ? PointerSample::Phase::Down : PointerSample::Phase::Move, pointerId, {}},
                        true,
                        points[i],
                        camera});
  pending_.push_back({base + f, {PointerSample::Phase::Up, pointerId, {}}, true, points.back(), camera});
  return f;
}

void ScriptedPointerInput::Input() {
  if (pending_.empty()) return;
  const int64_t now = Engine::Get().clock.frame;
  // Stable: samples of the same frame keep the order in which they were scripted.
  std::stable_sort(pending_.begin(), pending_.end(),
                   [](const Pending& a, const Pending& b) { return a.frame < b.frame; });
  size_t used = 0;
  // Entries whose frame has already passed are fed too. `used` also counts dropped samples, so the
  // erase below removes them with the rest.
  for (; used < pending_.size() && pending_[used].frame <= now; ++used) {
    Pending& p = pending_[used];
    if (p.world) {
      // An empty reference means the main camera, but a camera that was given and has since been
      // destroyed yields null, and the sample is dropped.
      Camera* cam = p.camera.isNull() ? Camera::main() : p.camera.TryGet();
      if (!cam) {
        Log::Error("scripted pointer input: no camera to project a world point through; sample dropped");
        continue;
      }
      p.sample.position = Vector2(cam->WorldToScreenPoint(p.worldPoint));
    }
    EventSystem::Get().Feed(p.sample);
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
}

// ---- registration

void RegisterInputTypes() {
  auto& reg = TypeRegistry::Get();
  // The numbers must match the values of the CameraClearFlags enum.
  EnumNames::Register<CameraClearFlags>({{"Skybox", 1}, {"SolidColor", 2}, {"Depth", 3}, {"Nothing", 4}});
  reg.Add<Camera>("Camera")
      .Field("FieldOfView", &Camera::fieldOfView)
      .Field("Orthographic", &Camera::orthographic)
      .Field("OrthographicSize", &Camera::orthographicSize)
      .Field("NearClipPlane", &Camera::nearClipPlane)
      .Field("FarClipPlane", &Camera::farClipPlane)
      .Field("Depth", &Camera::depth)
      .Field("BackgroundColor", &Camera::backgroundColor)
      .Field("ClearFlags", &Camera::clearFlags)
      .Field("Rect", &Camera::rect)
      .Field("CullingMask", &Camera::cullingMask);
  reg.Add<PhysicsRaycaster>("PhysicsRaycaster")
      .Field("EventMask", &PhysicsRaycaster::eventMask)
      .Field("MaxDistance", &PhysicsRaycaster::maxDistance);
}

} // namespace eng
