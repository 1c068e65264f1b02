#pragma once
// The engine's systems, listed before it is made: one ordered table of slots, each a name, a type
// and how to make the system from the engine. The engine makes every slot's system when it is
// made, in the table's order; within every phase the systems run in that order, and at the end
// they are destroyed in reverse. `Engine::System<T>()` only finds what the table made.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace eng {

class Engine;
class EngineSystem;

class SystemTable {
public:
  using Factory = std::function<std::unique_ptr<EngineSystem>(Engine&)>;
  struct Slot {
    std::string name;
    const std::type_info* type; // of the system
    Factory make;
  };

  // Appends a slot (made with T(Engine&) when T has that constructor, else T()). A slot of the
  // same name and type is replaced in place, so that registering twice changes nothing; the same
  // name or type under another slot raises ArgumentError.
  template <typename T>
  SystemTable& Add(std::string name, Factory make = DefaultFactory<T>()) {
    return Put(Slot{std::move(name), &typeid(T), std::move(make)}, {});
  }
  SystemTable& Add(Slot slot) { return Put(std::move(slot), {}); }
  // The same, placed just before the slot named `before` (ArgumentError when there is none).
  template <typename T>
  SystemTable& InsertBefore(std::string_view before, std::string name, Factory make = DefaultFactory<T>()) {
    return Put(Slot{std::move(name), &typeid(T), std::move(make)}, before);
  }
  SystemTable& Remove(std::string_view name);

  const std::vector<Slot>& slots() const { return slots_; }
  bool empty() const { return slots_.empty(); }
  const Slot* Find(const std::type_info& type) const;
  bool Has(std::string_view name) const;
  // The slot names in order, joined by " > " (messages, tests, the documentation).
  std::string Describe() const;

  // The table of an engine whose configuration names none: the program's, set up with its types
  // (eng::RegisterEngineTypes puts the engine's systems in it, a game adds its own).
  static SystemTable& Standard();

  template <typename T>
  static Factory DefaultFactory() {
    return [](Engine& e) -> std::unique_ptr<EngineSystem> {
      if constexpr (std::is_constructible_v<T, Engine&>)
        return std::make_unique<T>(e);
      else
        return std::make_unique<T>();
    };
  }

private:
  SystemTable& Put(Slot slot, std::string_view before);
  std::vector<Slot> slots_;
};

} // namespace eng
