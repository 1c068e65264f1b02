#pragma once
// Bullet's bounding-volume-tree broadphase, kept shallow.
//
// Its trees insert each new leaf beside the nearest one and never rebalance, so leaves added one
// by one along a line (a wall's capsules) make a chain as deep as the leaf count: every further
// insertion and every query near the end of the line walks the whole chain. After each insertion
// this broadphase checks the new leaf's depth; when it passes a bound logarithmic in the leaf
// count, the subtree around the deepest unbalanced ancestor is rebuilt (a scapegoat tree's rule),
// which keeps insertion and query cost logarithmic, amortised. Bullet's own tidying of the resting
// tree (leaves taken out and inserted again) can build chains again; a resting tree found more
// than twice as deep as a balanced one is rebuilt, and past 512 leaves that tidying (whose cost
// per step grows with the tree) is left out.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <vector>

namespace eng {

class BalancedDbvtBroadphase final : public btDbvtBroadphase {
public:
  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                 int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;

  // Leaves and depth (a lone leaf: 1) of the moving set (0) and the resting set (1).
  int leafCount(int set) const { return m_sets[set].m_leaves; }
  int depth(int set) const { return btDbvt::maxdepth(m_sets[set].m_root); }
  int rebuilds() const { return rebuilds_; }

  // Rebuilds the subtree around `leaf` if the leaf sits deeper than the bound.
  void Balance(btDbvt& tree, btDbvtNode* leaf);

private:
  void Rebuild(btDbvt& tree, btDbvtNode* subtree);
  btDbvtNode* Build(size_t first, size_t last, btDbvtNode* parent);

  std::vector<btDbvtNode*> leaves_, inner_;
  int rebuilds_ = 0;
  int stepsUnmeasured_ = 0; // steps of a tidying of the resting tree since its depth was measured
};

} // namespace eng
