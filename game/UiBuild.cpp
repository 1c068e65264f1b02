#include "game/UiBuild.hpp"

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

Ref<Button> RoundButton(RectTransform& rect, Color color, float round) {
  Ref<Quorvel::RoundRect> g = rect.gameObject().AddComponent<Quorvel::RoundRect>();
  g->Round = round;
  g->SetColor(color);
  Ref<Button> b = rect.gameObject().AddComponent<Button>();
  b->targetGraphic = g;
  return b;
}

} // namespace ui_build
