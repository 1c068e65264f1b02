#include "game/Banner.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/ParticleSystem.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/SceneQueries.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/Time.hpp"
#include "engine/input/Camera.hpp"
#include "engine/render/ParticleRenderer.hpp"
#include "engine/render/Texture2D.hpp"
#include "game/Ending.hpp"
#include "game/StageChanger.hpp"
#include "game/StageList.hpp"
#include "game/StageSelect.hpp"
#include "game/UiBuild.hpp"
#include "game/wall/EnabledList.hpp"

using namespace eng;

bool MainScreenCovered() {
  Ref<Ending> ending = EnabledList<Ending>::First();
  Ref<StageSelect> select = EnabledList<StageSelect>::First();
  return (ending.isAlive() && ending->isOpen()) || (select.isAlive() && select->isOpen());
}

void StageTitle::OnLateFrame() {
  const StageFrameEvents ev = watch_.Poll();
  if (!Label.isAlive()) return;
  if (ev.stageShown) {
    if (fontSize_ == 0) fontSize_ = Label->fontSize();
    Label->SetText(StageList::Title(ev.stageNo, watch_.changer().isAlive() ? watch_.changer()->track() : track::Id::Stages));
    ui_build::FitFont(*Label, fontSize_, fontSize_ / 2);
  }
  if (Transform* backing = Label->transform().parent()) {
    // At a win the banner names the stage; at a loss "Game Over" sits where a short (landscape)
    // screen puts the title.
    const bool decided = ev.state == GameManager::State::Win || ev.state == GameManager::State::Lose;
    const bool show = !MainScreenCovered() && !decided;
    if (backing->gameObject().activeSelf() != show) backing->gameObject().SetActive(show);
  }
}

void FirstStageHint::OnLateFrame() {
  const StageFrameEvents ev = watch_.Poll();
  if (ev.stageShown) stroked_ = false;
  if (ev.strokeStarted) stroked_ = true;
  const std::vector<int> stages = StageList::Numbers();
  const bool first = !stages.empty() && ev.stageNo == stages.front() && watch_.changer().isAlive() &&
                     watch_.changer()->track() == track::Id::Stages;
  const bool show = first && !stroked_ && !MainScreenCovered() && ev.state == GameManager::State::Init &&
                    watch_.changer().isAlive() && watch_.changer()->loadCount() > 0;
  if (Target.isAlive() && Target->activeSelf() != show) Target->SetActive(show);
}

void ClearBanner::OnLateFrame() {
  const StageFrameEvents ev = watch_.Poll();
  if (!Target.isAlive()) return;
  // Not under the ending or the stage select: their titles would cross it.
  const bool covered = MainScreenCovered();
  const bool show = ev.state == GameManager::State::Win && !covered;
  if (ev.won && Subtitle.isAlive()) {
    if (subtitleSize_ == 0) subtitleSize_ = Subtitle->fontSize();
    Subtitle->SetText(StageList::Title(ev.stageNo, watch_.changer().isAlive() ? watch_.changer()->track() : track::Id::Stages));
    ui_build::FitFont(*Subtitle, subtitleSize_, subtitleSize_ / 2);
  }
  if (show != Target->activeSelf()) Target->SetActive(show);
  if (!show) {
    if (!covered) shownFor_ = -1;
    return;
  }
  Place();
  // A pop: grows past its size and settles (an eased overshoot).
  shownFor_ = shownFor_ < 0 ? 0 : shownFor_ + Time::unscaledDeltaTime();
  const float t = std::clamp(PopSeconds > 0 ? shownFor_ / PopSeconds : 1.0f, 0.0f, 1.0f);
  const float u = t - 1;
  const float s = 1 + 2.7f * u * u * u + 1.7f * u * u; // ease-out-back from 0 to 1
  const float scale = 0.4f + 0.6f * s;
  Target->transform().SetLocalScale({scale, scale, 1});
}

void ClearBanner::Place() {
  auto* rt = dynamic_cast<RectTransform*>(&Target->transform());
  auto* parent = rt ? dynamic_cast<RectTransform*>(rt->parent()) : nullptr;
  if (!parent) return;
  if (!placed_) {
    placed_ = true;
    sceneY_ = rt->anchoredPosition().y;
  }
  // Anchored in the middle of its parent: its top edge at y + height / 2 above the middle.
  const float roomTop = parent->rect().height * 0.5f - TopClearance;
  const float y = std::min(sceneY_, roomTop - rt->rect().height * 0.5f);
  const Vector2 at = rt->anchoredPosition();
  if (at.y != y) rt->SetAnchoredPosition({at.x, y});
}

namespace {
struct ShellLook {
  Color start, end;
  Vector2 offset; // fractions of the view's half width and half height
  float delay;    // seconds into the cycle
};
const ShellLook kShells[] = {
    {{1.0f, 0.75f, 1.0f, 1}, {0.95f, 0.1f, 0.75f, 0.8f}, {-0.5f, 0.12f}, 0.15f},
    {{0.8f, 1.0f, 1.0f, 1}, {0.0f, 0.6f, 1.0f, 0.8f}, {0.5f, 0.05f}, 0.3f},
    {{1.0f, 1.0f, 0.8f, 1}, {1.0f, 0.55f, 0.0f, 0.8f}, {-0.45f, -0.5f}, 0.45f},
    {{1.0f, 0.85f, 0.8f, 1}, {0.9f, 0.05f, 0.1f, 0.8f}, {0.45f, -0.45f}, 0.6f},
};

constexpr float kLifetime = 1.3f; // seconds a spark lives

void Style(ParticleSystem& ps, Color start, Color end, float speed, float size, float delay) {
  ps.duration = 1.6f;
  ps.looping = true;
  ps.startLifetime = kLifetime;
  ps.startSpeed = speed;
  ps.startSize = size;
  ps.startColor = start;
  ps.endColor = end;
  ps.gravityModifier = 0.12f;
  ps.rateOverTime = 0;
  ps.shapeAngle = 180; // a whole sphere: a shell bursting
  ps.shapeRadius = 0.1f;
  ps.bursts = {{delay, 260}};
  ps.maxParticles = 600;
}

void Sparkle(GameObject& go) {
  Ref<ParticleRenderer> look = go.GetComponent<ParticleRenderer>();
  if (!look.isAlive()) look = go.AddComponent<ParticleRenderer>();
  look->texture = Assets::Load<Texture2D>("gen:spark");
  // Covering, not adding: on the bright grass added light washes out to pale yellow.
  look->additive = false;
}
} // namespace

void FireworksShow::OnLateFrame() {
  const StageFrameEvents ev = watch_.Poll();
  if (ev.stageShown) StopShells();
  if (ev.won) Start();
  // The stage's fireworks gone (the stage was unloaded) or off: the shells end with them.
  if (!shells_.empty() && (!hanabi_.isAlive() || !hanabi_->activeInHierarchy())) StopShells();
}

void FireworksShow::Start() {
  Ref<StageSceneManager> stage = FindObjectOfType<StageSceneManager>();
  Camera* cam = Camera::main();
  if (!stage.isAlive() || !stage->Hanabi.isAlive() || !cam) return;
  hanabi_ = stage->Hanabi;
  // The middle of the view: on the ray through the screen centre, well in front of the board.
  const Rect px = cam->pixelRect();
  const Ray ray = cam->ScreenPointToRay(Vector2(px.x + px.width * 0.5f, px.y + px.height * 0.5f));
  const Vector3 dir = glm::normalize(ray.direction);
  float toGround = dir.y < -1e-3f ? -ray.origin.y / dir.y : 20.0f;
  const float distance = std::max(2.0f, toGround * 0.6f);
  const Vector3 centre = ray.origin + dir * distance;
  // Visible half sizes at that distance; the main shell grows to most of the view's width.
  const float halfH = distance * std::tan(cam->fieldOfView * 0.5f * kDeg2Rad);
  const float halfW = halfH * std::max(0.1f, cam->aspect());
  const float reach = std::min(halfW, halfH) * 0.85f;
  const float speed = reach / 0.75f; // most of its reach in the first 0.75 s
  const float size = reach * 0.085f;

  hanabi_->transform().SetPosition(centre);
  if (Ref<ParticleSystem> ps = hanabi_->GetComponent<ParticleSystem>()) {
    Style(*ps, {1.0f, 1.0f, 0.85f, 1}, {1.0f, 0.8f, 0.0f, 0.85f}, speed, size, 0.0f);
    ps->bursts.push_back({0.8f, 260});
    Sparkle(*hanabi_);
    ps->Stop(true);
    ps->Play();
  }
  const Vector3 right = cam->transform().right(), up = cam->transform().up();
  const int n = std::clamp(Shells, 0, static_cast<int>(std::size(kShells)));
  for (int i = 0; i < n; ++i) {
    if (static_cast<int>(shellObjects_.size()) <= i || !shellObjects_[i].isAlive()) {
      Ref<GameObject> go = GameObject::Create("FireworksShell" + std::to_string(i + 1));
      go->transform().SetParent(&transform(), false);
      go->AddComponent<ParticleSystem>()->playOnAwake = false;
      Sparkle(*go);
      if (static_cast<int>(shellObjects_.size()) <= i)
        shellObjects_.push_back(go);
      else
        shellObjects_[i] = go;
    }
    GameObject& go = *shellObjects_[i];
    const ShellLook& look = kShells[i];
    go.transform().SetPosition(centre + right * (look.offset.x * halfW) + up * (look.offset.y * halfH));
    Ref<ParticleSystem> ps = go.GetComponent<ParticleSystem>();
    Style(*ps, look.start, look.end, speed * 0.45f, size * 0.8f, look.delay);
    go.SetActive(true);
    ps->Stop(true);
    ps->Play();
  }
  shells_.clear();
  for (int i = 0; i < n; ++i) shells_.push_back(shellObjects_[i]->GetComponent<ParticleSystem>());
}

void FireworksShow::StopShells() {
  for (auto& go : shellObjects_)
    if (go.isAlive()) {
      if (Ref<ParticleSystem> ps = go->GetComponent<ParticleSystem>()) ps->Stop(true);
      go->SetActive(false);
    }
  shells_.clear();
}

void FireworksShow::OnDestroyed() { shellObjects_.clear(); }
