#include "game/UiBuild.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "engine/input/Camera.hpp"
#include "engine/ui/RectTransformUtility.hpp"
#include "toolkit/RoundRect.hpp"

using namespace eng;

namespace ui_build {

namespace {
constexpr int kUiLayer = 5;
}

RectTransform& Rect(Transform& parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size) {
  Ref<GameObject> go = GameObject::Create(name);
  go->SetLayer(kUiLayer);
  go->transform().SetParent(&parent, false);
  Ref<RectTransform> rt = go->AddComponent<RectTransform>();
  rt->SetAnchors(anchor, anchor);
  rt->SetPivot(anchor);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(position);
  return *rt;
}

Ref<Text> Label(RectTransform& parent, const std::string& text, int fontSize, Color color, TextAnchor alignment) {
  Ref<GameObject> go = GameObject::Create("Label");
  go->SetLayer(kUiLayer);
  go->transform().SetParent(&parent, false);
  Ref<RectTransform> rt = go->AddComponent<RectTransform>();
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetSizeDelta({0, 0});
  rt->SetAnchoredPosition({0, 0});
  Ref<Text> t = go->AddComponent<Text>();
  t->SetText(text);
  t->SetFontSize(fontSize);
  t->SetColor(color);
  t->alignment = alignment;
  t->raycastTarget = false;
  return t;
}

namespace {
// What a fit depends on: the words, the bounds asked for, and the rectangle (its width is the
// wrap width). The text's rendering is a function of its words, size and wrap width alone.
using FitKey = std::tuple<std::string, int, int, int, float, float>;
// Fits already made: panels fit their labels each frame they are shown, and each fit renders the
// text a few times over.
std::map<FitKey, int>& Fits() {
  thread_local std::map<FitKey, int> fits;
  return fits;
}
constexpr size_t kMaxFits = 512;

int MeasureFit(Text& text, int largest, int smallest, int maxLines, float height) {
  const std::string words = text.text();
  int size = largest;
  for (; size > smallest; size = std::max(smallest, size * 9 / 10)) {
    text.SetFontSize(size);
    text.SetText("Ag"); // one line at this size
    const float line = text.preferredSize().y;
    text.SetText(words);
    const float need = text.preferredSize().y; // wrapped at the rectangle's width; a long word breaks
    if (need <= height + 0.5f && need <= line * (static_cast<float>(maxLines) + 0.5f)) return size;
  }
  text.SetFontSize(smallest);
  return smallest;
}
} // namespace

int FitFont(Text& text, int largest, int smallest, int maxLines) {
  smallest = std::max(1, std::min(smallest, largest));
  const eng::Rect r = text.rectTransform().rect();
  if (!std::isfinite(r.width) || !std::isfinite(r.height)) return MeasureFit(text, largest, smallest, maxLines, r.height);
  FitKey key{text.text(), largest, smallest, maxLines, std::max(0.0f, r.width), r.height};
  auto& fits = Fits();
  if (auto it = fits.find(key); it != fits.end()) {
    text.SetFontSize(it->second);
    return it->second;
  }
  const int size = MeasureFit(text, largest, smallest, maxLines, r.height);
  if (fits.size() >= kMaxFits) fits.clear();
  fits.emplace(std::move(key), size);
  return size;
}

float FitColumn(RectTransform& frame, float margin) {
  float reach = 0; // the farthest edge of a child from the middle, canvas units
  for (int i = 0; i < frame.childCount(); ++i) {
    auto* child = dynamic_cast<RectTransform*>(&frame.GetChild(i));
    if (!child || !child->gameObject().activeSelf()) continue;
    const float y = child->anchoredPosition().y, h = child->rect().height, p = child->pivot().y;
    reach = std::max({reach, y + h * (1 - p), -(y - h * p)});
  }
  const float room = frame.rect().height * 0.5f - margin;
  const float scale = reach > room && room > 0 ? room / reach : 1.0f;
  frame.SetLocalScale({scale, scale, 1});
  return scale;
}

Ref<Button> RoundButton(RectTransform& rect, Color color, float round) {
  Ref<Quorvel::RoundRect> g = rect.gameObject().AddComponent<Quorvel::RoundRect>();
  g->Round = round;
  g->SetColor(color);
  Ref<Button> b = rect.gameObject().AddComponent<Button>();
  b->targetGraphic = g;
  return b;
}

RectTransform& Spot(Transform& parent, const std::string& name, float diameter, Color color) {
  RectTransform& rt = Rect(parent, name, {0.5f, 0.5f}, {0, 0}, {diameter, diameter});
  Ref<Quorvel::RoundRect> g = rt.gameObject().AddComponent<Quorvel::RoundRect>();
  g->Round = diameter; // clamped to half the side: a disc
  g->SetColor(color);
  g->raycastTarget = false;
  return rt;
}

eng::Rect ScreenRect(const RectTransform& rt) {
  Vector3 c[4];
  rt.GetWorldCorners(c);
  Vector2 lo(1e30f), hi(-1e30f);
  for (const Vector3& w : c) {
    const Vector2 s(RectTransformUtility::WorldToScreenPoint(nullptr, w));
    lo = glm::min(lo, s);
    hi = glm::max(hi, s);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void CentreAt(RectTransform& rt, Vector2 at) {
  const eng::Rect now = ScreenRect(rt);
  const Vector2 shift = at - Vector2(now.x + now.width * 0.5f, now.y + now.height * 0.5f);
  rt.SetPosition(rt.position() + Vector3(shift, 0)); // overlay canvases: world units are pixels
}

bool OnScreen(Vector3 world, Vector2& at) {
  const Camera* cam = Camera::main();
  if (!cam) return false;
  const Vector3 s = cam->WorldToScreenPoint(world);
  if (s.z <= 0) return false;
  at = Vector2(s);
  return true;
}

} // namespace ui_build
