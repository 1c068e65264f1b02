/*
 * Keeps a tree of local positions, rotations and scales and derives world values by walking up the
 * parents on each call, with nothing cached. Setters write the local value and then call Changed,
 * which marks the whole subtree and tells the watchers. World setters convert into the parent's
 * space and go through the local setters. SetParent moves a subtree between parents or scenes and
 * then refreshes its pose, scene and active state in a fixed order.
 */
#include "engine/core/Transform.hpp"

#include <algorithm>

#include "engine/core/EngineInternal.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneData.hpp"

namespace eng {

// True for a plain Transform only; a derived class may add per-step calls, so it gets false.
bool Transform::declaresNoPerStepCalls() const { return typeid(*this) == typeid(Transform); }

// Descendants are marked too because their world pose depends on this one, so the cost grows with
// the subtree. The watcher runs before the children are marked, so it can't rely on their change
// counts yet.
void Transform::Changed() {
  hasChanged_ = true;
  ++changeCount_;
  if (watcher_) watcher_->TransformMoved(*this);
  for (Transform* c : children_) c->Changed();
}

void Transform::SetLocalPosition(Vector3 p) {
  localPosition_ = p;
  Changed();
}
void Transform::SetLocalRotation(Quaternion q) {
  localRotation_ = glm::normalize(q);
  Changed();
}
void Transform::SetLocalScale(Vector3 s) {
  localScale_ = s;
  Changed();
}

Vector3 Transform::localEulerAngles() const {
  // Inverse of math::Euler (z, then x, then y).
  glm::mat3 m = glm::mat3_cast(localRotation_);
  float sx = -m[2][1];
  sx = math::Clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  // Near x = ±90 degrees (beyond about 89.2) y and z turn about the same axis and can't be told
  // apart, so z is set to 0 and y takes the whole turn.
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  auto wrap = [](float deg) {
    // fmod keeps the sign, so -30 stays -30 here and becomes 330 on the next line.
    deg = std::fmod(deg, 360.0f);
    return deg < 0 ? deg + 360.0f : deg;
  };
  return {wrap(x * kRad2Deg), wrap(y * kRad2Deg), wrap(z * kRad2Deg)};
}

Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 local = glm::translate(Matrix4x4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(Matrix4x4(1), localScale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}
Matrix4x4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }
Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }
// A per-axis product that ignores rotation, so the skew caused by a rotated child under an
// unevenly scaled parent is not represented.
Vector3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }
Vector3 Transform::eulerAngles() const {
  // A parentless temporary holding the world rotation lets the local angle extraction do the work.
  Transform tmp;
  tmp.localRotation_ = rotation();
  return tmp.localEulerAngles();
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  Vector3 p = localPosition_ + localRotation_ * (localScale_ * local);
  return parent_ ? parent_->TransformPoint(p) : p;
}
// Undoes TransformPoint in reverse: ancestors first, from the root down, then translation,
// rotation and scale. An axis scaled to 0 can't be inverted and yields 0.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  p = glm::inverse(localRotation_) * (p - localPosition_);
  auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  return {safeDiv(p.x, localScale_.x), safeDiv(p.y, localScale_.y), safeDiv(p.z, localScale_.z)};
}
Vector3 Transform::TransformVector(Vector3 local) const {
  Vector3 v = localRotation_ * (localScale_ * local);
  return parent_ ? parent_->TransformVector(v) : v;
}

void Transform::SetPosition(Vector3 p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }
void Transform::SetRotation(Quaternion q) { SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q); }
// Each setter runs Changed, so the subtree is notified twice and its change counts rise by 2.
void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
  SetPosition(p);
  SetRotation(q);
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

// Follows the first child whose name matches at each level and doesn't backtrack: if two children
// are called "a" and only the second has a "b", "a/b" gives null. An empty path returns this
// transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->gameObject().name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

// Linear search among the parent's children, or among the scene's roots for a parentless object; 0
// when it has no scene either.
int Transform::siblingIndex() const {
  if (parent_) {
    auto& v = parent_->children_;
    return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
  }
  auto* s = gameObject().scene_;
  if (!s) return 0;
  auto it = std::find(s->roots.begin(), s->roots.end(), &gameObject());
  return static_cast<int>(it - s->roots.begin());
}

// Counts a transform as its own child, which also lets SetParent reject parenting an object to
// itself.
bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(*this))
    throw InvalidOperationError("cannot make an object a child of its own descendant");
  // World values must be read before parent_ changes, as they are computed through the old parent.
  // The cycle check above throws before anything has been modified.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  GameObject& go = gameObject();

  if (parent_) {
    auto& v = parent_->children_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  } else if (go.scene_) {
    go.scene_->RemoveRoot(&go);
  }
  parent_ = parent;
  // A null parent keeps the object in its current scene, as a root.
  SceneData* newScene = parent ? parent->gameObject().scene_ : go.scene_;
  if (parent) {
    go.siblingSeq_ = ++parent->gameObject().lastChildSeq_;
    parent->children_.push_back(this);
  } else if (newScene) {
    newScene->AddRoot(&go);
  }
  if (newScene != go.scene_) go.Walk([&](GameObject& g) { g.scene_ = newScene; });

  if (worldPositionStays) {
    // Fields are written directly so that the single Changed below covers the whole move. An
    // object at world x = 5 under an unrotated, unscaled parent at x = 2 gets local x = 3.
    localPosition_ = parent_ ? parent_->InverseTransformPoint(wp) : wp;
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * wr) : wr;
    Vector3 ps = parent_ ? parent_->lossyScale() : Vector3(1);
    auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
  }
  Changed();
  if (Engine* e = EngineInternal::Running()) EngineInternal::SubtreeMoved(*e, go);
  // A root counts as having an active parent as long as it is in a scene.
  bool parentActive = parent_ ? parent_->gameObject().activeInHierarchy() : (go.scene_ != nullptr);
  go.RefreshActive(parentActive);
  // Runs last, so that handlers see the new parent, scene, pose and active state.
  go.Walk([](GameObject& g) {
    for (auto& c : g.components()) ComponentCalls::TransformParentChanged(*c);
  });
}

} // namespace eng
