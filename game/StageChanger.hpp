#pragma once
// Owns the stage number and the stage scene loaded at the moment; loads the first stage at
// start, the next one or the same one again on request.
#include <string>

#include "engine/core/Scene.hpp"
#include "engine/core/Task.hpp"
#include "game/Track.hpp"
#include "toolkit/Singleton.hpp"

class StageChanger : public Quorvel::SingletonComponent<StageChanger> {
public:
  // Next-stage button: the next stage of the build list (one further, where the list has no
  // gap), then load it.
  void OnNextStage();
  // Restart button: the current stage again.
  void OnRestartStage();

  // Additions beyond the two buttons. A stage chosen by number (stage select, play again): the
  // same loading sequence; ignored while a load is under way, like the buttons. Without a track,
  // a hand-made stage.
  void OpenStage(int stageNo);
  // A stage of the given track: the Endless track's stages are "endlessN", and Next goes on to
  // the pack's next stage.
  void OpenStage(int stageNo, track::Id track);
  // Before the start step only: the stage that the start step loads (a continued game). Ignored
  // once started, or when a stage scene already loaded was taken over at creation.
  void SetStartStage(int stageNo);
  // The same for a stage of the given track (the window run's --endless N).
  void SetStartStage(int stageNo, track::Id track);
  // Grows by one each time a loading sequence has put a stage in place.
  int loadCount() const { return loadCount_; }

  int stageNo() const { return StageNo; }
  // The track of the current stage (the hand-made stages unless an Endless stage was opened).
  track::Id track() const { return track_; }
  eng::Scene loadedStage() const { return LoadedStage; }
  bool isLoading() const { return loading_; }

protected:
  void OnCreate() override;
  void OnStart() override;

private:
  void CheckLoadedStage();
  void LoadStage(int stageNo);
  eng::Task<> LoadStageSequence(int stageNo, track::Id track);

  int StageNo = 1;
  track::Id track_ = track::Id::Stages;
  eng::Scene LoadedStage;
  static constexpr const char* BaseSceneName = "MainScene";
  bool loading_ = false;
  bool started_ = false;
  int loadCount_ = 0;
};
