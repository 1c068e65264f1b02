#pragma once
// Splines of cubic Bézier curves through nodes, sampled by distance.
//
// A curve joins two consecutive nodes; its inner control points are the first node's direction
// and the second node's direction mirrored through its position. Each curve is sampled at 31
// parameter values when it is made or one of its nodes changes; its length is the sum of the
// distances between consecutive samples, and a sample at a distance is interpolated linearly
// between the two samples around it. Positions are in the spline object's local space.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Disposable.hpp"
#include "engine/core/Math.hpp"

namespace eng {

// A list of listeners called with no argument. Listeners may remove themselves (or others)
// while being called; one added during a call first hears the next one.
//
// Subscribe is the way to listen: the listener stays until the returned disposable is disposed,
// and disposing is safe whether or not the event still exists (like the reactive layer's
// subscriptions, and so it can join a CompositeDisposable). Add/Remove with bare ids remain for
// owners that outlive what they listen to.
//
// Not the reactive layer's observer list (Subject), on purpose: a node has one or two listeners
// (its curves), and curves come and go while a stroke is drawn. Measured with
// bench/core/ChangeEventBench.cpp (one core, 5 interleaved repetitions, medians): raising to one
// listener 4.6 ns here against 11.1 ns, a listener added, raised and removed 25.6 ns against
// 61.2 ns; two listeners cost the same (12.9 / 13.1 ns); only at eight does the list win (36.1
// against 27.5 ns), which no node has.
class ChangeEvent {
public:
  using Id = uint64_t;
  ChangeEvent() = default;
  // A copy has the same listeners; subscriptions stay with the original.
  ChangeEvent(const ChangeEvent& other) : entries_(other.entries_), next_(other.next_) {}
  ChangeEvent& operator=(const ChangeEvent& other) {
    entries_ = other.entries_;
    next_ = other.next_;
    return *this;
  }
  ~ChangeEvent();

  [[nodiscard]] DisposablePtr Subscribe(std::function<void()> fn);
  Id Add(std::function<void()> fn);
  void Remove(Id id);
  void Raise();
  size_t count() const;

private:
  struct Entry {
    Id id;
    std::shared_ptr<std::function<void()>> fn;
  };
  std::vector<Entry> entries_;
  Id next_ = 1;
  // Points at this event while it exists; subscriptions hold it weakly.
  std::shared_ptr<ChangeEvent*> self_;
};

class SplineNode {
public:
  SplineNode(Vector3 position, Vector3 direction) : position_(position), direction_(direction) {}

  Vector3 position() const { return position_; }
  void SetPosition(Vector3 p);
  // The handle point: the curve leaves the node toward it.
  Vector3 direction() const { return direction_; }
  void SetDirection(Vector3 d);
  Vector3 up() const { return up_; }
  void SetUp(Vector3 u);
  Vector2 scale() const { return scale_; }
  void SetScale(Vector2 s);
  float roll() const { return roll_; } // degrees
  void SetRoll(float r);

  ChangeEvent Changed;

private:
  void Set();
  Vector3 position_;
  Vector3 direction_;
  Vector3 up_{0, 1, 0};
  Vector2 scale_{1, 1};
  float roll_ = 0;
};
using SplineNodePtr = std::shared_ptr<SplineNode>;

class CubicBezierCurve;

struct CurveSample {
  Vector3 location{0};
  Vector3 tangent{0, 0, 1}; // unit length
  Vector3 up{0, 1, 0};
  Vector2 scale{1, 1};
  float roll = 0; // degrees
  float distanceInCurve = 0;
  float timeInCurve = 0;
  const CubicBezierCurve* curve = nullptr;

  // Turns +z onto the tangent, with the up vector (rolled about +z, then made perpendicular to
  // the tangent) as its up.
  Quaternion Rotation() const;
  // Every field from a to b; the tangent is normalised again (a's if the mix has no length).
  static CurveSample Lerp(const CurveSample& a, const CurveSample& b, float t) {
    CurveSample s;
    s.location = a.location + (b.location - a.location) * t;
    const Vector3 tan = a.tangent + (b.tangent - a.tangent) * t;
    const float len = glm::length(tan);
    s.tangent = len > 0 ? tan / len : a.tangent;
    s.up = a.up + (b.up - a.up) * t;
    s.scale = a.scale + (b.scale - a.scale) * t;
    s.roll = a.roll + (b.roll - a.roll) * t;
    s.distanceInCurve = a.distanceInCurve + (b.distanceInCurve - a.distanceInCurve) * t;
    s.timeInCurve = a.timeInCurve + (b.timeInCurve - a.timeInCurve) * t;
    s.curve = a.curve;
    return s;
  }
};

class CubicBezierCurve {
public:
  static constexpr int kSteps = 30; // 31 samples

  CubicBezierCurve(SplineNodePtr n1, SplineNodePtr n2);
  ~CubicBezierCurve();
  CubicBezierCurve(const CubicBezierCurve&) = delete;
  CubicBezierCurve& operator=(const CubicBezierCurve&) = delete;

  const SplineNodePtr& n1() const { return n1_; }
  const SplineNodePtr& n2() const { return n2_; }
  void ConnectStart(SplineNodePtr n);
  void ConnectEnd(SplineNodePtr n);

  float length() const { return length_; }
  Vector3 GetLocation(float t) const;
  Vector3 GetTangent(float t) const; // unit length
  CurveSample GetSample(float t) const;
  // 0 <= d <= length; ArgumentOutOfRangeError otherwise.
  CurveSample GetSampleAtDistance(float d) const;
  const std::vector<CurveSample>& samples() const { return samples_; }

  // Raised after the curve's shape changed (a node moved or was replaced).
  ChangeEvent Changed;

private:
  void Listen();
  void Unlisten();
  void Compute();
  SplineNodePtr n1_, n2_;
  ChangeEvent::Id l1_ = 0, l2_ = 0;
  std::vector<CurveSample> samples_;
  float length_ = 0;
};
using CurvePtr = std::shared_ptr<CubicBezierCurve>;

// The spline of a scene object. File fields: "Nodes" (at least two: [{"position": [x, y, z],
// "direction": [x, y, z], "up": [0, 1, 0], "scale": [1, 1], "roll": 0}, ...]) and "IsLoop".
class Spline final : public Component {
public:
  Spline();
  ~Spline() override;

  const std::vector<SplineNodePtr>& nodes() const { return nodes_; }
  const std::vector<CurvePtr>& curves() const { return curves_; }
  float length() const { return length_; }
  bool isLoop() const { return loop_; }
  void SetLoop(bool loop);

  // Appends a node; from the second node on, a curve from the previous last node to it.
  void AddNode(SplineNodePtr node);
  // Removes a node with one curve (the one ending at it for the last node, otherwise the one
  // starting at it; for an inner node the curve that ended at it is joined to the next node).
  // InvalidOperationError while the spline holds two nodes or fewer; ArgumentError for a node
  // it does not hold.
  void RemoveNode(const SplineNodePtr& node);
  // Replaces every node (at least two: ArgumentError otherwise).
  void SetNodes(std::vector<SplineNodePtr> nodes);

  // 0 <= d <= length, else ArgumentOutOfRangeError "Distance must be between 0 and spline
  // length ({0}). Given distance was {1}."
  CurveSample GetSampleAtDistance(float d) const;
  // The index of the curve that holds distance d (0 <= d <= length) and d's distance in it.
  size_t CurveAtDistance(float d, float& inCurve) const;
  // Distance at which curve i starts.
  float CurveStart(size_t i) const { return starts_[i]; }

  // Raised whenever nodes are added, removed or changed.
  ChangeEvent CurveChanged;

  // Counts the changes to the curves, so that a reader can tell what changed since it last read.
  uint64_t revision() const { return revision_; }
  // The lowest index of a curve made, replaced, moved to another index or reshaped after
  // `revision` (the curves from there on may differ; those before it are the same curves,
  // unchanged): curves().size() when nothing changed, 0 when `revision` is older than the last
  // kKeptEdits changes.
  size_t FirstChangedSince(uint64_t revision) const;
  static constexpr size_t kKeptEdits = 64;

private:
  void AttachCurve(const CurvePtr& c);
  void Rebuild(); // curves from nodes
  void UpdateLength();
  void Closing();
  void Edited(size_t fromCurve);
  std::vector<SplineNodePtr> nodes_;
  std::vector<CurvePtr> curves_;
  std::vector<ChangeEvent::Id> curveListeners_;
  std::vector<float> starts_; // prefix sums of curve lengths, one per curve
  float length_ = 0;
  bool loop_ = false;
  uint64_t revision_ = 0;
  struct Edit {
    uint64_t revision;
    size_t fromCurve;
  };
  std::vector<Edit> edits_; // the last kKeptEdits, oldest first
};

void RegisterSplineTypes();

} // namespace eng
