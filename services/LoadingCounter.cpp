/*
 * Turns overlapping start and end calls into one pair of events, with the count as the deciding
 * state.
 */
#include "services/LoadingCounter.hpp"

namespace Quorvel {

void LoadingCounter::StartLoading() {
  if (Count.value() == 0) SubjectStartLoading.OnNext(eng::Unit{});
  Count.SetValue(Count.value() + 1);
}

void LoadingCounter::EndLoading() {
  if (Count.value() <= 0) return;
  Count.SetValue(Count.value() - 1);
  if (Count.value() == 0) SubjectEndLoading.OnNext(eng::Unit{});
}

} // namespace Quorvel
