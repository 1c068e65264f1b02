#include "game/StageChanger.hpp"

#include <charconv>

#include "engine/core/Log.hpp"
#include "engine/core/RunningEngine.hpp"
#include "engine/core/SceneData.hpp"
#include "game/Endless.hpp"
#include "game/GameManager.hpp"

using namespace eng;

namespace {

// Decimal integer with optional surrounding white space and sign; anything else is a format error.
int ParseInt(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  size_t e = s.find_last_not_of(" \t\r\n");
  if (b == std::string::npos) throw FormatError("Input string was not in a correct format.");
  const char* first = s.data() + b;
  const char* last = s.data() + e + 1;
  // from_chars accepts a minus but no plus, so a leading plus is stepped over by hand.
  if (*first == '+') ++first;
  int value = 0;
  auto r = std::from_chars(first, last, value);
  if (r.ec == std::errc::result_out_of_range)
    throw FormatError("Value was either too large or too small for an Int32.");
  // Parsing stops at the first character that doesn't fit: "12a" yields 12 with r.ptr short of
  // last, and is rejected here.
  if (r.ec != std::errc() || r.ptr != last || first == last)
    throw FormatError("Input string was not in a correct format.");
  return value;
}

std::string RemoveAll(std::string s, const std::string& what) {
  // `what` must not be empty, because find would match it forever.
  for (size_t p; (p = s.find(what)) != std::string::npos;) s.erase(p, what.size());
  return s;
}

std::string StageSceneName(int stageNo) { return text::Format("stage{0}", stageNo); }

// The number of the first stage of the build list after `stageNo`: stageNo + 1 where the list has
// no gap, the next one listed where it has (stage1, stage3: 3 after 1). Past the last stage there
// is none: stageNo + 1, whose load then fails as the end of the stages.
int NextStageOfBuild(int stageNo) {
  int next = 0;
  if (const ProjectSettings* settings = RunningEngineSettings())
    for (const std::string& name : settings->buildScenes) {
      if (name.rfind("stage", 0) != 0 || name.size() == 5 || name[5] == '0') continue;
      int n = 0;
      auto r = std::from_chars(name.data() + 5, name.data() + name.size(), n);
      if (r.ec != std::errc() || r.ptr != name.data() + name.size()) continue;
      if (n > stageNo && (next == 0 || n < next)) next = n;
    }
  return next ? next : stageNo + 1;
}

} // namespace

void StageChanger::OnCreate() {
  SingletonComponent::OnCreate();
  if (!Instance().Is(this)) {
    Object::Destroy(gameObjectRef());
    return;
  }
  CheckLoadedStage();
}

void StageChanger::OnStart() {
  started_ = true;
  LoadStage(StageNo);
}

void StageChanger::OpenStage(int stageNo) { OpenStage(stageNo, track::Id::Stages); }

void StageChanger::OpenStage(int stageNo, track::Id track) {
  if (loading_) {
    Log::InfoFormat("OpenStage ignored: {0} is still loading", track::SceneName(track_, StageNo));
    return;
  }
  track_ = track;
  StageNo = stageNo;
  LoadStage(StageNo);
}

void StageChanger::SetStartStage(int stageNo) { SetStartStage(stageNo, track::Id::Stages); }

void StageChanger::SetStartStage(int stageNo, track::Id track) {
  if (started_ || LoadedStage.isValid()) return;
  StageNo = stageNo;
  track_ = track;
}

void StageChanger::OnNextStage() {
  if (loading_) {
    // A double tap must never skip a stage.
    Log::InfoFormat("OnNextStage ignored: {0} is still loading", track::SceneName(track_, StageNo));
    return;
  }
  // The pack's stages follow one another; past its last the load fails as the end of the track.
  StageNo = track_ == track::Id::Endless ? StageNo + 1 : NextStageOfBuild(StageNo);
  LoadStage(StageNo);
}

void StageChanger::OnRestartStage() {
  if (loading_) {
    Log::InfoFormat("OnRestartStage ignored: {0} is still loading", track::SceneName(track_, StageNo));
    return;
  }
  LoadStage(StageNo);
}

void StageChanger::CheckLoadedStage() {
  Log::Info("CheckLoadedStage");
  for (int i = 0; i < SceneManager::sceneCount(); ++i) {
    Scene scene = SceneManager::GetSceneAt(i);
    Log::InfoFormat("loaded:{0} Valid:{1} Loaded:{2}", scene.name(), scene.isValid(), scene.isLoaded());
    std::string name = scene.name();
    if (name != BaseSceneName && name.rfind("stage", 0) == 0) {
      StageNo = ParseInt(RemoveAll(name, "stage"));
      LoadedStage = SceneManager::GetSceneByName(StageSceneName(StageNo));
      return;
    }
  }
}

void StageChanger::LoadStage(int stageNo) { LoadStageSequence(stageNo, track_).Forget(); }

Task<> StageChanger::LoadStageSequence(int stageNo, track::Id track) {
  // The flag is lowered however the sequence ends (through a handle: the changer may be gone).
  loading_ = true;
  struct Lower {
    Ref<StageChanger> self;
    ~Lower() {
      if (StageChanger* s = self.TryGet()) s->loading_ = false;
    }
  } lower{Ref<StageChanger>(this)};

  Scene base = SceneManager::GetSceneByName(BaseSceneName);
  if (!base.isValid()) {
    co_await SceneManager::LoadSceneAsync(BaseSceneName, LoadSceneMode::Additive);
    SceneManager::SetActiveScene(SceneManager::GetSceneByName(BaseSceneName));
  }
  GameManager::Instance()->WillStopStage();
  std::string newSceneName = track == track::Id::Endless ? track::SceneName(track, stageNo) : StageSceneName(stageNo);
  // A pack stage joins the engine's scenes when it is first asked for.
  if (track == track::Id::Endless) endless::MakeLoadable(stageNo);
  AsyncOperationPtr load = SceneManager::LoadSceneAsync(newSceneName, LoadSceneMode::Additive);
  if (!load) {
    // No such stage in the build (after the last stage, for one): the request ends here, before
    // the old stage is unloaded, as an await of the missing operation would end it. It is the
    // expected end of the stages, not an error to report.
    Log::InfoFormat("{0} is not in the build: the stage stays as it is", newSceneName);
    co_return;
  }
  co_await load;
  if (LoadedStage.isValid()) co_await SceneManager::UnloadSceneAsync(LoadedStage);
  LoadedStage = SceneManager::GetSceneByName(newSceneName);
  GameManager::Instance()->ClearStage();
  GameManager::Instance()->InitialStage();
  ++loadCount_;
  Log::Info("Loaded stage");
  if (track == track::Id::Endless) Log::InfoFormat("Endless: {0} of the pack", newSceneName);
}
