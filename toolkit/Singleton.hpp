#pragma once
// Two ways to reach the one object of a kind: a component of which a scene holds exactly one
// (SingletonComponent<T>), and a data object that lives outside every scene (Singleton<T>).
#include <string>

#include "engine/core/Assets.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneQueries.hpp"
#include "engine/core/Services.hpp"

namespace Quorvel {

namespace detail {
// Written after the type's full name when no scene object carries the component.
inline constexpr const char* kNoSingletonObject =
    "このコンポーネントがアタッチされたシーンオブジェクトが見つかりません。";

// The registered instance of a singleton type, owned by the running engine: a new engine starts
// with none, whatever the one before it registered.
template <typename T>
struct SingletonSlot {
  eng::Ref<T> instance;
};
} // namespace detail

// Base of a component of which the loaded scenes hold exactly one. `T` is the component class
// itself (class GameManager : public SingletonComponent<GameManager>).
template <typename T>
class SingletonComponent : public eng::Component {
public:
  // The registered instance; found in the loaded scenes when none is registered yet. Absent (and
  // an error line logged) when no active component of the type is loaded.
  static eng::Ref<T> Instance() {
    eng::Ref<T>& slot = instance.get();
    if (slot.isAlive()) return slot;
    slot = eng::FindObjectOfType<T>();
    if (!slot.isAlive()) eng::Log::Error(eng::detail::TypeNameOf(typeid(T)) + " " + detail::kNoSingletonObject);
    return slot;
  }

protected:
  // Registers (or finds itself registered) and survives scene changes; a second component of
  // the type destroys itself.
  void OnCreate() override {
    if (CheckInstance()) eng::GameObject::DontDestroyOnLoad(gameObject());
  }

  bool CheckInstance() {
    if (!instance.get().isAlive()) {
      instance = eng::Ref<T>(static_cast<T*>(this));
      return true;
    }
    if (Instance().Is(this)) return true;
    eng::Object::Destroy(eng::Ref<eng::Object>(this));
    return false;
  }

  bool isRegisteredInstance() const { return instance.get().isAlive() && instance.get().Is(this); }

private:
  static constexpr eng::EngineField<&detail::SingletonSlot<T>::instance> instance{};
};

// Base of the data-object singletons.
class SingletonBase : public eng::DataObject {
public:
  // Runs each time the accessor has to establish the instance.
  virtual void Initialize() {}
};

template <typename T>
class Singleton : public SingletonBase {
public:
  // The one instance: found among the loaded data objects, or created, then initialised.
  static eng::Ref<T> Instance() {
    eng::Ref<T>& slot = _instance.get();
    if (slot.isAlive()) return slot;
    slot = eng::DataObject::Find<T>();
    if (!slot.isAlive()) slot = eng::DataObject::Create<T>();
    slot->Initialize();
    return slot;
  }

protected:
  static constexpr eng::EngineField<&detail::SingletonSlot<T>::instance> _instance{};
};

} // namespace Quorvel
