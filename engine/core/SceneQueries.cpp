#include "engine/core/SceneQueries.hpp"

#include "engine/core/Engine.hpp"

namespace eng {

void VisitActiveComponents(const std::function<bool(Component&)>& fn) { Engine::Get().ForEachActiveComponent(fn); }

} // namespace eng
