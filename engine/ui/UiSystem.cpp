/*
 * Keeps the registered canvases, graphics and layout groups and drives them through the frame:
 * layout runs before input and again after the late step, and fades advance in between. Raycast
 * reuses the drawing order, walking the sorted root canvases and each one's graphics backwards.
 * The registries hold raw pointers, so an object must be removed before it is destroyed; fading
 * graphics are held by Ref and dropped once dead.
 */
#include "engine/ui/UiSystem.hpp"

#include <algorithm>
#include <functional>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Time.hpp"
#include "engine/ui/CameraBridge.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Layout.hpp"
#include "engine/ui/RectTransformUtility.hpp"
#include "engine/ui/UiRaycaster.hpp"

namespace eng {

UiSystem& UiSystem::Get() { return Engine::Get().System<UiSystem>(); }
UiSystem* UiSystem::Find() {
  Engine* e = Engine::Current();
  return e ? e->FindSystem<UiSystem>() : nullptr;
}

UiSystem::UiSystem() : raycaster_(std::make_unique<UiRaycaster>()) {}
UiSystem::~UiSystem() = default;
// The event system is handed a raw pointer, so it is withdrawn while raycaster_ still owns the
// object. Find allows for an event system that is absent.
void UiSystem::Shutdown() {
  if (EventSystem* es = EventSystem::Find()) es->RemoveRaycaster(raycaster_.get());
}

namespace {
template <typename T>
void AddOnce(std::vector<T*>& v, T* p) {
  // Adding a registered object again changes nothing, so it is never placed, laid out or marked
  // twice in a pass.
  if (std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
}
template <typename T>
void RemoveAll(std::vector<T*>& v, T* p) {
  v.erase(std::remove(v.begin(), v.end(), p), v.end());
}
} // namespace

void UiSystem::Add(Canvas& c) { AddOnce(canvases_, &c); }
void UiSystem::Remove(Canvas& c) { RemoveAll(canvases_, &c); }
void UiSystem::Add(Graphic& g) { AddOnce(graphics_, &g); }
void UiSystem::Remove(Graphic& g) { RemoveAll(graphics_, &g); }
void UiSystem::Add(LayoutGroup& l) { AddOnce(layouts_, &l); }
void UiSystem::Remove(LayoutGroup& l) { RemoveAll(layouts_, &l); }

void UiSystem::MasksChanged(RectMask&) {
  // Clip rectangles are computed on demand; the drawing only needs to hear that they moved.
  for (Graphic* g : graphics_) g->SetMaterialDirty();
}

// A graphic that is already fading keeps its one entry; a second would tick it twice a frame and
// run the fade too fast.
void UiSystem::StartFade(Graphic& g) {
  for (auto& f : fading_)
    if (f.Is(&g)) return;
  fading_.emplace_back(&g);
}

void UiSystem::UpdateLayout() {
  // Copies: placement and layout may enable or disable components.
  std::vector<Canvas*> cs = canvases_;
  for (Canvas* c : cs)
    if (c->isRootCanvas()) c->UpdatePlacement();
  // Outer groups first, so that inner groups see their final size.
  std::vector<LayoutGroup*> ls = layouts_;
  // Depth is the number of ancestors. The sort is stable, so groups at the same depth keep their
  // registration order.
  std::stable_sort(ls.begin(), ls.end(), [](LayoutGroup* a, LayoutGroup* b) {
    auto depth = [](LayoutGroup* l) {
      int d = 0;
      for (Transform* t = l->transform().parent(); t; t = t->parent()) ++d;
      return d;
    };
    return depth(a) < depth(b);
  });
  for (LayoutGroup* l : ls) l->SetLayout();
}

void UiSystem::Input() { UpdateLayout(); }

void UiSystem::AfterFrame() {
  if (fading_.empty()) return;
  float dt = Time::deltaTime(), udt = Time::unscaledDeltaTime();
  // A copy, because a fade started during a tick would append to fading_ and could invalidate the
  // loop.
  auto list = fading_;
  for (auto& f : list)
    if (Graphic* g = f.TryGet()) g->TickFade(dt, udt);
  // Liveness is tested first, since fading() may only be asked of a graphic that still exists.
  std::erase_if(fading_, [](const Ref<Graphic>& f) { return !f.isAlive() || !f->fading(); });
}

void UiSystem::AfterLateFrame() { UpdateLayout(); }

std::vector<Canvas*> UiSystem::RootCanvasesInDrawOrder() const {
  std::vector<Canvas*> roots;
  for (Canvas* c : canvases_)
    if (c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
  // Tuples compare from left to right: overlays after the rest, then sorting order, then negated
  // distance. Two camera canvases of order 0 at distances 10 and 5 get (0, 0, -10) and (0, 0, -5),
  // so the farther one is drawn first.
  auto key = [](const Canvas* c) {
    bool overlay = c->eventCamera() == nullptr;
    float dist = 0;
    if (!overlay) {
      Vector3 cp = camera_bridge::TransformOf(*c->eventCamera()).position();
      dist = glm::length(c->transform().position() - cp);
    }
    return std::tuple<int, int, float>(overlay ? 1 : 0, c->sortingOrder, -dist);
  };
  std::stable_sort(roots.begin(), roots.end(), [&](Canvas* a, Canvas* b) { return key(a) < key(b); });
  return roots;
}

// Visits a parent before its children and siblings in order, appending to `out` without clearing
// it. An inactive object hides its whole subtree, while a disabled graphic leaves out only itself.
void UiSystem::CollectGraphics(const Canvas& root, std::vector<Graphic*>& out) const {
  std::function<void(const GameObject&)> visit = [&](const GameObject& g) {
    if (!g.activeInHierarchy()) return;
    for (auto& c : g.components())
      if (auto* gr = dynamic_cast<Graphic*>(c.get()); gr && gr->enabled()) out.push_back(gr);
    for (Transform* k : g.transform().children()) visit(k->gameObject());
  };
  visit(root.gameObject());
}

void UiSystem::Raycast(Vector2 screenPoint, std::vector<UiRaycastHit>& out) const {
  out.clear();
  std::vector<Canvas*> roots = RootCanvasesInDrawOrder();
  std::vector<Graphic*> gs;
  // Front to back: the last drawn canvas, and within it the last drawn graphic, first.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
    Canvas* root = *it;
    Camera* cam = root->eventCamera();
    // CollectGraphics appends, so without this the graphics of canvases in front would be tested
    // again under this one.
    gs.clear();
    CollectGraphics(*root, gs);
    for (auto g = gs.rbegin(); g != gs.rend(); ++g) {
      Graphic* gr = *g;
      if (!gr->raycastTarget || gr->culled() || !gr->Raycast(screenPoint, cam)) continue;
      UiRaycastHit hit;
      hit.graphic = gr;
      hit.rootCanvas = root;
      RectTransformUtility::ScreenPointToWorldPointInRectangle(gr->rectTransform(), screenPoint, cam,
                                                               hit.worldPosition);
      if (cam) hit.distance = glm::length(hit.worldPosition - camera_bridge::TransformOf(*cam).position());
      out.push_back(hit);
    }
  }
}

} // namespace eng
