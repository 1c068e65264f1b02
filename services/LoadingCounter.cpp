/*
 * Merges overlapping start and end calls into one pair of events.
 */
#include "services/LoadingCounter.hpp"

namespace Quorvel {

void LoadingCounter::StartLoading() {
  if (Count.Value() == 0) SubjectStartLoading.OnNext(eng::Unit{});
  Count.SetValue(Count.Value() + 1);
}

void LoadingCounter::EndLoading() {
  // A count of -1 would silence the next start event.
  if (Count.Value() <= 0) return;
  Count.SetValue(Count.Value() - 1);
  if (Count.Value() == 0) SubjectEndLoading.OnNext(eng::Unit{});
}

} // namespace Quorvel
