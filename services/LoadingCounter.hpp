#pragma once
// Counts overlapping loading jobs: a start event when the count leaves 0, an end event when it
// comes back to 0, and the count itself as an observable.
#include "engine/core/Reactive.hpp"

namespace Quorvel {

class ILoadingCounter {
public:
  virtual ~ILoadingCounter() = default;
  virtual void StartLoading() = 0;
  virtual void EndLoading() = 0;
  virtual eng::Observable<eng::Unit> OnStartLoadingAsObservable() const = 0;
  virtual eng::Observable<eng::Unit> OnEndLoadingAsObservable() const = 0;
  virtual eng::Observable<int> OnChangeLoadingCountAsObservable() const = 0;
  virtual bool IsLoading() const = 0;
};

class LoadingCounter : public ILoadingCounter {
public:
  // The start event fires while the count is still 0; the change to 1 is heard after it.
  void StartLoading() override;
  // Surplus ends are ignored. On the last end the change to 0 is heard first, then the end event.
  void EndLoading() override;
  eng::Observable<eng::Unit> OnStartLoadingAsObservable() const override { return SubjectStartLoading.AsObservable(); }
  eng::Observable<eng::Unit> OnEndLoadingAsObservable() const override { return SubjectEndLoading.AsObservable(); }
  // The current count on subscription, then every change.
  eng::Observable<int> OnChangeLoadingCountAsObservable() const override { return Count.AsObservable(); }
  bool IsLoading() const override { return Count.value() > 0; }

  eng::IntReactiveProperty Count{0};
  eng::Subject<eng::Unit> SubjectStartLoading;
  eng::Subject<eng::Unit> SubjectEndLoading;
};

} // namespace Quorvel
