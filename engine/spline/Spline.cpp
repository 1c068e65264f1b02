/*
 * Turns a chain of nodes into curves that can be sampled by distance, and keeps those samples
 * current as nodes are edited. A node setter raises the node's event; each curve joined to that
 * node recomputes its samples and raises its own event; the spline then records the edit, rebuilds
 * its running lengths and raises CurveChanged. All of this happens synchronously inside the
 * setter. Listeners capture raw pointers, so curves and splines must unregister before they go
 * away or swap what they listen to. The last part reads and writes nodes as plain data for scene
 * files.
 */
#include "engine/spline/Spline.hpp"

#include <algorithm>

#include "engine/core/Errors.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Registry.hpp"

namespace eng {

// ---- ChangeEvent

ChangeEvent::~ChangeEvent() {
  // Subscriptions may outlive the event. Clearing the shared pointer's target makes a later
  // dispose do nothing instead of reaching a dead object.
  if (self_) *self_ = nullptr;
}

DisposablePtr ChangeEvent::Subscribe(std::function<void()> fn) {
  // Created on the first subscription, so events used only through Add and Remove pay no
  // allocation for it.
  if (!self_) self_ = std::make_shared<ChangeEvent*>(this);
  Id id = Add(std::move(fn));
  std::weak_ptr<ChangeEvent*> event = self_;
  return MakeDisposable([event, id] {
    if (auto e = event.lock(); e && *e) (*e)->Remove(id);
  });
}

ChangeEvent::Id ChangeEvent::Add(std::function<void()> fn) {
  Id id = next_++;
  // The function sits behind a shared_ptr so that Raise can keep it alive while it runs, even if
  // the listener removes its own entry.
  entries_.push_back({id, std::make_shared<std::function<void()>>(std::move(fn))});
  return id;
}

void ChangeEvent::Remove(Id id) {
  std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

void ChangeEvent::Raise() {
  if (entries_.empty()) return;
  if (entries_.size() == 1) { // the common case: one listener, no copy
    // Holding the pointer matters: the listener may remove itself, which erases the entry, or add
    // others, which may reallocate the vector.
    auto fn = entries_[0].fn;
    (*fn)();
    return;
  }
  // Iterating over a copy keeps the loop valid while listeners edit the list, and leaves out those
  // added during the call. The id check below skips listeners removed meanwhile: if the first
  // removes the second, the second is not called.
  auto snapshot = entries_;
  for (auto& e : snapshot) {
    bool stillThere = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& x) { return x.id == e.id; });
    if (stillThere) (*e.fn)();
  }
}

size_t ChangeEvent::count() const { return entries_.size(); }

// ---- SplineNode

void SplineNode::Set() { Changed.Raise(); }
// The direction is a point, not an offset, so moving the node leaves its handle where it was. As
// in the other setters, an equal value returns early and spares the joined curves a recompute.
void SplineNode::SetPosition(Vector3 p) {
  if (p == position_) return;
  position_ = p;
  Set();
}
void SplineNode::SetDirection(Vector3 d) {
  if (d == direction_) return;
  direction_ = d;
  Set();
}
void SplineNode::SetUp(Vector3 u) {
  if (u == up_) return;
  up_ = u;
  Set();
}
void SplineNode::SetScale(Vector2 s) {
  if (s == scale_) return;
  scale_ = s;
  Set();
}
void SplineNode::SetRoll(float r) {
  if (r == roll_) return;
  roll_ = r;
  Set();
}

// ---- CurveSample

Quaternion CurveSample::Rotation() const {
  Vector3 rolledUp = math::AngleAxis(roll, Vector3(0, 0, 1)) * up;
  return math::LookRotation(tangent, rolledUp);
}

// ---- CubicBezierCurve

CubicBezierCurve::CubicBezierCurve(SplineNodePtr n1, SplineNodePtr n2) : n1_(std::move(n1)), n2_(std::move(n2)) {
  if (!n1_ || !n2_) throw ArgumentNullError("node");
  Listen();
  Compute();
}

CubicBezierCurve::~CubicBezierCurve() { Unlisten(); }

// Samples are refreshed before the curve's own event goes out, so its listeners read the new
// length. Up, scale and roll changes also come through here, since samples carry them.
void CubicBezierCurve::Listen() {
  auto changed = [this] {
    Compute();
    Changed.Raise();
  };
  l1_ = n1_->Changed.Add(changed);
  l2_ = n2_->Changed.Add(changed);
}

void CubicBezierCurve::Unlisten() {
  n1_->Changed.Remove(l1_);
  n2_->Changed.Remove(l2_);
}

void CubicBezierCurve::ConnectStart(SplineNodePtr n) {
  if (!n) throw ArgumentNullError("node");
  // Must come before the node is replaced: the stored ids belong to the old nodes' events, and
  // each event numbers its listeners separately.
  Unlisten();
  n1_ = std::move(n);
  Listen();
  Compute();
  Changed.Raise();
}

void CubicBezierCurve::ConnectEnd(SplineNodePtr n) {
  if (!n) throw ArgumentNullError("node");
  Unlisten();
  n2_ = std::move(n);
  Listen();
  Compute();
  Changed.Raise();
}

Vector3 CubicBezierCurve::GetLocation(float t) const {
  const Vector3 p0 = n1_->position(), p1 = n1_->direction();
  // Mirroring the handle gives the inner control point on the incoming side. With the end node at
  // x = 2 and its direction at x = 3, p2 is at x = 1.
  const Vector3 p3 = n2_->position(), p2 = 2.0f * p3 - n2_->direction();
  const float u = 1 - t;
  return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

Vector3 CubicBezierCurve::GetTangent(float t) const {
  const Vector3 p0 = n1_->position(), p1 = n1_->direction();
  const Vector3 p3 = n2_->position(), p2 = 2.0f * p3 - n2_->direction();
  const float u = 1 - t;
  // Derivative of the cubic. It vanishes at t = 0 when the first handle lies on its node, for
  // example, and then the chord is used, or +z if both nodes coincide too.
  Vector3 d = 3 * u * u * (p1 - p0) + 6 * u * t * (p2 - p1) + 3 * t * t * (p3 - p2);
  float len = glm::length(d);
  if (len > 0) return d / len;
  // Coinciding control points: fall back to the chord.
  d = p3 - p0;
  len = glm::length(d);
  return len > 0 ? d / len : Vector3(0, 0, 1);
}

CurveSample CubicBezierCurve::GetSample(float t) const {
  CurveSample s;
  s.location = GetLocation(t);
  s.tangent = GetTangent(t);
  // Up, scale and roll are mixed linearly in t; up is not normalised here. The distance stays 0
  // until Compute fills it in.
  s.up = n1_->up() + (n2_->up() - n1_->up()) * t;
  s.scale = n1_->scale() + (n2_->scale() - n1_->scale()) * t;
  s.roll = n1_->roll() + (n2_->roll() - n1_->roll()) * t;
  s.timeInCurve = t;
  // A non-owning pointer, valid only while this curve exists; Spline::Rebuild replaces the curves.
  s.curve = this;
  return s;
}

// Stores the running chord length with each sample. The distances therefore never decrease, which
// the binary search in GetSampleAtDistance relies on, and the last one equals length_ exactly.
void CubicBezierCurve::Compute() {
  samples_.resize(kSteps + 1);
  length_ = 0;
  for (int i = 0; i <= kSteps; ++i) {
    CurveSample s = GetSample(static_cast<float>(i) / kSteps);
    if (i > 0) length_ += glm::distance(samples_[i - 1].location, s.location);
    s.distanceInCurve = length_;
    samples_[i] = s;
  }
}

CurveSample CubicBezierCurve::GetSampleAtDistance(float d) const {
  // Written as a negation so that NaN is refused as well.
  if (!(d >= 0 && d <= length_))
    throw ArgumentOutOfRangeError(
        text::Format("Distance must be between 0 and curve length ({0}). Given distance was {1}.", length_, d));
  // The first sample at or beyond d, and the one before it.
  auto it = std::lower_bound(samples_.begin() + 1, samples_.end(), d,
                             [](const CurveSample& s, float v) { return s.distanceInCurve < v; });
  if (it == samples_.end()) --it;
  const CurveSample& next = *it;
  const CurveSample& prev = *(it - 1);
  const float span = next.distanceInCurve - prev.distanceInCurve;
  // Two samples at the same place give a span of 0; the earlier one is then used instead of
  // dividing by zero.
  const float t = span > 0 ? (d - prev.distanceInCurve) / span : 0;
  CurveSample s = CurveSample::Lerp(prev, next, t);
  s.distanceInCurve = d;
  return s;
}

// ---- Spline

Spline::Spline() {
  // A spline made in code starts as one short straight curve, as a scene would set it.
  nodes_ = {std::make_shared<SplineNode>(Vector3(0, 0, 0), Vector3(1, 0, 0)),
            std::make_shared<SplineNode>(Vector3(2, 0, 0), Vector3(3, 0, 0))};
  Rebuild();
}

Spline::~Spline() {
  // Curves are shared and may outlive the spline, while their listeners hold a raw pointer to it.
  for (size_t i = 0; i < curves_.size(); ++i) curves_[i]->Changed.Remove(curveListeners_[i]);
}

// Only stores the curve and listens to it; callers must record the edit and update the lengths.
// The index is looked up at each notification because RemoveNode shifts curves. The raw curve
// pointer in the listener avoids a curve owning itself through its own event.
void Spline::AttachCurve(const CurvePtr& c) {
  curves_.push_back(c);
  curveListeners_.push_back(c->Changed.Add([this, curve = c.get()] {
    auto at = std::find_if(curves_.begin(), curves_.end(), [curve](const CurvePtr& x) { return x.get() == curve; });
    Edited(static_cast<size_t>(at - curves_.begin()));
    UpdateLength();
    CurveChanged.Raise();
  }));
}

void Spline::Edited(size_t fromCurve) {
  ++revision_;
  if (edits_.size() == kKeptEdits) edits_.erase(edits_.begin());
  edits_.push_back({revision_, fromCurve});
}

// Takes the lowest index among the edits newer than `revision`. After 100 edits, 37 to 100 are
// kept: a reader at 36 still gets an exact answer, while one at 35 has missed edit 36 and gets 0.
size_t Spline::FirstChangedSince(uint64_t revision) const {
  if (revision >= revision_) return curves_.size();
  if (edits_.empty() || edits_.front().revision > revision + 1) return 0; // older than the edits kept
  size_t from = curves_.size();
  for (auto it = edits_.rbegin(); it != edits_.rend() && it->revision > revision; ++it)
    from = std::min(from, it->fromCurve);
  return from;
}

// Makes every curve anew, plus one from the last node to the first when looping. Does not raise
// CurveChanged; callers do so once their state is complete.
void Spline::Rebuild() {
  for (size_t i = 0; i < curves_.size(); ++i) curves_[i]->Changed.Remove(curveListeners_[i]);
  curves_.clear();
  curveListeners_.clear();
  for (size_t i = 1; i < nodes_.size(); ++i) AttachCurve(std::make_shared<CubicBezierCurve>(nodes_[i - 1], nodes_[i]));
  if (loop_ && nodes_.size() >= 2) AttachCurve(std::make_shared<CubicBezierCurve>(nodes_.back(), nodes_.front()));
  Edited(0);
  UpdateLength();
}

// Curve lengths 2, 3 and 4 give starts 0, 2 and 5 and a total of 9.
void Spline::UpdateLength() {
  starts_.resize(curves_.size());
  float total = 0;
  for (size_t i = 0; i < curves_.size(); ++i) {
    starts_[i] = total;
    total += curves_[i]->length();
  }
  length_ = total;
}

void Spline::SetLoop(bool loop) {
  if (loop == loop_) return;
  loop_ = loop;
  Rebuild();
  CurveChanged.Raise();
}

void Spline::AddNode(SplineNodePtr node) {
  if (!node) throw ArgumentNullError("node");
  nodes_.push_back(std::move(node));
  if (loop_) {
    // The closing curve has to start from the new node, so appending is not enough here.
    Rebuild();
  } else if (nodes_.size() >= 2) {
    // Only the new curve is measured: appending stays cheap however long the spline is.
    AttachCurve(std::make_shared<CubicBezierCurve>(nodes_[nodes_.size() - 2], nodes_.back()));
    Edited(curves_.size() - 1);
    // The new curve starts where the spline ended until now, so this must precede the addition to
    // length_.
    starts_.push_back(length_);
    length_ += curves_.back()->length();
  }
  CurveChanged.Raise();
}

void Spline::RemoveNode(const SplineNodePtr& node) {
  auto it = std::find(nodes_.begin(), nodes_.end(), node);
  if (it == nodes_.end()) throw ArgumentError("the node is not part of this spline");
  if (nodes_.size() <= 2) throw InvalidOperationError("Can't remove the node because a spline needs at least 2 nodes.");
  // The index is taken before the erase, so afterwards index == nodes_.size() means the last node
  // was removed. With nodes A, B, C, D, removing B drops curve BC and joins AB to C; removing D
  // drops CD; removing A drops AB and joins nothing.
  const size_t index = static_cast<size_t>(it - nodes_.begin());
  nodes_.erase(it);
  if (loop_) {
    Rebuild();
  } else {
    // The last node takes the curve that ends at it; any other node the curve that starts at it.
    const size_t removed = index == nodes_.size() ? index - 1 : index;
    Edited(removed > 0 ? removed - 1 : 0); // the curves after it move down, the one before may join
    curves_[removed]->Changed.Remove(curveListeners_[removed]);
    curves_.erase(curves_.begin() + static_cast<std::ptrdiff_t>(removed));
    curveListeners_.erase(curveListeners_.begin() + static_cast<std::ptrdiff_t>(removed));
    if (index > 0 && index < nodes_.size()) {
      // Joining raises the curve's notification: length and listeners follow from there.
      curves_[index - 1]->ConnectEnd(nodes_[index]);
      // Returning here keeps CurveChanged from being raised a second time.
      return;
    }
    UpdateLength();
  }
  CurveChanged.Raise();
}

void Spline::SetNodes(std::vector<SplineNodePtr> nodes) {
  // All checks come before the assignment, so a refused list leaves the spline as it was.
  if (nodes.size() < 2) throw ArgumentError("a spline needs at least 2 nodes, got " + std::to_string(nodes.size()));
  for (auto& n : nodes)
    if (!n) throw ArgumentNullError("node");
  nodes_ = std::move(nodes);
  Rebuild();
  CurveChanged.Raise();
}

// With starts 0, 2 and 5, d = 4 gives curve 1 at 2. d = 5 first finds curve 2 at 0, then moves
// back to the end of curve 1, at 3. The spline must have at least one curve.
size_t Spline::CurveAtDistance(float d, float& inCurve) const {
  // The last curve that starts at or before d.
  auto it = std::upper_bound(starts_.begin(), starts_.end(), d);
  size_t i = it == starts_.begin() ? 0 : static_cast<size_t>(it - starts_.begin()) - 1;
  // Capped at the curve's length because rounding in the running sums could otherwise push it past
  // the range the curve accepts.
  inCurve = std::min(d - starts_[i], curves_[i]->length());
  // A distance on a node between curves belongs to the curve that ends there.
  if (inCurve == 0 && i > 0 && d == starts_[i]) {
    --i;
    inCurve = curves_[i]->length();
  }
  if (inCurve < 0) inCurve = 0;
  return i;
}

CurveSample Spline::GetSampleAtDistance(float d) const {
  if (!(d >= 0 && d <= length_) || curves_.empty())
    throw ArgumentOutOfRangeError(
        text::Format("Distance must be between 0 and spline length ({0}). Given distance was {1}.", length_, d));
  float inCurve = 0;
  size_t i = CurveAtDistance(d, inCurve);
  return curves_[i]->GetSampleAtDistance(inCurve);
}

// ---- registration

namespace {
// Plain values rather than shared nodes, so copying a list never makes two splines share a node.
struct NodeData {
  Vector3 position{0}, direction{1, 0, 0}, up{0, 1, 0};
  Vector2 scale{1, 1};
  float roll = 0;
};
struct NodeList {
  std::vector<NodeData> nodes;
};
} // namespace

template <>
struct FieldCodec<NodeList> {
  static void Read(const Json& j, NodeList& v, LoadContext& ctx) {
    if (!j.isArray() || j.size() < 2) detail::FieldTypeError(ctx, "a list of at least two nodes", j);
    v.nodes.clear();
    const std::string base = ctx.where;
    for (size_t i = 0; i < j.size(); ++i) {
      // Extends the path to the element being read, and later to its key, such as "[1].up", so
      // that errors point at the exact place. The base path is restored at the end.
      ctx.where = base + "[" + std::to_string(i) + "]";
      const Json& n = j[i];
      if (!n.isObject() || !n.contains("position"))
        detail::FieldTypeError(ctx, "{\"position\": [x, y, z], \"direction\": [x, y, z], ...}", n);
      NodeData d;
      bool hasDirection = false;
      for (auto& [key, value] : n.items()) {
        ctx.where = base + "[" + std::to_string(i) + "]." + key;
        if (key == "position")
          d.position = detail::ReadVec3(value, ctx);
        else if (key == "direction")
          d.direction = detail::ReadVec3(value, ctx), hasDirection = true;
        else if (key == "up")
          d.up = detail::ReadVec3(value, ctx);
        else if (key == "scale")
          FieldCodec<Vector2>::Read(value, d.scale, ctx);
        else if (key == "roll")
          d.roll = detail::ReadFloat(value, ctx);
        else
          detail::FieldTypeError(ctx, "one of position, direction, up, scale, roll", Json(key));
      }
      // Direction is a point, so its default depends on the position: a node at (5, 0, 0) gets (6,
      // 0, 0). Set after the loop because keys may come in any order.
      if (!hasDirection) d.direction = d.position + Vector3(1, 0, 0);
      v.nodes.push_back(d);
    }
    ctx.where = base;
  }
  static void Copy(const NodeList& s, NodeList& d, const CloneMap&) { d = s; }
};

void RegisterSplineTypes() {
  TypeRegistry::Get()
      .Add<Spline>("Spline")
      .Property<NodeList>(
          "Nodes",
          [](const Spline& s) {
            NodeList l;
            for (auto& n : s.nodes())
              l.nodes.push_back({n->position(), n->direction(), n->up(), n->scale(), n->roll()});
            return l;
          },
          [](Spline& s, const NodeList& l) {
            std::vector<SplineNodePtr> nodes;
            for (auto& d : l.nodes) {
              // New nodes are filled in before SetNodes attaches curves, so these setters trigger
              // no recompute. IsLoop may be applied before or after, as either setter rebuilds
              // from the current nodes and loop flag.
              auto n = std::make_shared<SplineNode>(d.position, d.direction);
              n->SetUp(d.up);
              n->SetScale(d.scale);
              n->SetRoll(d.roll);
              nodes.push_back(n);
            }
            s.SetNodes(std::move(nodes));
          })
      .Property<bool>(
          "IsLoop", [](const Spline& s) { return s.isLoop(); }, [](Spline& s, const bool& v) { s.SetLoop(v); });
}

} // namespace eng
