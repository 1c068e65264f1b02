#pragma once
// The frame loop's lists: per phase (fixed step, frame, late frame), the components that may take
// its call, in the order of a walk of the loaded scenes (Engine::ForEachActiveComponent). Changes
// to the tree put the components concerned in a queue, and the queue is placed before the next
// walk: a change costs what it touches, and a walk under way sees the lists as they were when it
// began. Knows components and their objects, not the engine.
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

namespace eng {

class Component;
class GameObject;

// The per-component calls of a frame, each with its own list of components to visit.
enum class DispatchPhase { FixedStep, Frame, LateFrame };

// One component in the lists. The key is its place in the walk order: the scene (loaded ones by
// load order, the kept-across-loads one last), the order numbers of the object's ancestors and of
// the object itself from the root down, then 0 (its components come before its children's) and
// the component's number among its object's components. `phases` holds the lists it is in,
// `slot` its place in each list's flat copy for the walk (as of the copy's making).
struct DispatchEntry {
  std::vector<uint64_t> key;
  Component* component = nullptr;
  uint8_t phases = 0;
  uint32_t slot[3] = {UINT32_MAX, UINT32_MAX, UINT32_MAX};
};
struct DispatchOrder {
  bool operator()(const DispatchEntry* a, const DispatchEntry* b) const { return a->key < b->key; }
};

class DispatchLists {
public:
  static constexpr size_t kPhases = 3;

  DispatchLists() = default;
  ~DispatchLists(); // what a stray component may still hold goes with the lists
  DispatchLists(const DispatchLists&) = delete;
  DispatchLists& operator=(const DispatchLists&) = delete;

  // A component was added, its object switched on or off, or it lost its object (it is looked at
  // again before the next walk); the objects under g moved to another parent or scene (their
  // components are looked at again); a component is being destroyed (it leaves the lists at once;
  // a running walk skips it).
  void ComponentMoved(Component& c);
  void SubtreeMoved(GameObject& g);
  void ComponentGone(Component& c);

  // Calls the phase's step of every listed component that is active, enabled and started.
  void Walk(DispatchPhase phase);
  bool walking() const { return walking_ > 0; }

  // The list as it stands (pending changes placed first): what a walk of the whole tree keeping
  // the components that Takes gives (tests compare them).
  std::vector<Component*> List(DispatchPhase phase);
  static bool Takes(const Component& c, DispatchPhase phase);

  // Components placed in, moved in or taken out of the lists so far.
  int64_t updates() const { return updates_; }

private:
  void PlacePending();
  void Place(Component& c);
  void Unlist(DispatchEntry& e);
  void Retire(DispatchEntry* e);

  // Per phase: the ordered list, and the flat copy a walk reads (made again before a walk when the
  // list changed; a component destroyed during the walk leaves a null in its place).
  std::set<DispatchEntry*, DispatchOrder> lists_[kPhases];
  std::vector<Component*> walkList_[kPhases];
  bool walkListStale_[kPhases] = {false, false, false};
  std::vector<Component*> queue_;            // to be placed again before the next walk (null: gone)
  std::vector<DispatchEntry*> spareEntries_; // taken out of the lists, kept for reuse (a few)
  std::vector<uint64_t> keyScratch_;
  int64_t updates_ = 0;
  int walking_ = 0;
};

} // namespace eng
