#pragma once
// Position, rotation and scale of a scene object, relative to its parent.
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"

namespace eng {

class Transform;

// A system that mirrors some transforms (the physics world's statics) hears of their changes
// instead of polling changeCount() every step.
class TransformWatcher {
public:
  virtual void TransformMoved(Transform& t) = 0; // t or an ancestor changed

protected:
  ~TransformWatcher() = default;
};

class Transform : public Component {
public:
  Vector3 localPosition() const { return localPosition_; }
  Quaternion localRotation() const { return localRotation_; }
  Vector3 localScale() const { return localScale_; }
  void SetLocalPosition(Vector3 p);
  void SetLocalRotation(Quaternion q);
  void SetLocalScale(Vector3 s);
  Vector3 localEulerAngles() const;
  void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(math::Euler(degrees)); }

  // World space.
  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 lossyScale() const;
  void SetPosition(Vector3 p);
  void SetRotation(Quaternion q);
  void SetPositionAndRotation(Vector3 p, Quaternion q);
  Vector3 eulerAngles() const;

  Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
  Vector3 right() const { return rotation() * Vector3(1, 0, 0); }
  Vector3 up() const { return rotation() * Vector3(0, 1, 0); }

  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
  Vector3 InverseTransformDirection(Vector3 world) const { return glm::inverse(rotation()) * world; }
  Vector3 TransformVector(Vector3 local) const;

  Transform* parent() const { return parent_; }
  Transform& root();
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform& GetChild(int i) const { return *children_.at(static_cast<size_t>(i)); }
  Transform* Find(std::string_view path) const; // child path "a/b/c"
  int siblingIndex() const;
  bool IsChildOf(const Transform& other) const;

  // Re-parents; with worldPositionStays the world position, rotation and scale are kept.
  // A null parent moves the object to the root of its scene.
  void SetParent(Transform* parent, bool worldPositionStays = true);

  // Set whenever this transform or one of its ancestors changes; cleared by whoever reads it.
  bool hasChanged() const { return hasChanged_; }
  void SetHasChanged(bool v) { hasChanged_ = v; }
  // Grows on every change of this transform or an ancestor (for systems that mirror transforms).
  uint32_t changeCount() const { return changeCount_; }
  // One watcher per transform; null stops the calls.
  void SetWatcher(TransformWatcher* w) { watcher_ = w; }
  TransformWatcher* watcher() const { return watcher_; }

protected:
  bool hasEnableSwitch() const override { return false; }
  bool declaresNoPerStepCalls() const override;

private:
  friend class GameObject;
  friend class SceneBuilder;
  friend class Engine;
  friend class DispatchLists;
  void Changed();
  Vector3 localPosition_{0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  bool hasChanged_ = true;
  uint32_t changeCount_ = 0;
  TransformWatcher* watcher_ = nullptr;
};

} // namespace eng
