/*
 * Runs a small state machine once per input phase: it notices a newly loaded stage through the
 * changer's load count, then either copies the player's stroke into a record or hands a stored
 * stroke to the wall manager. Both directions share readyFrame_, the zero point of their frame
 * numbers, and open_, which is true only between a stage being in place and its result. After the
 * frame, the game manager's state closes the play, which ends as a finished replay or as a new
 * history entry.
 */
#include "game/Replays.hpp"

#include <algorithm>
#include <filesystem>

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/RunningEngine.hpp"
#include "engine/core/Time.hpp"
#include "engine/input/EventSystem.hpp"
#include "game/GameManager.hpp"
#include "game/StageChanger.hpp"
#include "game/wall/WallManager.hpp"

#ifndef QUORVEL_VERSION
#define QUORVEL_VERSION "dev"
#endif

using namespace eng;

namespace {
template <typename T>
Ref<T> Cached(Ref<T>& cache) {
  // Searches again once the cached object has died; the search can come back empty, so callers
  // test the result.
  if (!cache.isAlive()) cache = FindObjectOfType<T>();
  return cache;
}
} // namespace

Replays& Replays::Get() {
  Engine* e = Engine::Current();
  if (!e) throw std::logic_error("Replays: no engine is running");
  return e->System<Replays>();
}

Replays* Replays::Find() {
  Engine* e = Engine::Current();
  return e ? e->FindSystem<Replays>() : nullptr;
}

bool Replays::Watching() {
  const Replays* r = Find();
  return r && r->phase() != Phase::Idle;
}

std::string Replays::ProgramVersion() { return QUORVEL_VERSION; }

// The system macros are tested before the processor ones: a 64-bit ARM Android build defines
// __aarch64__ too and would otherwise be named linux-arm64.
std::string Replays::Platform() {
#if defined(__EMSCRIPTEN__)
  return "web";
#elif defined(__ANDROID__)
  return "android";
#elif defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-arm64";
#else
  return "linux";
#endif
}

Ref<StageChanger> Replays::changer() { return Cached(changer_); }
Ref<WallManager> Replays::wall() { return Cached(wall_); }
Ref<GameManager> Replays::manager() { return Cached(manager_); }

std::optional<replay::Record> Replays::lastOf(int stage) const {
  if (last_ && last_->stage == stage) return last_;
  return std::nullopt;
}

replay::History& Replays::history() {
  if (!history_) {
    history_.emplace((std::filesystem::path(Prefs::filePath()).parent_path() / "replays.txt").string());
    for (const std::string& problem : history_->Load()) Log::Error(problem);
  }
  return *history_;
}

int64_t Replays::frameInStage() const { return readyFrame_ < 0 ? -1 : Time::frameCount() - readyFrame_; }

void Replays::Play(const replay::Record& r, int speed, bool reload) {
  Ref<StageChanger> c = changer();
  // OpenStage ignores a request during a load, so this leaves before any replay state is changed.
  if (reload && c && c->isLoading()) return;
  playing_ = r;
  speed_ = std::clamp(speed, 1, 8);
  phase_ = Phase::Loading;
  fed_ = 0;
  lifted_ = false;
  stopAsked_ = false;
  reached_ = replay::Result::None;
  reachedFrame_ = 0;
  WatchPresses();
  if (reload && c) c->OpenStage(r.stage);
}

void Replays::Stop(bool restart) {
  if (phase_ == Phase::Idle) return;
  phase_ = Phase::Idle;
  if (pressWatch_) pressWatch_->Dispose();
  pressWatch_.reset();
  if (!restart) return;
  // During a load no restart is requested; the stage being loaded is then played and recorded as
  // an ordinary try.
  if (Ref<StageChanger> c = changer(); c && !c->isLoading()) c->OnRestartStage();
}

void Replays::WatchPresses() {
  if (pressWatch_) return;
  // Any press ends the replay; it is acted on in the next input phase, outside the press's own
  // handling.
  pressWatch_ = EventSystem::Get().onPress.Subscribe([this](const PointerPressEvent& e) {
    if (e.kind == PointerPressEvent::Kind::Down && active()) stopAsked_ = true;
  });
}

void Replays::FixedStep(float) { ++stepsLastFrame_; }

void Replays::Input() {
  // Counts the frames since one without a physics step: steps of 1, 1, 0, 1 give phases 1, 2, 0,
  // 1. The cap keeps the value within what a link accepts.
  stepPhase_ = stepsLastFrame_ == 0 ? 0 : std::min(stepPhase_ + 1, replay::kMaxStepPhase);
  stepsLastFrame_ = 0;
  if (stopAsked_) {
    stopAsked_ = false;
    Stop(true);
  }
  Ref<StageChanger> c = changer();
  if (!c) return;
  if (c->isLoading()) {
    open_ = false;
    // A load that is not the replay's own (a button pressed while it plays) ends it.
    if (phase_ == Phase::Aligning || phase_ == Phase::Playing || phase_ == Phase::Finished) Stop(false);
    return;
  }
  // The count rises only when a loading sequence has completed, so a difference marks the first
  // input phase with the new stage.
  if (c->loadCount() != seenLoads_) {
    seenLoads_ = c->loadCount();
    readyFrame_ = Time::frameCount();
    // Records name a hand-made stage by its number: plays of the Endless track are not kept.
    open_ = c->track() == track::Id::Stages;
    current_ = replay::Record{};
    current_.stage = c->stageNo();
    if (const EngineConfig* config = RunningEngineConfig()) current_.seed = config->seed;
    current_.version = ProgramVersion();
    current_.platform = Platform();
    current_.stepPhase = stepPhase_;
    if (phase_ == Phase::Loading) {
      if (c->stageNo() == playing_.stage) {
        phase_ = Phase::Aligning;
        aligningFor_ = 0;
      } else {
        Stop(false);
      }
    } else if (phase_ == Phase::Aligning || phase_ == Phase::Playing || phase_ == Phase::Finished) {
      // Reached only when the loading branch above did not see this load; a stage that arrives now
      // is not the replay's own.
      Stop(false);
    }
  }
  if (!open_) return;
  if (phase_ == Phase::Aligning) {
    // A pattern of steps that never comes back (frames of changing length) is waited for a
    // second at most.
    if (stepPhase_ != playing_.stepPhase && ++aligningFor_ < 60) return;
    phase_ = Phase::Playing;
    // Frame zero moves to the aligned frame: ready at 500 and aligned at 503, a point recorded on
    // frame 12 is fed on 515.
    readyFrame_ = Time::frameCount();
  }
  Ref<WallManager> w = wall();
  if (!w) return;
  const int64_t rel = Time::frameCount() - readyFrame_;
  if (phase_ == Phase::Playing)
    Feed(*w, rel);
  else if (phase_ == Phase::Idle)
    Record(*w, rel);
}

void Replays::Record(WallManager& w, int64_t rel) {
  const auto& path = w.PointerPathes;
  if (path.size() < current_.points.size()) current_.points.clear(); // an unfinished stroke forgotten
  const uint32_t frame = static_cast<uint32_t>(std::min<int64_t>(rel, replay::kMaxFrame));
  // Copies only points added since the last poll, all with this frame's number: with 5 held and 8
  // in the path, points 5 to 7 are taken.
  for (size_t i = current_.points.size(); i < path.size() && i < replay::kMaxPoints; ++i) {
    const Vector3 p = path[i]->position();
    current_.points.push_back({frame, p.x, p.y, p.z});
  }
  if (w.EndDraw() && current_.liftFrame < 0) current_.liftFrame = frame;
}

void Replays::Feed(WallManager& w, int64_t rel) {
  const auto& pts = playing_.points;
  // Points due on the same frame go in together, in order, and overdue ones are caught up.
  for (; fed_ < pts.size() && static_cast<int64_t>(pts[fed_].frame) <= rel; ++fed_)
    w.AddPath(Vector3(pts[fed_].x, pts[fed_].y, pts[fed_].z));
  // The lift waits for the last point, so the stroke is never ended short.
  if (!lifted_ && playing_.liftFrame >= 0 && playing_.liftFrame <= rel && fed_ == pts.size()) {
    lifted_ = true;
    w.EndPath();
  }
}

void Replays::AfterFrame() {
  if (!open_) return;
  Ref<GameManager> g = manager();
  if (!g) return;
  const GameManager::State s = g->StateType();
  if (s != GameManager::State::Win && s != GameManager::State::Lose) return;
  // Closed before deciding, so a state that stays Win or Lose is counted once.
  open_ = false;
  Decided(s == GameManager::State::Win ? replay::Result::Win : replay::Result::Lose,
          static_cast<uint32_t>(std::min<int64_t>(Time::frameCount() - readyFrame_, replay::kMaxFrame)));
}

void Replays::Decided(replay::Result r, uint32_t frame) {
  if (phase_ == Phase::Playing) {
    reached_ = r;
    reachedFrame_ = frame;
    phase_ = Phase::Finished;
    if (pressWatch_) pressWatch_->Dispose();
    pressWatch_.reset();
    return;
  }
  if (phase_ != Phase::Idle) return;
  current_.result = r;
  current_.resultFrame = frame;
  // Set before the headless check, so last() also works in runs that write no history.
  last_ = current_;
  const EngineConfig* config = RunningEngineConfig();
  if (config && config->headless && !keepHeadlessOnDisk) return;
  replay::History& h = history();
  h.Add(current_);
  std::string error;
  if (!h.Save(&error)) Log::Error(error);
}

void Replays::Shutdown() {
  // The subscription's handler captures this, so it must not outlive the system.
  if (pressWatch_) pressWatch_->Dispose();
  pressWatch_.reset();
}
