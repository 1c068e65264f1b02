/*
 * Ties a subscription to a scene object, which for a component is its own.
 */
#include "engine/core/Reactive.hpp"

namespace eng {

DisposablePtr AddTo(DisposablePtr d, Component& owner) {
  owner.gameObject().AddDisposable(d);
  return d;
}
DisposablePtr AddTo(DisposablePtr d, GameObject& owner) {
  owner.AddDisposable(d);
  return d;
}

} // namespace eng
