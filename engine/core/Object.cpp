#include "engine/core/Object.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/Engine.hpp"
#include "engine/core/EngineInternal.hpp"

namespace eng {
namespace {
uint64_t g_nextId = 1;
}

namespace detail {
void FreeBlock(ControlBlock* cb) { delete cb; }

std::string TypeNameOf(const std::type_info& t) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> dem(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
  std::string n = status == 0 && dem ? dem.get() : t.name();
  // Drop our namespaces so messages read "Transform", not "eng::Transform".
  for (const char* ns : {"(anonymous namespace)::", "eng::", "Quorvel::"}) {
    for (size_t p; (p = n.find(ns)) != std::string::npos;) n.erase(p, std::char_traits<char>::length(ns));
  }
  return n;
}
} // namespace detail

Object::Object() : cb_(new detail::ControlBlock{this, 1}), id_(g_nextId++) {}

Object::~Object() {
  cb_->obj = nullptr;
  detail::Release(cb_);
}

void Object::Destroy(const Ref<Object>& obj) {
  Object* o = obj.GetObject();
  if (!o || o->destroyPending_) return;
  Engine* e = Engine::Current();
  if (!e) return;
  EngineInternal::QueueDestroy(*e, *o);
}

void Object::DestroyImmediate(const Ref<Object>& obj) {
  Object* o = obj.GetObject();
  if (!o) return;
  Engine* e = Engine::Current();
  if (!e) return;
  EngineInternal::DestroyNow(*e, *o);
}

} // namespace eng
