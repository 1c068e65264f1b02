/*
 * Turns the screen's safe area into anchors, rect offsets or layout paddings. SafeAreaView divides
 * pixel edges by the screen size when it is created. The other two components run at creation and
 * again every frame: ResolveCanvas finds the root canvas, InputsChanged ends the frame's work
 * early when nothing differs, and then Inset scales each margin from pixels to canvas units and
 * each element swaps its old amount for the new one. InputsChanged records the inputs as it
 * compares them, so any check that can stop the work has to come before it.
 */
#include "toolkit/SafeArea.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Screen.hpp"
#include "toolkit/ComponentExtension.hpp"
#include "toolkit/RectTransformExtension.hpp"
#include "toolkit/ScreenUtil.hpp"

namespace Quorvel {

using eng::RectTransform;
using eng::Ref;

// Anchors are fractions of the parent, so the result matches the safe area only under a parent
// that spans the whole screen. On a screen 1000 wide, an area from x 50 with width 900 gives
// anchors 0.05 and 0.95. Offsets are left as they are.
void SafeAreaView::ApplySafeArea() {
  if (!_RectTransform.isAlive()) _RectTransform = GetComponent<RectTransform>();
  RectTransform* rt = _RectTransform.TryGet();
  if (!rt) {
    eng::Log::Error("SafeAreaView on '" + name() + "': the object has no RectTransform; nothing fitted");
    return;
  }
  eng::Rect area = eng::Screen::safeArea();
  float w = static_cast<float>(eng::Screen::width()), h = static_cast<float>(eng::Screen::height());
  // Starting from the current anchors keeps a disabled axis unchanged when both are written back.
  eng::Vector2 min = rt->anchorMin(), max = rt->anchorMax();
  if (EnableX) {
    min.x = area.x / w;
    max.x = (area.x + area.width) / w;
  }
  if (EnableY) {
    min.y = area.y / h;
    max.y = (area.y + area.height) / h;
  }
  rt->SetAnchorMin(min);
  rt->SetAnchorMax(max);
}

float SafeAreaView::BottomSize() { return static_cast<float>(eng::Screen::height()) - eng::Screen::safeArea().height; }

namespace {

// The root canvas and its rect transform through the caller's caches; searched only when a
// cached reference is gone. Null (reported once per component) when no canvas lies above.
RectTransform* ResolveCanvas(eng::Component& self, Ref<RectTransform>& rect, Ref<eng::Canvas>& canvas,
                             Ref<RectTransform>& canvasRect, bool& reported) {
  // This is the usual path on each frame. The components empty their canvas reference when the
  // hierarchy above changes, which alone is enough to force the search below.
  if (canvas.isAlive() && canvasRect.isAlive()) return canvasRect.TryGet();
  Ref<eng::Component> me(&self);
  ComponentExtension::GetComponentInstance<RectTransform>(me, rect);
  if (!rect.isAlive()) rect = self.GetComponent<RectTransform>();
  if (!rect.isAlive()) {
    // The flag keeps a lasting fault from being logged again on every frame.
    if (!reported)
      eng::Log::Error(self.TypeName() + " on '" + self.name() +
                      "': the object has no RectTransform; the safe area is not applied");
    reported = true;
    return nullptr;
  }
  RectTransformExtension::GetRootCanvas(*rect, canvas);
  if (!canvas.isAlive()) {
    if (!reported)
      eng::Log::Error(self.TypeName() + " on '" + self.name() +
                      "': no canvas above the element; the safe area is not applied");
    reported = true;
    return nullptr;
  }
  // Emptied first so that the rect transform of a former canvas cannot stay paired with the new
  // one.
  canvasRect = {};
  ComponentExtension::GetComponentInstance<RectTransform>(Ref<eng::Component>(canvas), canvasRect);
  if (!canvasRect.isAlive()) canvasRect = Ref<RectTransform>(&canvas->rectTransform()); // not yet laid out
  // Success rearms the message, so losing the canvas later is reported again.
  reported = false;
  return canvasRect.TryGet();
}

// Steps shared by both components: the change check and the record of the inputs. Returns
// false when nothing changed.
bool InputsChanged(eng::Vector2 canvasSize, eng::Rect& prevArea, eng::Vector2Int& prevScreen,
                   eng::Vector2& prevCanvas) {
  eng::Rect area = eng::Screen::safeArea();
  int w = eng::Screen::width(), h = eng::Screen::height();
  // All inputs must match to skip the work; the canvas size counts too, because it sets the scale
  // from pixels to canvas units.
  if (w == prevScreen.x && h == prevScreen.y && area == prevArea && canvasSize == prevCanvas) return false;
  prevArea = area;
  prevScreen = {w, h};
  prevCanvas = canvasSize;
  return true;
}

template <typename A>
float Inset(A area, float fx, float fy) {
  switch (area) {
  case A::Left:
    return fx * eng::Screen::safeArea().xMin();
  case A::Right:
    return fx * ScreenUtil::SafeAreaRight();
  case A::Bottom:
    return fy * eng::Screen::safeArea().yMin();
  case A::Top:
    return fy * ScreenUtil::SafeAreaTop();
  default:
    return 0;
  }
}

// For the four edges a positive amount moves the edge inward, since all are distances measured
// inward from their anchors. An unlisted position changes nothing.
void AddTo(RectTransform& rt, SafeAreaAdd::Position p, float v) {
  using P = SafeAreaAdd::Position;
  switch (p) {
  case P::X:
    RectTransformExtension::AddX(rt, v);
    break;
  case P::Y:
    RectTransformExtension::AddY(rt, v);
    break;
  case P::Width:
    RectTransformExtension::AddWidth(rt, v);
    break;
  case P::Height:
    RectTransformExtension::AddHeight(rt, v);
    break;
  case P::Left:
    RectTransformExtension::AddLeft(rt, v);
    break;
  case P::Right:
    RectTransformExtension::AddRight(rt, v);
    break;
  case P::Bottom:
    RectTransformExtension::AddBottom(rt, v);
    break;
  case P::Top:
    RectTransformExtension::AddTop(rt, v);
    break;
  }
}

// Returns a pointer into pad so that the caller can undo and add on the same edge; null for an
// unlisted position, which the caller skips.
int32_t* PaddingEdge(eng::RectOffset& pad, SafeAreaAddPadding::Position p) {
  using P = SafeAreaAddPadding::Position;
  switch (p) {
  case P::Left:
    return &pad.left;
  case P::Right:
    return &pad.right;
  case P::Bottom:
    return &pad.bottom;
  case P::Top:
    return &pad.top;
  }
  return nullptr;
}

} // namespace

void SafeAreaAdd::ApplySafeArea() {
  RectTransform* canvasRect = ResolveCanvas(*this, _RectTransform, _Canvas, _CanvasRectTransform, reportedNoCanvas_);
  if (!canvasRect) return;
  eng::Vector2 c = canvasRect->sizeDelta();
  if (!InputsChanged(c, PrevSafeArea, PrevScreenSize, PrevCanvasSize)) return;
  float fx = c.x / static_cast<float>(eng::Screen::width());
  float fy = c.y / static_cast<float>(eng::Screen::height());
  RectTransform& rt = *_RectTransform;
  // Each element takes back only its own last amount, so several can share one position, and
  // changes made elsewhere survive. A left offset of 40 that includes a PrevValue of 30 becomes
  // 10, then 30 with a new inset of 20. Position must stay the same between runs, because the undo
  // uses it to find the value.
  for (Element& e : Elements) {
    AddTo(rt, e.Position, -e.PrevValue);
    float inset = Inset(e.Area, fx, fy);
    float amount = e.Operate == Operate::Add ? inset : -inset;
    AddTo(rt, e.Position, amount);
    e.PrevValue = amount;
  }
}

void SafeAreaAddPadding::ApplySafeArea() {
  RectTransform* canvasRect = ResolveCanvas(*this, _RectTransform, _Canvas, _CanvasRectTransform, reported_);
  if (!canvasRect) return;
  if (!_LayoutGroup.isAlive()) {
    _LayoutGroup = {};
    ComponentExtension::GetComponentInstance<eng::LayoutGroup>(Ref<eng::Component>(this), _LayoutGroup);
  }
  eng::LayoutGroup* group = _LayoutGroup.TryGet();
  if (!group) {
    if (!reportedNoGroup_)
      eng::Log::Error("SafeAreaAddPadding on '" + name() +
                      "': no layout group on the object; the safe area is not applied");
    reportedNoGroup_ = true;
    return;
  }
  reportedNoGroup_ = false;
  eng::Vector2 c = canvasRect->sizeDelta();
  // Reached only with a live layout group. Were the inputs recorded earlier, a group added later
  // would get no padding until the next change.
  if (!InputsChanged(c, PrevSafeArea, PrevScreenSize, PrevCanvasSize)) return;
  float fx = c.x / static_cast<float>(eng::Screen::width());
  float fy = c.y / static_cast<float>(eng::Screen::height());
  eng::RectOffset& pad = group->padding;
  for (Element& e : Elements) {
    int32_t* edge = PaddingEdge(pad, e.Position);
    if (!edge) continue;
    *edge -= e.PrevValue;
    float inset = Inset(e.Area, fx, fy);
    // The rounded amount is both added and remembered, so the next undo is exact: an inset of 44.6
    // adds 45 and later removes 45.
    int32_t amount = eng::RoundToInt(e.Operate == Operate::Add ? inset : -inset);
    *edge += amount;
    e.PrevValue = amount;
  }
}

void RegisterSafeAreaTypes() {
  eng::detail::LeaveOutOfTypeNames("Quorvel::");
  using eng::EnumNames;
  // The numbers must match the enums in the header. The two Position enums differ (Left is 4 here
  // and 0 for paddings), while Operate and Area are shared and registered once.
  EnumNames::Register<SafeAreaAdd::Position>(
      {{"X", 0}, {"Y", 1}, {"Width", 2}, {"Height", 3}, {"Left", 4}, {"Right", 5}, {"Bottom", 6}, {"Top", 7}});
  EnumNames::Register<SafeAreaAdd::Operate>({{"Add", 0}, {"Sub", 1}});
  EnumNames::Register<SafeAreaAdd::Area>({{"Left", 0}, {"Right", 1}, {"Bottom", 2}, {"Top", 3}});
  EnumNames::Register<SafeAreaAddPadding::Position>({{"Left", 0}, {"Right", 1}, {"Bottom", 2}, {"Top", 3}});
  auto& reg = eng::TypeRegistry::Get();
  reg.Add<SafeAreaView>("SafeAreaView")
      .Field("EnableX", &SafeAreaView::EnableX)
      .Field("EnableY", &SafeAreaView::EnableY);
  reg.Add<SafeAreaAdd>("SafeAreaAdd")
      .Field("Elements", &SafeAreaAdd::Elements)
      .Field("PrevSafeArea", &SafeAreaAdd::PrevSafeArea, eng::FieldFlags::NonEditable)
      .Field("PrevScreenSize", &SafeAreaAdd::PrevScreenSize, eng::FieldFlags::NonEditable)
      .Field("PrevCanvasSize", &SafeAreaAdd::PrevCanvasSize, eng::FieldFlags::NonEditable);
  reg.Add<SafeAreaAddPadding>("SafeAreaAddPadding")
      .Field("Elements", &SafeAreaAddPadding::Elements)
      .Field("PrevSafeArea", &SafeAreaAddPadding::PrevSafeArea, eng::FieldFlags::NonEditable)
      .Field("PrevScreenSize", &SafeAreaAddPadding::PrevScreenSize, eng::FieldFlags::NonEditable)
      .Field("PrevCanvasSize", &SafeAreaAddPadding::PrevCanvasSize, eng::FieldFlags::NonEditable);
}

} // namespace Quorvel
