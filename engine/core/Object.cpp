/*
 * Gives engine objects their memory, ids and control blocks, and makes readable type names for
 * messages. An object holds one reference to its block until its destructor runs, so the block
 * outlives it while handles remain. Destroy requests are checked here and carried out by the
 * engine.
 */
#include "engine/core/Object.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "engine/core/Engine.hpp"
#include "engine/core/EngineInternal.hpp"
#include "engine/core/ObjectMemory.hpp"

namespace eng {
namespace {
uint64_t g_nextId = 1;
}

namespace detail {
void FreeBlock(ControlBlock* cb) {
  // Placement new built the block, so its destructor is called by hand before the memory goes
  // back.
  cb->~ControlBlock();
  FreeObjectMemory(cb, sizeof(ControlBlock));
}

namespace {
// Part of the program's definition, like its types: process-wide, set at registration.
std::vector<std::string>& LeftOutNamespaces() {
  static auto* list = new std::vector<std::string>{"(anonymous namespace)::", "eng::"};
  return *list;
}
} // namespace

void LeaveOutOfTypeNames(std::string ns) {
  auto& list = LeftOutNamespaces();
  if (std::find(list.begin(), list.end(), ns) == list.end()) list.push_back(std::move(ns));
}

std::string TypeNameOf(const std::type_info& t) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> dem(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
  std::string n = status == 0 && dem ? dem.get() : t.name();
  // Drop our namespaces so messages read "Transform", not "eng::Transform".
  for (const std::string& ns : LeftOutNamespaces()) {
    // Searching again from the start also strips template arguments: "eng::Ref<eng::Transform>"
    // becomes "Ref<Transform>".
    for (size_t p; (p = n.find(ns)) != std::string::npos;) n.erase(p, ns.size());
  }
  return n;
}
} // namespace detail

void* Object::operator new(std::size_t size) { return detail::AllocateObjectMemory(size); }
// The virtual destructor makes size that of the most derived class, so the slot returns to the
// size class it came from.
void Object::operator delete(void* p, std::size_t size) noexcept { detail::FreeObjectMemory(p, size); }

Object::Object()
    : cb_(new (detail::AllocateObjectMemory(sizeof(detail::ControlBlock))) detail::ControlBlock{this, 1}),
      id_(g_nextId++) {}

Object::~Object() {
  // Cleared before the release, which may free the block.
  cb_->obj = nullptr;
  detail::Release(cb_);
}

void Object::Destroy(const Ref<Object>& obj) {
  Object* o = obj.object();
  if (!o || o->destroyPending_) return;
  Engine* e = Engine::Current();
  if (!e) return;
  EngineInternal::QueueDestroy(*e, *o);
}

void Object::DestroyImmediate(const Ref<Object>& obj) {
  Object* o = obj.object();
  if (!o) return;
  Engine* e = Engine::Current();
  if (!e) return;
  EngineInternal::DestroyNow(*e, *o);
}

} // namespace eng
