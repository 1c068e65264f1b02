#pragma once
// Reports size changes of its object's user-interface rectangle as unit events.
#include "engine/core/Component.hpp"
#include "engine/core/Reactive.hpp"

namespace Quorvel {

class ChangeRectTransformDimensionsComponent : public eng::Component {
public:
  eng::Observable<eng::Unit> OnChangeRectTransformDimensionsAsObservable() const { return Subject.AsObservable(); }

  eng::Subject<eng::Unit> Subject;

protected:
  void OnRectDimensionsChanged() override { Subject.OnNext(eng::Unit{}); }
};

} // namespace Quorvel
