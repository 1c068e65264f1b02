#include "engine/core/DispatchLists.hpp"

#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Lifecycle.hpp"
#include "engine/core/SceneData.hpp"
#include "engine/core/Transform.hpp"

namespace eng {

namespace {
constexpr uint8_t PhaseBit(size_t phase) { return static_cast<uint8_t>(1u << phase); }
uint8_t PhasesOf(const Component& c) {
  return static_cast<uint8_t>((ComponentCalls::SkipsFixed(c) ? 0 : PhaseBit(0)) |
                              (ComponentCalls::SkipsFrame(c) ? 0 : PhaseBit(1)) |
                              (ComponentCalls::SkipsLate(c) ? 0 : PhaseBit(2)));
}
} // namespace

void DispatchLists::ComponentMoved(Component& c) {
  if (c.dispatchPending_ >= 0 || (!c.dispatchEntry_ && !ComponentCalls::TakesSteps(c))) return;
  c.dispatchPending_ = static_cast<int32_t>(queue_.size());
  queue_.push_back(&c);
}

void DispatchLists::SubtreeMoved(GameObject& g) {
  if (!g.activeInHierarchy_) return; // nothing below is listed, nor changes by the move
  std::vector<GameObject*> stack{&g};
  while (!stack.empty()) {
    GameObject* x = stack.back();
    stack.pop_back();
    for (auto& c : x->components_) ComponentMoved(*c);
    for (Transform* k : x->transform_->children_)
      if (k->gameObject().activeInHierarchy_) stack.push_back(&k->gameObject());
  }
}

void DispatchLists::ComponentGone(Component& c) {
  if (c.dispatchPending_ >= 0) {
    queue_[static_cast<size_t>(c.dispatchPending_)] = nullptr;
    c.dispatchPending_ = -1;
  }
  DispatchEntry* e = c.dispatchEntry_;
  if (!e) return;
  c.dispatchEntry_ = nullptr;
  ++updates_;
  // A walk under way (a scene loaded at once from a component) skips it.
  for (size_t p = 0; p < kPhases; ++p)
    if (e->slot[p] < walkList_[p].size() && walkList_[p][e->slot[p]] == &c) walkList_[p][e->slot[p]] = nullptr;
  Unlist(*e);
  Retire(e);
}

void DispatchLists::Retire(DispatchEntry* e) {
  // A few are kept, with their keys' buffers, for the next components that come (copies of
  // templates, strokes); beyond that they are freed.
  constexpr size_t kMaxSpareEntries = 256;
  if (spareEntries_.size() < kMaxSpareEntries)
    spareEntries_.push_back(e);
  else
    delete e;
}

void DispatchLists::Unlist(DispatchEntry& e) {
  for (size_t p = 0; p < kPhases; ++p)
    if (e.phases & PhaseBit(p)) {
      lists_[p].erase(&e);
      walkListStale_[p] = true;
    }
  e.phases = 0;
}

void DispatchLists::Place(Component& c) {
  // Listed: on an object active in the hierarchy (so in a loaded scene), for the steps it takes.
  const uint8_t want = c.owner_ && c.owner_->activeInHierarchy_ ? PhasesOf(c) : 0;
  DispatchEntry* e = c.dispatchEntry_;
  if (!e && !want) return;
  if (want) {
    // The key: see DispatchEntry.
    size_t depth = 0;
    for (const Transform* t = c.owner_->transform_; t; t = t->parent_) ++depth;
    keyScratch_.resize(depth + 3);
    const GameObject* root = c.owner_;
    size_t i = depth;
    for (const Transform* t = c.owner_->transform_; t; t = t->parent_, --i) {
      root = t->owner_;
      keyScratch_[i] = root->siblingSeq_;
    }
    keyScratch_[0] = root->scene_->persistent ? UINT64_MAX : static_cast<uint64_t>(root->scene_->handle);
    keyScratch_[depth + 1] = 0;
    keyScratch_[depth + 2] = c.orderSeq_;
    if (e && e->phases == want && e->key == keyScratch_) return; // where it was
  }
  ++updates_;
  if (e) Unlist(*e);
  if (!want) {
    c.dispatchEntry_ = nullptr;
    Retire(e);
    return;
  }
  if (!e) {
    if (spareEntries_.empty()) {
      e = new DispatchEntry;
    } else {
      e = spareEntries_.back();
      spareEntries_.pop_back();
      e->slot[0] = e->slot[1] = e->slot[2] = UINT32_MAX;
    }
    e->component = &c;
    c.dispatchEntry_ = e;
  }
  e->key = keyScratch_;
  e->phases = want;
  for (size_t p = 0; p < kPhases; ++p)
    if (want & PhaseBit(p)) {
      lists_[p].insert(e);
      walkListStale_[p] = true;
    }
}

void DispatchLists::PlacePending() {
  // Placing never queues more; the queue is taken whole.
  for (size_t i = 0; i < queue_.size(); ++i)
    if (Component* c = queue_[i]) {
      c->dispatchPending_ = -1;
      Place(*c);
    }
  queue_.clear();
}

std::vector<Component*> DispatchLists::List(DispatchPhase phase) {
  PlacePending();
  std::vector<Component*> out;
  for (DispatchEntry* e : lists_[static_cast<size_t>(phase)]) out.push_back(e->component);
  return out;
}

void DispatchLists::Walk(DispatchPhase phase) {
  PlacePending();
  const size_t p = static_cast<size_t>(phase);
  std::vector<Component*>& list = walkList_[p];
  if (walkListStale_[p]) {
    list.clear();
    for (DispatchEntry* e : lists_[p]) {
      e->slot[p] = static_cast<uint32_t>(list.size());
      list.push_back(e->component);
    }
    walkListStale_[p] = false;
  }
  std::vector<uint32_t> dropped; // places of components found not to take this step after all
  ++walking_;
  for (uint32_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (!c || !c->isActiveAndEnabled() || !ComponentCalls::Started(*c)) continue;
    switch (phase) {
    case DispatchPhase::FixedStep:
      if (ComponentCalls::SkipsFixed(*c)) continue;
      ComponentCalls::FixedStep(*c);
      if (list[i] && ComponentCalls::SkipsFixed(*c)) dropped.push_back(i); // null: the call destroyed it
      break;
    case DispatchPhase::Frame:
      if (ComponentCalls::SkipsFrame(*c)) continue;
      ComponentCalls::Frame(*c);
      if (list[i] && ComponentCalls::SkipsFrame(*c)) dropped.push_back(i); // null: the call destroyed it
      break;
    case DispatchPhase::LateFrame:
      if (ComponentCalls::SkipsLate(*c)) continue;
      ComponentCalls::LateFrame(*c);
      if (list[i] && ComponentCalls::SkipsLate(*c)) dropped.push_back(i); // null: the call destroyed it
      break;
    }
  }
  --walking_;
  // Components without this step leave its list, the others keep their order: what a rebuild
  // would give. One destroyed since its call left a null.
  for (uint32_t i : dropped) {
    Component* c = list[i];
    if (!c) continue;
    DispatchEntry* e = c->dispatchEntry_;
    if (!e || !(e->phases & PhaseBit(p))) continue;
    lists_[p].erase(e);
    walkListStale_[p] = true;
    e->phases = static_cast<uint8_t>(e->phases & ~PhaseBit(p));
    ++updates_;
    if (!e->phases) {
      c->dispatchEntry_ = nullptr;
      Retire(e);
    }
  }
}

bool DispatchLists::Takes(const Component& c, DispatchPhase phase) {
  return (PhasesOf(c) & PhaseBit(static_cast<size_t>(phase))) != 0;
}

DispatchLists::~DispatchLists() {
  // Every scene object is gone by now, and with it every entry; what a stray component may still
  // hold goes with the lists.
  std::set<DispatchEntry*> left;
  for (auto& list : lists_) left.insert(list.begin(), list.end());
  for (DispatchEntry* e : left) {
    if (e->component) e->component->dispatchEntry_ = nullptr;
    delete e;
  }
  for (DispatchEntry* e : spareEntries_) delete e;
  for (Component* c : queue_)
    if (c) c->dispatchPending_ = -1;
}

} // namespace eng
