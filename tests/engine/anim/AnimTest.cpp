/*
 * Checks animator parameters and particle systems by loading small inline scenes and stepping
 * whole frames. Particle counts follow from the frame count, at 60 frames to the second, so
 * changing a Step argument changes the expected figures.
 */
#include <gtest/gtest.h>

#include "engine/EngineTypes.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/anim/ParticleSystem.hpp"
#include "engine/core/CoreTypes.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/physics/Physics.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

class Anim : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    RegisterEngineTypes();
    EngineFixture::SetUp();
  }
};

TEST_F(Anim, NameHashIsCrc32AndBoolsAreKeptByHash) {
  EXPECT_EQ(Animator::StringToHash("123456789"), static_cast<int>(0xCBF43926u)); // the CRC-32 check value
  EXPECT_NE(Animator::StringToHash("Walk"), Animator::StringToHash("walk"));
  LoadScene("s", R"({"objects": [{"name": "A", "components": [{"type": "Animator", "BoolParameters": ["Walk"]}]}]})");
  auto a = FindGameObject("A")->GetComponent<Animator>();
  a->SetBool("Walk", true);
  EXPECT_TRUE(a->GetBool(Animator::StringToHash("Walk")));
  a->SetBool("Run", true); // not declared: refused, said once
  a->SetBool("Run", true);
  EXPECT_FALSE(a->GetBool("Run"));
  // Two refused calls leave a single error line.
  EXPECT_EQ(log->errorLines().size(), 1u);
}

TEST_F(Anim, OneShotSystemEmitsItsBurstAndStopsAfterTheLastParticleDies) {
  LoadScene("s",
            R"({"objects": [{"name": "P", "components": [{"type": "ParticleSystem", "looping": false, "duration": 1,
      "rateOverTime": 10, "bursts": [{"time": 0, "count": 5}], "startLifetime": 0.5, "gravityModifier": 1}]}]})");
  auto ps = FindGameObject("P")->GetComponent<ParticleSystem>();
  Step();
  EXPECT_TRUE(ps->isPlaying());
  // One frame at ten particles a second adds about 0.17 of a particle, so the burst alone is
  // counted.
  EXPECT_EQ(ps->particleCount(), 5);
  Step(59); // one second: the burst, then ten from the rate (the first ones died after 0.5 s)
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_FALSE(ps->isStopped());
  // A particle born at the very end of emission lives 0.5 s, or 30 frames; the 31st takes the
  // system past its death.
  Step(31);
  EXPECT_TRUE(ps->isStopped());
  EXPECT_FALSE(ps->isPlaying());
  // Playing a finished system starts its cycle again, so the burst at time 0 comes once more.
  ps->Play();
  Step();
  EXPECT_EQ(ps->particleCount(), 5);
}

TEST_F(Anim, LoopingSystemRepeatsItsBurstsEachCycle) {
  LoadScene("s", R"({"objects": [{"name": "P", "components": [{"type": "ParticleSystem", "duration": 0.5,
      "rateOverTime": 0, "bursts": [{"time": 0.1, "count": 3}], "startLifetime": 10}]}]})");
  auto ps = FindGameObject("P")->GetComponent<ParticleSystem>();
  // Sixty frames cover two cycles of 0.5 s, with bursts at 0.1 s and 0.6 s. The particles live 10
  // s, so all 2 x 3 are still there.
  Step(60);
  EXPECT_EQ(ps->particleCount(), 6);
  ps->Stop(true);
  EXPECT_TRUE(ps->isStopped());
}

} // namespace
