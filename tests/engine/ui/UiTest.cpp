// The user-interface layer: rect-transform arithmetic, canvases from scene files, graphics,
// masks, fades, selectables through the event system, layout and device profiles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Registry.hpp"
#include "engine/core/SceneQueries.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/Time.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/render/Texture2D.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/DeviceProfiles.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Layout.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UiSystem.hpp"
#include "engine/ui/UiTypes.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

// Counts the dimension-change notifications of its object.
class DimensionProbe : public Component {
public:
  int calls = 0;

protected:
  // Overrides the hook that the element's size changes call, so a test can count them without a
  // graphic on the object.
  void OnRectDimensionsChanged() override { ++calls; }
};

class UiTest : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    LoadScene("empty", R"({"objects": []})"); // objects made in code join this active scene
    // The types are registered before any test loads a scene that names them. The fixed screen of
    // 1000 x 2000 puts the centre at (500, 1000), the point most of the numbers and pointer
    // positions below are built on.
    RegisterInputTypes();
    RegisterUiTypes();
    Screen::SetSize(1000, 2000);
    Screen::SetSafeArea({0, 0, 0, 0});
  }

  // A screen-space overlay canvas at the screen's size with one child element.
  Ref<Canvas> MakeCanvas() {
    auto go = GameObject::Create("Canvas");
    auto canvas = go->AddComponent<Canvas>();
    return canvas;
  }
  // The object is parented while it still has its plain transform; adding the RectTransform then
  // replaces that one and keeps the parent. The returned reference belongs to the new object, and
  // out hands back the object itself when a test wants to add components to it.
  static RectTransform& AddRect(GameObject& parent, const std::string& name, Ref<GameObject>* out = nullptr) {
    auto go = GameObject::Create(name);
    go->transform().SetParent(&parent.transform(), false);
    auto rt = go->AddComponent<RectTransform>();
    if (out) *out = go;
    return *rt;
  }
  static void ExpectVec(Vector2 got, Vector2 want) {
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
  }
};

TEST_F(UiTest, RectTransformReplacesThePlainTransformKeepingPlaceAndFamily) {
  auto parent = GameObject::Create("Parent");
  auto child = GameObject::Create("Child");
  child->transform().SetParent(&parent->transform(), false);
  parent->transform().SetLocalPosition({5, 6, 7});
  // A tracked reference to the plain transform, taken before the swap, to show that the old one is
  // really destroyed and that the reference notices.
  Ref<Transform> old(&parent->transform());

  auto rt = parent->AddComponent<RectTransform>();
  EXPECT_EQ(&parent->transform(), rt.Get());
  EXPECT_FALSE(old.isAlive());
  EXPECT_EQ(rt->localPosition(), Vector3(5, 6, 7));
  ASSERT_EQ(rt->childCount(), 1);
  // The child must point at the new transform; a link left on the old one would dangle.
  EXPECT_EQ(child->transform().parent(), rt.Get());
  // RectTransform is itself a Transform, so a count of one shows that the old component left the
  // list and was not merely joined by the new one.
  EXPECT_EQ(parent->GetComponents<Transform>().size(), 1u);
  EXPECT_THROW(parent->AddComponent<RectTransform>(), InvalidOperationError);
}

TEST_F(UiTest, AnchoredRectangleArithmetic) {
  auto canvas = MakeCanvas();
  RectTransform& root = canvas->rectTransform();
  ExpectVec(root.sizeDelta(), {1000, 2000});
  // The root's pivot is in its middle, so its position is the centre of the screen.
  ExpectVec({root.position().x, root.position().y}, {500, 1000});

  RectTransform& e = AddRect(canvas->gameObject(), "E");
  e.SetAnchors({0, 0}, {1, 1}); // stretched over the parent
  // With stretched anchors the size delta is added to the span between them: 1000 - 100 = 900 wide
  // and 2000 - 200 = 1800 high.
  e.SetSizeDelta({-100, -200});
  e.SetPivot({0, 0});
  Rect r = e.rect();
  EXPECT_FLOAT_EQ(r.width, 900);
  EXPECT_FLOAT_EQ(r.height, 1800);
  // The rectangle is measured from the pivot, so a pivot in the lower-left corner gives x = 0.
  EXPECT_FLOAT_EQ(r.x, 0);
  // The pivot sits at the lower-left anchor plus the anchored position.
  e.SetAnchoredPosition({50, 100});
  ExpectVec(e.offsetMin(), {50, 100});
  // The upper-right corner measured from the upper-right anchor: 50 + 900 - 1000 = -50 and 100 +
  // 1800 - 2000 = -100.
  ExpectVec(e.offsetMax(), {-50, -100});
  // The canvas has its lower-left corner at the screen's origin, so here the anchored position and
  // the world position agree.
  ExpectVec({e.position().x, e.position().y}, {50, 100});

  // Offset setters move one corner and keep the other.
  e.SetOffsetMin({10, 20});
  ExpectVec(e.offsetMin(), {10, 20});
  ExpectVec(e.offsetMax(), {-50, -100});
  e.SetOffsetMax({-30, -40});
  ExpectVec(e.offsetMin(), {10, 20});
  ExpectVec(e.offsetMax(), {-30, -40});
  // Left edge at 10 and right edge at 1000 - 30, so 960 wide; the size delta behind it is now -40.
  EXPECT_FLOAT_EQ(e.rect().width, 1000 - 10 - 30);

  // A parent that changes size carries its stretched child along; the anchored values stay.
  Screen::SetSize(500, 1000);
  // Brings the canvas to the new screen size directly, without running a frame.
  canvas->UpdatePlacement();
  EXPECT_FLOAT_EQ(e.rect().width, 500 - 40);
  ExpectVec(e.offsetMin(), {10, 20});
  // The pivot is in the lower-left corner and that anchor stays at the origin, so a smaller screen
  // does not move the element.
  ExpectVec({e.position().x, e.position().y}, {10, 20});
}

TEST_F(UiTest, DimensionChangeIsNotifiedOnlyForSizeChanges) {
  auto canvas = MakeCanvas();
  Ref<GameObject> go;
  RectTransform& e = AddRect(canvas->gameObject(), "E", &go);
  // Stretched in width but with both height anchors at the bottom, so a canvas change can reach
  // one axis and not the other.
  e.SetAnchors({0, 0}, {1, 0});
  // Added after the anchors are set, so that change is not in the count.
  auto probe = go->AddComponent<DimensionProbe>();
  e.SetAnchoredPosition({3, 4}); // moves only
  EXPECT_EQ(probe->calls, 0);
  // Width 1000 + 10 and height 50 change together and still give one notification.
  e.SetSizeDelta({10, 50});
  EXPECT_EQ(probe->calls, 1);
  Screen::SetSize(800, 2000); // the stretched width follows the canvas
  canvas->UpdatePlacement();
  EXPECT_EQ(probe->calls, 2);
  Screen::SetSize(800, 2400); // height anchored: the element keeps its size
  // Both height anchors sit at 0, so the height is the delta of 50 whatever the canvas does, and
  // no notification may come.
  canvas->UpdatePlacement();
  EXPECT_EQ(probe->calls, 2);
}

TEST_F(UiTest, SceneFileDescribesCanvasesElementsAndCopiesCarryThem) {
  // The fields are written in the form scene files use, on purpose with some left out: the missing
  // padding sides and the button's target graphic have to be filled in by the loader or the
  // components.
  LoadScene("ui", R"({"objects": [
    {"name": "Canvas", "components": [
      {"type": "Canvas", "RenderMode": "ScreenSpaceOverlay", "SortingOrder": 2},
      {"type": "CanvasScaler", "UiScaleMode": "ScaleWithScreenSize", "ReferenceResolution": [500, 1000]}],
     "children": [
      {"name": "Panel", "components": [
        {"type": "RectTransform", "AnchorMin": [0, 0], "AnchorMax": [1, 1], "OffsetMin": [10, 20], "OffsetMax": [-30, -40]},
        {"type": "Image", "Color": [1, 0, 0, 1], "RaycastTarget": false},
        {"type": "VerticalLayoutGroup", "Padding": {"top": 5, "left": 3}, "Spacing": 2}],
       "children": [
        {"name": "Label", "components": [{"type": "RectTransform", "SizeDelta": [200, 40]},
                                          {"type": "Text", "Text": "Stage 1", "FontSize": 24, "Alignment": "MiddleCenter"}]},
        {"name": "Go", "components": [{"type": "RectTransform", "SizeDelta": [200, 80]}, {"type": "Image"},
          {"type": "Button", "Colors": {"PressedColor": [0.5, 0.5, 0.5], "FadeDuration": 0.2}}]}]}]}]})");
  auto* canvasGo = FindGameObject("Canvas");
  ASSERT_NE(canvasGo, nullptr);
  auto canvas = canvasGo->GetComponent<Canvas>();
  EXPECT_EQ(canvas->sortingOrder, 2);
  // 1000 / 500 and 2000 / 1000 are both 2, so the factor is the same whichever axis decides it.
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2);
  // The canvas measures itself in reference units: the screen size divided by the scale factor.
  ExpectVec(canvas->rectTransform().sizeDelta(), {500, 1000});

  auto* panel = FindGameObject("Panel");
  // The cast to a reference throws if the object still has a plain transform, which would fail the
  // test here.
  auto& prt = dynamic_cast<RectTransform&>(panel->transform());
  ExpectVec(prt.offsetMin(), {10, 20});
  ExpectVec(prt.offsetMax(), {-30, -40});
  EXPECT_FALSE(panel->GetComponent<Image>()->raycastTarget);
  // RectOffset is ordered left, right, top, bottom. The file gives left 3 and top 5; the other two
  // stay 0.
  EXPECT_EQ(panel->GetComponent<VerticalLayoutGroup>()->padding, (RectOffset{3, 0, 5, 0}));
  auto button = FindGameObject("Go")->GetComponent<Button>();
  EXPECT_FLOAT_EQ(button->colors.pressedColor.r, 0.5f);
  EXPECT_FLOAT_EQ(button->colors.fadeDuration, 0.2f);
  // The file names no target, so the button has taken the Image on its own object.
  EXPECT_TRUE(button->targetGraphic.Is(FindGameObject("Go")->GetComponent<Image>().Get()));
  EXPECT_EQ(FindGameObject("Label")->GetComponent<Text>()->text(), "Stage 1");

  // Copies the whole subtree. The checks below look for the rect transform type as well as its
  // values, on the copy and on its first child.
  auto copy = Instantiate(Ref<GameObject>(panel));
  auto* crt = dynamic_cast<RectTransform*>(&copy->transform());
  ASSERT_NE(crt, nullptr);
  EXPECT_EQ(crt->anchorMax(), Vector2(1, 1));
  // The offsets make this delta (-30 - 10, -40 - 20) = (-40, -60).
  ExpectVec(crt->sizeDelta(), prt.sizeDelta());
  EXPECT_EQ(copy->GetComponent<Image>()->color(), Color(1, 0, 0, 1));
  EXPECT_NE(dynamic_cast<RectTransform*>(&copy->transform().GetChild(0)), nullptr);
}

TEST_F(UiTest, BadUiFieldsNameFileObjectComponentAndField) {
  // Adding the scene must not fail; the bad enum name is found when it is loaded, inside the try
  // block.
  AddScene("bad", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas", "RenderMode": "Sideways"}]}]})");
  try {
    SceneManager::LoadScene("bad");
    FAIL() << "expected a DataError";
  } catch (const DataError& e) {
    std::string m = e.what();
    // The message has to carry the file name made from the scene's name, the object's name and the
    // field, so that someone editing the data can find the spot.
    EXPECT_NE(m.find("bad.json"), std::string::npos) << m;
    EXPECT_NE(m.find("'Canvas'"), std::string::npos) << m;
    EXPECT_NE(m.find("RenderMode"), std::string::npos) << m;
  }
}

TEST_F(UiTest, GraphicMeshColourAndDirtyMarks) {
  auto canvas = MakeCanvas();
  Ref<GameObject> go;
  RectTransform& e = AddRect(canvas->gameObject(), "Img", &go);
  e.SetSizeDelta({100, 40});
  auto img = go->AddComponent<Image>();
  img->SetColor({1, 0.5f, 0, 1});
  // Reading the mesh builds it if it is marked dirty and clears the mark, which the verticesDirty
  // check below depends on.
  const UIMesh& m = img->mesh();
  ASSERT_EQ(m.vertices.size(), 4u);
  EXPECT_EQ(m.indices.size(), 6u);
  // Positions are relative to the pivot in the centre. Vertex 0 is the lower-left corner, half of
  // 100 x 40 away, and vertex 2 the upper-right one.
  EXPECT_EQ(m.vertices[0].position, Vector3(-50, -20, 0));
  EXPECT_EQ(m.vertices[2].position, Vector3(50, 20, 0));
  EXPECT_EQ(m.vertices[0].color, (Color32{255, 128, 0, 255})); // 127.5 rounds to even
  EXPECT_FALSE(img->verticesDirty());

  // A resize must both set the dirty mark and raise the change count; the mesh itself is rebuilt
  // at the next read, giving 120 / 2 = 60.
  uint32_t before = img->changeCount();
  e.SetSizeDelta({120, 40});
  EXPECT_TRUE(img->verticesDirty());
  EXPECT_GT(img->changeCount(), before);
  EXPECT_EQ(img->mesh().vertices[2].position, Vector3(60, 20, 0));

  // No texture: the shared plain white one.
  Ref<Texture2D> tex = img->mainTexture();
  ASSERT_TRUE(tex.isAlive());
  EXPECT_EQ(tex->GetPixel32(0, 0), (Color32{255, 255, 255, 255}));
  auto own = Texture2D::CreateSolid(2, 2, Color32{1, 2, 3, 255});
  // Cleared first so that the mark checked below can come from SetTexture alone.
  img->ClearMaterialDirty();
  img->SetTexture(own);
  EXPECT_TRUE(img->materialDirty());
  EXPECT_TRUE(img->mainTexture().Is(own.Get()));
}

TEST_F(UiTest, CrossFadeRunsInUnscaledTimeWhenAskedAndLandsExactly) {
  auto canvas = MakeCanvas();
  Ref<GameObject> go;
  AddRect(canvas->gameObject(), "Img", &go);
  auto img = go->AddComponent<Image>();
  Time::SetTimeScale(0); // paused game: a menu still fades
  // The last two arguments choose unscaled time and whether alpha fades along with the colour.
  img->CrossFadeColor({0, 0, 0, 0}, 0.5f, true, true);
  Step(15); // a quarter second
  // 0.25 of 0.5 seconds is halfway from 1 to 0. One frame moves the tint by about 0.033, so the
  // tolerance allows for being one frame off.
  EXPECT_NEAR(img->tint().r, 0.5f, 0.04f);
  EXPECT_NEAR(img->tint().a, 0.5f, 0.04f);
  Step(30);
  // Compared exactly: by 45 frames, 0.75 seconds, the fade is over and must hold the target
  // itself, not a value close to it.
  EXPECT_EQ(img->tint(), Color(0, 0, 0, 0));
  EXPECT_FALSE(img->fading());

  // Scaled time stands still at time scale 0; RGB only keeps the alpha.
  img->CrossFadeColor({1, 1, 1, 1}, 0.5f, false, false);
  Step(60);
  EXPECT_EQ(img->tint(), Color(0, 0, 0, 0));
  Time::SetTimeScale(1);
  Step(40);
  // 40 frames are about 0.67 seconds, longer than the fade. The colour arrives, while the alpha
  // keeps its 0 although the target says 1.
  EXPECT_EQ(img->tint(), Color(1, 1, 1, 0));
  // Zero duration: at once.
  img->CrossFadeColor({0.25f, 0.25f, 0.25f, 1}, 0, true, true);
  // No Step in between: the tint is already set when the call returns.
  EXPECT_EQ(img->tint(), Color(0.25f, 0.25f, 0.25f, 1));
}

TEST_F(UiTest, RectMaskClipsMaskableGraphicsForDrawingAndPointers) {
  auto canvas = MakeCanvas();
  Ref<GameObject> maskGo, inside, outside, plain;
  RectTransform& mask = AddRect(canvas->gameObject(), "Mask", &maskGo);
  mask.SetSizeDelta({200, 200}); // centred: screen 400..600 x 900..1100
  maskGo->AddComponent<RectMask>();
  AddRect(*maskGo, "In", &inside).SetSizeDelta({100, 100});
  RectTransform& out = AddRect(*maskGo, "Out", &outside);
  out.SetSizeDelta({100, 100});
  // Out is centred at x = 800 and spans 750..850, wholly beyond the mask's right edge at 600, so
  // it is culled and not just cut.
  out.SetAnchoredPosition({300, 0});
  AddRect(*maskGo, "Plain", &plain).SetSizeDelta({600, 100});
  auto gin = inside->AddComponent<Image>();
  auto gout = outside->AddComponent<Image>();
  auto gplain = plain->AddComponent<Image>();
  // Opts out of the mask above it: there is no clip rectangle for it, and it can be drawn and hit
  // outside the mask's area.
  gplain->maskable = false;

  Rect clip;
  ASSERT_TRUE(gin->GetClipRect(clip));
  // Measured from the centre: a mask 200 wide starts at -100.
  EXPECT_FLOAT_EQ(clip.x, -100);
  EXPECT_FLOAT_EQ(clip.width, 200);
  EXPECT_FALSE(gin->culled());
  EXPECT_TRUE(gout->culled());
  EXPECT_FALSE(gplain->GetClipRect(clip));

  std::vector<UiRaycastHit> hits;
  UiSystem::Get().Raycast({500, 1000}, hits); // over In and Plain
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].graphic, gplain.Get()); // drawn last, so in front
  EXPECT_EQ(hits[1].graphic, gin.Get());
  // The same vector is passed again without clearing it; Raycast replaces its contents, as the
  // drop from two hits to one shows.
  UiSystem::Get().Raycast({750, 1000}, hits); // Plain reaches past the mask; it is not clipped
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].graphic, gplain.Get());
  UiSystem::Get().Raycast({500, 1500}, hits);
  EXPECT_TRUE(hits.empty());
}

// Records the state transitions a selectable asks for.
class RecordingButton : public Button {
public:
  std::vector<SelectionState> states;

protected:
  void DoStateTransition(SelectionState s, bool instant) override {
    // Records first and then forwards to Button, because the tint checks need the real transition
    // to run.
    states.push_back(s);
    Button::DoStateTransition(s, instant);
  }
};

TEST_F(UiTest, ButtonGoesThroughItsStatesAndClicksThroughTheEventSystem) {
  auto canvas = MakeCanvas();
  Ref<GameObject> go;
  AddRect(canvas->gameObject(), "Button", &go).SetSizeDelta({200, 100});
  auto img = go->AddComponent<Image>();
  auto button = go->AddComponent<RecordingButton>();
  int clicks = 0;
  auto sub = button->OnClickAsObservable().Subscribe([&](const Unit&) { ++clicks; });
  // Drops anything recorded during setup, so states[0] is the first transition the pointer causes.
  button->states.clear();

  auto& es = EventSystem::Get();
  // Each phase is fed and then given a frame of its own, so the press is handled before the
  // release arrives.
  es.Feed(PointerSample::Phase::Down, 0, {500, 1000});
  Step();
  // The release is a little off the press point but still inside the button, which spans 400..600
  // by 950..1050, so it counts as a click.
  es.Feed(PointerSample::Phase::Up, 0, {510, 1005});
  Step();
  EXPECT_EQ(clicks, 1);
  ASSERT_GE(button->states.size(), 3u);
  // The pointer arriving highlights the button before the press is handled. The position of
  // Pressed in the list is left open, and after the release the button stays Selected.
  EXPECT_EQ(button->states[0], SelectionState::Highlighted);
  EXPECT_NE(std::find(button->states.begin(), button->states.end(), SelectionState::Pressed), button->states.end());
  EXPECT_EQ(button->currentSelectionState(), SelectionState::Selected);
  // The colour fades in over time, so ten frames, about 0.17 seconds, pass before the tint is
  // compared exactly.
  Step(10);
  EXPECT_EQ(img->tint(), button->colors.selectedColor);

  // Off the button: no click.
  es.Feed(PointerSample::Phase::Down, 0, {100, 100});
  Step();
  es.Feed(PointerSample::Phase::Up, 0, {100, 100});
  Step();
  EXPECT_EQ(clicks, 1);

  button->SetInteractable(false);
  // The transition happens inside SetInteractable, without a frame. The press and release that
  // follow must neither click nor bring the tint away from the disabled colour.
  EXPECT_EQ(button->states.back(), SelectionState::Disabled);
  es.Feed(PointerSample::Phase::Down, 0, {500, 1000});
  Step();
  es.Feed(PointerSample::Phase::Up, 0, {500, 1000});
  Step(10);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(img->tint(), button->colors.disabledColor);
}

TEST_F(UiTest, UiTargetsAreHitInFrontOfOthers) {
  auto canvas = MakeCanvas();
  Ref<GameObject> go;
  AddRect(canvas->gameObject(), "Target", &go).SetSizeDelta({100, 100});
  go->AddComponent<Image>();
  std::vector<RaycastResult> hits;
  EventSystem::Get().RaycastAll({500, 1000}, hits);
  ASSERT_FALSE(hits.empty());
  EXPECT_TRUE(hits.front().gameObject.Is(go.Get()));
  // A raycaster made on the spot supplies the order to compare with, so no physics object is
  // needed in the scene. The higher order is what puts interface hits at the front of the list.
  EXPECT_GT(hits.front().sortOrder, PhysicsRaycaster().sortOrder());
}

TEST_F(UiTest, VerticalLayoutStacksChildrenInsideThePadding) {
  auto canvas = MakeCanvas();
  Ref<GameObject> list;
  RectTransform& lr = AddRect(canvas->gameObject(), "List", &list);
  lr.SetSizeDelta({300, 500});
  auto group = list->AddComponent<VerticalLayoutGroup>();
  // Left 10, right 20, top 30, bottom 40, in RectOffset's order.
  group->padding = {10, 20, 30, 40};
  group->spacing = 5;
  // The group sets the children's width itself: 300 - 10 - 20 = 270 in place of their own 50.
  // Their heights are left alone.
  group->childControlWidth = true;
  Ref<GameObject> a, b, hidden;
  AddRect(*list, "A", &a).SetSizeDelta({50, 100});
  AddRect(*list, "Hidden", &hidden).SetSizeDelta({50, 70});
  AddRect(*list, "B", &b).SetSizeDelta({50, 60});
  // An inactive child takes up neither its height nor a gap. If Hidden counted, B would start 75
  // lower.
  hidden->SetActive(false);
  // The children are placed during the frame, so their corners are read after it.
  Step();
  auto corners = [](GameObject& g) {
    Vector3 c[4];
    dynamic_cast<RectTransform&>(g.transform()).GetWorldCorners(c);
    return std::pair<Vector3, Vector3>(c[0], c[2]); // lower-left, upper-right
  };
  // The list spans x 350..650 and y 750..1250 on the screen.
  auto [a0, a1] = corners(*a);
  // 350 + 10 on the left and 650 - 20 on the right. From the top, 1250 - 30 = 1220, and A's height
  // of 100 takes it down to 1120.
  EXPECT_FLOAT_EQ(a0.x, 360);
  EXPECT_FLOAT_EQ(a1.x, 630);
  EXPECT_FLOAT_EQ(a1.y, 1220);
  EXPECT_FLOAT_EQ(a0.y, 1120);
  auto [b0, b1] = corners(*b);
  // B starts one spacing below A, 1120 - 5 = 1115, and ends 60 lower at 1055.
  EXPECT_FLOAT_EQ(b1.y, 1115);
  EXPECT_FLOAT_EQ(b0.y, 1055);

  // A padding changed in place shows at the next frame.
  group->padding.top = 0;
  Step();
  EXPECT_FLOAT_EQ(corners(*a).second.y, 1250);
}

TEST_F(UiTest, DeviceProfilesSetScreenAndSafeArea) {
  ASSERT_TRUE(DeviceProfiles::Apply("phone-portrait"));
  EXPECT_EQ(Screen::width(), 1080);
  EXPECT_EQ(Screen::height(), 2340);
  // The safe area is compared with the screen just set: it begins above the bottom edge and ends
  // below the top one.
  Rect s = Screen::safeArea();
  EXPECT_GT(s.y, 0);         // gesture bar
  EXPECT_LT(s.yMax(), 2340); // notch
  ASSERT_TRUE(DeviceProfiles::Apply("phone-landscape"));
  EXPECT_EQ(Screen::width(), 2340);
  EXPECT_GT(Screen::safeArea().x, 0); // the notch is on a side now
  // An unknown name returns false and leaves the screen as the last profile set it.
  EXPECT_FALSE(DeviceProfiles::Apply("toaster"));
  EXPECT_EQ(Screen::width(), 2340);
  // Names gives the names as one text, so this is a substring search.
  EXPECT_NE(DeviceProfiles::Names().find("phone-portrait"), std::string::npos);
}

TEST_F(UiTest, TextRendersGlyphsIntoItsTexture) {
  auto canvas = MakeCanvas();
  Ref<GameObject> go;
  AddRect(canvas->gameObject(), "Label", &go).SetSizeDelta({400, 100});
  auto text = go->AddComponent<Text>();
  EXPECT_EQ(text->mesh().vertices.size(), 0u); // empty string: nothing drawn
  text->SetText("Stage Clear!");
  text->SetFontSize(20);
  Vector2 small = text->preferredSize();
  ASSERT_GT(small.x, 0);
  text->SetFontSize(40);
  Vector2 big = text->preferredSize();
  // Doubling the font size should about double the text; 1.6 leaves room for rounding in the glyph
  // sizes.
  EXPECT_GT(big.x, small.x * 1.6f);
  EXPECT_GT(big.y, small.y * 1.6f);
  // Fetched after the last size change, so the pixels belong to the text at size 40.
  Ref<Texture2D> tex = text->mainTexture();
  int opaque = 0;
  // Adds 1 for each pixel that is more than about half opaque. The threshold of 50 shows that
  // something was drawn without tying the test to exact glyph shapes.
  for (Color32 c : tex->GetPixels32()) opaque += c.a > 128;
  EXPECT_GT(opaque, 50);
  // Twelve characters but still one quad: the glyphs are in the texture, and the mesh just shows
  // it.
  EXPECT_EQ(text->mesh().vertices.size(), 4u);
}

} // namespace
