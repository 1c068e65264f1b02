// Every device profile keeps the buttons inside the safe area; the camera shows the whole board
// inside the safe area at portrait, landscape and tablet proportions.
#include "engine/core/Screen.hpp"

#include <gtest/gtest.h>

#include "engine/ui/DeviceProfiles.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/RectTransformUtility.hpp"
#include "engine/ui/Selectable.hpp"
#include "game/CameraFit.hpp"
#include "game/Ending.hpp"
#include "game/StageList.hpp"
#include "game/StageSelect.hpp"
#include "tests/game/finish/FinishSupport.hpp"

using namespace eng;

namespace {

class Profiles : public GameFixture, public testing::WithParamInterface<const char*> {
protected:
  void TearDown() override {
    Screen::SetSafeArea({0, 0, 0, 0});
    GameFixture::TearDown();
  }
  // Every active button's screen rectangle lies inside the safe area; returns how many were checked.
  int ExpectButtonsInside(const std::string& when) {
    const Rect safe = Screen::safeArea();
    int n = 0;
    for (const Ref<Button>& b : FindObjectsOfType<Button>()) {
      auto* rt = dynamic_cast<RectTransform*>(&b->transform());
      if (!rt) continue;
      Vector3 c[4];
      rt->GetWorldCorners(c);
      for (const Vector3& w : c) {
        const Vector3 s = RectTransformUtility::WorldToScreenPoint(nullptr, w);
        EXPECT_TRUE(s.x >= safe.x - 0.5f && s.x <= safe.x + safe.width + 0.5f && s.y >= safe.y - 0.5f &&
                    s.y <= safe.y + safe.height + 0.5f)
            << GetParam() << ", " << when << ": " << b->gameObject().name() << " corner (" << s.x << ", " << s.y
            << ") outside the safe area (" << safe.x << ", " << safe.y << ", " << safe.width << ", " << safe.height
            << ")";
      }
      ++n;
    }
    return n;
  }
};

TEST_P(Profiles, EveryButtonIsInsideTheSafeArea) {
  ASSERT_TRUE(DeviceProfiles::Apply(GetParam()));
  StartGame();
  ASSERT_TRUE(WaitStage(1));
  Step(2);
  EXPECT_GE(ExpectButtonsInside("main screen"), 3); // Restart, Stages, Sound
  ASSERT_EQ(Play(1), GameManager::State::Win);
  Step(2);
  EXPECT_GE(ExpectButtonsInside("stage won"), 4); // and Next Stage
  Ref<StageSelect> select = FindObjectOfType<StageSelect>();
  select->Open();
  Step(2);
  EXPECT_GE(ExpectButtonsInside("stage select"), static_cast<int>(StageList::Numbers().size()) + 1);
  select->Close();
  FindObjectOfType<Ending>()->Open();
  Step(2);
  ExpectButtonsInside("ending");
}

INSTANTIATE_TEST_SUITE_P(Device, Profiles, testing::Values("phone-portrait", "phone-landscape", "plain"),
                         [](const testing::TestParamInfo<const char*>& i) {
                           std::string s = i.param;
                           std::erase(s, '-');
                           return s;
                         });

struct Aspect {
  const char* name;
  int width, height;
  Rect safe;
};

class CameraFitTest : public GameFixture, public testing::WithParamInterface<Aspect> {
protected:
  void TearDown() override {
    Screen::SetSafeArea({0, 0, 0, 0});
    GameFixture::TearDown();
  }
};

TEST_P(CameraFitTest, TheBoardsFourCornersAreOnScreenInsideTheSafeAreaOnEveryStage) {
  const Aspect a = GetParam();
  Screen::SetSize(a.width, a.height);
  Screen::SetSafeArea(a.safe);
  const Rect safe = Screen::safeArea();
  StartGame();
  for (int stage : StageList::Numbers()) {
    if (stage != 1) Changer()->OpenStage(stage);
    ASSERT_TRUE(WaitStage(stage));
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    const std::vector<Vector3> corners = BoardCameraFit::BoardCorners();
    ASSERT_GE(corners.size(), 4u) << "stage" << stage << " has a board";
    Vector2 lo(1e9f), hi(-1e9f);
    for (size_t i = 0; i < 4; ++i) { // the top face of the first box: the board's four corners
      const Vector3 s = cam->WorldToScreenPoint(corners[i]);
      EXPECT_GT(s.z, 0) << a.name << " stage" << stage;
      EXPECT_TRUE(safe.Contains(Vector2(s)))
          << a.name << " stage" << stage << ": corner " << i << " at (" << s.x << ", " << s.y << ")";
      lo = glm::min(lo, Vector2(s));
      hi = glm::max(hi, Vector2(s));
    }
    // Fitted, not merely inside: clear of the top bar, and filling the space left for it one way
    // or the other.
    const Rect room = FindObjectOfType<BoardCameraFit>()->Target();
    EXPECT_TRUE(room.Contains(lo) && room.Contains(hi)) << a.name << " stage" << stage;
    EXPECT_GT(std::max((hi.x - lo.x) / room.width, (hi.y - lo.y) / room.height), 0.9f) << a.name << " stage" << stage;
  }
}

INSTANTIATE_TEST_SUITE_P(Aspects, CameraFitTest,
                         testing::Values(Aspect{"portrait", 1080, 2340, Rect(0, 63, 1080, 2187)},
                                         Aspect{"landscape", 2340, 1080, Rect(90, 63, 2160, 1017)},
                                         Aspect{"tablet", 1536, 2048, Rect(0, 0, 1536, 2048)}),
                         [](const testing::TestParamInfo<Aspect>& i) { return std::string(i.param.name); });

} // namespace
