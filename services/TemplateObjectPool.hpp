#pragma once
// Object pools whose new instances are copies of a template object.
#include <algorithm>
#include <vector>

#include "engine/core/Reactive.hpp"
#include "engine/core/SceneQueries.hpp"
#include "toolkit/ComponentExtension.hpp"

namespace Quorvel {

// Rented instances are switched on, returned ones off, cleared ones destroyed.
template <typename T>
class TemplateObjectPool : public eng::ObjectPool<T> {
public:
  explicit TemplateObjectPool(eng::Ref<T> templateObject) : _template(std::move(templateObject)) {}

protected:
  eng::Ref<T> CreateInstance() override { return eng::Instantiate(_template); }

  eng::Ref<T> _template;
};

// Keeps the rented instances in `Arives`, in rent order. Renting does not switch an instance on
// (the caller decides when it shows); returning switches it off.
template <typename T>
class TemplateObjectPoolWithList : public eng::ObjectPool<T> {
public:
  explicit TemplateObjectPoolWithList(eng::Ref<T> templateObject) : _template(std::move(templateObject)) {}

  // Returns every rented instance, in rent order.
  void AllReturn() {
    std::vector<eng::Ref<T>> copy = Arives; // each Return removes its instance from Arives
    for (auto& i : copy) this->Return(i);
  }

  std::vector<eng::Ref<T>> Arives;

protected:
  eng::Ref<T> CreateInstance() override { return eng::Instantiate(_template); }
  void OnBeforeRent(const eng::Ref<T>& instance) override { Arives.push_back(instance); }
  void OnBeforeReturn(const eng::Ref<T>& instance) override {
    ComponentExtension::SetActive(eng::Ref<eng::Component>(instance), false);
    auto it = std::find_if(Arives.begin(), Arives.end(), [&](const eng::Ref<T>& a) { return a == instance; });
    if (it != Arives.end()) Arives.erase(it);
  }
  // Clearing forgets every rented instance too; the instances themselves are left alone.
  void OnClear(const eng::Ref<T>&) override { Arives.clear(); }

  eng::Ref<T> _template;
};

} // namespace Quorvel
