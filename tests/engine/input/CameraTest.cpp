/*
 * Checks that the camera's conversions between world and screen agree with each other, in
 * perspective and in orthographic view. The fixture fixes the screen at 800 by 600, so the centre
 * is (400, 300), and loads a moved and turned main camera so that swapped axes or a missing offset
 * would show. Points go to the screen and back, and rays are tested against the same points.
 */
#include "engine/input/Camera.hpp"

#include <gtest/gtest.h>

#include "engine/core/GameObject.hpp"
#include "engine/core/Screen.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

class CameraTest : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    RegisterInputTypes();
    Screen::SetSize(800, 600);
    LoadScene("s", R"({"objects": [
      {"name": "Side", "position": [0, 0, -100], "components": [{"type": "Camera"}]},
      {"name": "Main", "tag": "MainCamera", "position": [1, 2, -10], "rotation": [10, 20, 0],
       "components": [{"type": "Camera", "FieldOfView": 50}]}]})");
    cam = FindGameObject("Main")->GetComponent<Camera>();
  }
  void TearDown() override {
    // Puts the default size back so that 800 by 600 does not reach later tests.
    Screen::SetSize(1080, 1920);
    EngineFixture::TearDown();
  }
  Ref<Camera> cam;
};

void ExpectNear(Vector3 a, Vector3 b, float eps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

} // namespace

TEST_F(CameraTest, MainIsTheFirstActiveCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), cam.Get());
  // Side is still active and enabled but has no MainCamera tag, so main() gives null and does not
  // fall back to it.
  cam->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, ScreenAndWorldPointsRoundTrip) {
  for (bool ortho : {false, true}) {
    SCOPED_TRACE(ortho ? "orthographic" : "perspective");
    cam->orthographic = ortho;
    // The screen centre looks straight ahead; depth is the distance along the view direction.
    const Vector3 ahead = cam->transform().position() + cam->transform().forward() * 7.0f;
    ExpectNear(cam->WorldToScreenPoint(ahead), {400, 300, 7}, 1e-3f);
    for (Vector3 world : {Vector3(3, -1, 5), Vector3(-4, 6, 20)}) {
      const Vector3 screen = cam->WorldToScreenPoint(world);
      ExpectNear(cam->ScreenToWorldPoint(screen), world, 1e-3f);
      // The ray through that screen point passes through the world point.
      const Ray ray = cam->ScreenPointToRay(Vector2(screen));
      EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
      const Vector3 toPoint = world - ray.origin;
      // With a direction of length 1, the length of this cross product is the point's distance
      // from the ray's line. The dot product below then rules out a point behind the origin.
      EXPECT_NEAR(glm::length(glm::cross(toPoint, ray.direction)), 0.0f, 1e-3f);
      EXPECT_GT(glm::dot(toPoint, ray.direction), 0);
    }
  }
}

TEST_F(CameraTest, ScreenXGrowsToTheRightAndYUpward) {
  const Vector3 p = cam->transform().position() + cam->transform().forward() * 10.0f;
  const Vector3 right = cam->WorldToScreenPoint(p + cam->transform().right());
  const Vector3 up = cam->WorldToScreenPoint(p + cam->transform().up());
  EXPECT_GT(right.x, 400);
  EXPECT_NEAR(right.y, 300, 1e-2f);
  EXPECT_GT(up.y, 300);
  // 50 degrees of vertical view: the top edge at 10 units is 10 tan 25 above the centre.
  const Vector3 top = cam->WorldToScreenPoint(p + cam->transform().up() * (10 * std::tan(25 * kDeg2Rad)));
  // 10 tan 25 is about 4.66 units, which covers the upper half of the screen: 300 + 300 = 600.
  EXPECT_NEAR(top.y, 600, 1e-2f);
  // A point behind the camera gets a negative depth, so z tells whether a point lies in front.
  EXPECT_LT(cam->WorldToScreenPoint(cam->transform().position() - cam->transform().forward()).z, 0);
}
