#pragma once
// The components of one type that are enabled on active objects, kept by the components
// themselves (Join in OnEnable, Leave in OnDisable) in the running engine's services. For what
// the game asks every frame or at every stroke point: a search of the whole tree would grow with
// the wall's capsules.
#include <algorithm>
#include <vector>

#include "engine/core/SceneQueries.hpp"
#include "engine/core/Services.hpp"

template <typename T>
class EnabledList {
public:
  static void Join(T* c) { Items().push_back(c); }
  static void Leave(T* c) {
    auto& items = Items();
    items.erase(std::remove(items.begin(), items.end(), c), items.end());
  }
  static size_t Count() { return Items().size(); }
  // The one that FindObjectOfType gives: the only one there is, or, while two are there (two
  // stages loaded together for a moment), the first in the tree's order.
  static eng::Ref<T> First() {
    const auto& items = Items();
    if (items.empty()) return {};
    return items.size() == 1 ? eng::Ref<T>(items.front()) : eng::FindObjectOfType<T>();
  }

  // Every one, in the order they were enabled.
  static const std::vector<T*>& All() { return Items(); }

private:
  std::vector<T*> list_;
  static std::vector<T*>& Items() { return eng::CurrentService<EnabledList<T>>().list_; }
};
