#include "engine/physics/Broadphase.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// A subtree counts as unbalanced when one child holds more than this share of its leaves; a leaf
// deeper than log(n) / log(1 / kAlpha) always has such an ancestor.
constexpr double kAlpha = 0.7;
// Below this many leaves a chain costs nothing worth a rebuild.
constexpr int kSmallTree = 16;
// Above this many resting leaves Bullet's own tidying of the resting tree is left out.
constexpr int kQuietTidyLeaves = 512;

int ChildIndex(const btDbvtNode* parent, const btDbvtNode* child) { return parent->childs[1] == child ? 1 : 0; }

// The broadphase's stage lists, linked through links[0] (previous) and links[1] (next).
void ListAppend(btDbvtProxy* item, btDbvtProxy*& list) {
  item->links[0] = nullptr;
  item->links[1] = list;
  if (list) list->links[0] = item;
  list = item;
}

void ListRemove(btDbvtProxy* item, btDbvtProxy*& list) {
  if (item->links[0])
    item->links[0]->links[1] = item->links[1];
  else
    list = item->links[1];
  if (item->links[1]) item->links[1]->links[0] = item->links[0];
}
} // namespace

btBroadphaseProxy* BalancedDbvtBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                                       int shapeType, void* userPtr, int collisionFilterGroup,
                                                       int collisionFilterMask, btDispatcher* dispatcher) {
  auto* proxy = static_cast<btDbvtProxy*>(btDbvtBroadphase::createProxy(
      aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup, collisionFilterMask, dispatcher));
  Balance(m_sets[0], proxy->leaf);
  return proxy;
}

void BalancedDbvtBroadphase::setAabb(btBroadphaseProxy* absProxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                     btDispatcher* dispatcher) {
  auto* proxy = static_cast<btDbvtProxy*>(absProxy);
  // A moving proxy is reinserted near where it was; only one leaving the resting set is a new
  // leaf for the moving set.
  const bool wasResting = proxy->stage == STAGECOUNT;
  btDbvtBroadphase::setAabb(absProxy, aabbMin, aabbMax, dispatcher);
  if (wasResting) Balance(m_sets[0], proxy->leaf);
}

void BalancedDbvtBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  // The step moves the proxies untouched for STAGECOUNT steps (those in the next stage's list)
  // into the resting set, one insertion each; a scene's statics arrive there all in one step.
  // They are moved here first, in the same order, balancing as they go; the step then finds the
  // list empty.
  btDbvtProxy* current = m_stageRoots[(m_stageCurrent + 1) % STAGECOUNT];
  if (current) {
    do {
      btDbvtProxy* next = current->links[1];
      ListRemove(current, m_stageRoots[current->stage]);
      ListAppend(current, m_stageRoots[STAGECOUNT]);
      m_sets[0].remove(current->leaf);
      current->leaf = m_sets[1].insert(btDbvtVolume::FromMM(current->m_aabbMin, current->m_aabbMax), current);
      current->stage = STAGECOUNT;
      Balance(m_sets[1], current->leaf);
      current = next;
    } while (current);
    m_fixedleft = m_sets[1].m_leaves;
    m_needcleanup = true;
  }
  // Bullet's tidying of the resting tree (below) takes 1 + leaves / 100 leaves out and in again
  // every step for as long as leaves keep arriving: a stroke being drawn pays for the whole wall
  // each frame. A tree this large is kept shallow by the balancing and the rebuild alone.
  if (m_sets[1].m_leaves > kQuietTidyLeaves) m_fixedleft = 0;
  const bool tidying = m_fixedleft > 0;
  btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
  // While the resting tree takes new leaves, Bullet tidies it by taking leaves out and inserting
  // them again from the root beside the nearest one: along a wall that builds the chains the
  // balancing above removes (a drawn 1,000-point stroke: 102 deep for 2,020 leaves). A tree more
  // than twice as deep as a balanced one is rebuilt whole. Measuring the depth walks the tree, so
  // it is done when a tidying ends and, while one goes on (a stroke being drawn keeps it going),
  // once every leaves / 32 steps: a walk of a node or two per step.
  btDbvt& resting = m_sets[1];
  if (!tidying || resting.m_leaves < kSmallTree) return;
  if (m_fixedleft > 0 && ++stepsUnmeasured_ < std::max(8, resting.m_leaves / 32)) return;
  stepsUnmeasured_ = 0;
  const int balanced = static_cast<int>(std::ceil(std::log2(static_cast<double>(resting.m_leaves)))) + 1;
  if (btDbvt::maxdepth(resting.m_root) > 2 * balanced) Rebuild(resting, resting.m_root);
}

void BalancedDbvtBroadphase::Balance(btDbvt& tree, btDbvtNode* leaf) {
  const int n = tree.m_leaves;
  if (n < kSmallTree || !leaf) return;
  int depth = 0;
  for (const btDbvtNode* node = leaf; node->parent; node = node->parent) ++depth;
  if (depth <= std::log(static_cast<double>(n)) / std::log(1.0 / kAlpha) + 1) return;
  // Walk up, counting the leaves beside the path, to the first ancestor the path child outweighs.
  int size = 1;
  for (btDbvtNode* node = leaf; node->parent; node = node->parent) {
    btDbvtNode* parent = node->parent;
    const int total = size + btDbvt::countLeaves(parent->childs[1 - ChildIndex(parent, node)]);
    if (size > kAlpha * total) {
      Rebuild(tree, parent);
      return;
    }
    size = total;
  }
}

void BalancedDbvtBroadphase::Rebuild(btDbvt& tree, btDbvtNode* subtree) {
  ++rebuilds_;
  leaves_.clear();
  inner_.clear();
  std::vector<btDbvtNode*> stack{subtree};
  while (!stack.empty()) {
    btDbvtNode* node = stack.back();
    stack.pop_back();
    if (node->isleaf()) {
      leaves_.push_back(node);
    } else {
      inner_.push_back(node);
      stack.push_back(node->childs[1]);
      stack.push_back(node->childs[0]);
    }
  }
  btDbvtNode* parent = subtree->parent;
  const int slot = parent ? ChildIndex(parent, subtree) : 0;
  // The leaf nodes stay (proxies point at them); the inner nodes are reused, one fewer than leaves.
  btDbvtNode* root = Build(0, leaves_.size(), parent);
  if (parent)
    parent->childs[slot] = root;
  else
    tree.m_root = root;
}

btDbvtNode* BalancedDbvtBroadphase::Build(size_t first, size_t last, btDbvtNode* parent) {
  if (last - first == 1) {
    leaves_[first]->parent = parent;
    return leaves_[first];
  }
  btVector3 lo = leaves_[first]->volume.Center(), hi = lo;
  for (size_t i = first + 1; i < last; ++i) {
    const btVector3 c = leaves_[i]->volume.Center();
    lo.setMin(c);
    hi.setMax(c);
  }
  const int axis = (hi - lo).maxAxis();
  const size_t mid = first + (last - first) / 2;
  std::nth_element(
      leaves_.begin() + static_cast<std::ptrdiff_t>(first), leaves_.begin() + static_cast<std::ptrdiff_t>(mid),
      leaves_.begin() + static_cast<std::ptrdiff_t>(last),
      [axis](const btDbvtNode* a, const btDbvtNode* b) { return a->volume.Center()[axis] < b->volume.Center()[axis]; });
  btDbvtNode* node = inner_.back();
  inner_.pop_back();
  node->parent = parent;
  node->childs[0] = Build(first, mid, node);
  node->childs[1] = Build(mid, last, node);
  Merge(node->childs[0]->volume, node->childs[1]->volume, node->volume);
  return node;
}

} // namespace eng
