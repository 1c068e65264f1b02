// The bend itself: the source's vertices laid along the spline or the curve, one sampler of
// either and one function per fill mode. The rest of the bender (what it follows, when it
// fills, what it keeps of the last fill) is in MeshBenderCustom.cpp.
#include "game/wall/MeshBenderCustom.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/core/Errors.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/spline/SplineCursor.hpp"

using namespace eng;

// The sample's rotation Q (the look rotation along the tangent with the rolled up vector), then
// q = Q x (-90 degrees about +y), then the roll about +x, as one matrix. Q's columns are the
// right vector r, the up u and the tangent t; turning by -90 degrees about +y first makes q's
// columns t, u and -r. Built directly rather than through quaternions: one sine and cosine per
// sample with a roll, none without.
[[gnu::always_inline]] inline MeshBenderCustom::Frame MeshBenderCustom::MakeFrame(const CurveSample& sample) {
  Vector3 up = sample.up;
  const float roll = sample.roll;
  float c = 1, s = 0;
  if (roll != 0) {
    c = std::cos(roll * kDeg2Rad);
    s = std::sin(roll * kDeg2Rad);
    up = Vector3(up.x * c - up.y * s, up.x * s + up.y * c, up.z); // rolled about +z
  }
  Vector3 f = sample.tangent;
  const float fl = glm::length(f);
  Frame out;
  out.location = sample.location;
  if (fl < 1e-12f) {
    // No direction: the identity look rotation, as math::LookRotation gives.
    f = Vector3(0, 0, 1);
  } else {
    f /= fl;
  }
  Vector3 r = glm::cross(up, f);
  float rl = glm::length(r);
  if (rl < 1e-12f) {
    r = std::fabs(f.y) < 0.999f ? glm::cross(Vector3(0, 1, 0), f) : glm::cross(Vector3(1, 0, 0), f);
    rl = glm::length(r);
  }
  r *= 1.0f / rl;
  const Vector3 u = glm::cross(f, r);
  // Columns of q x Rx(roll): t, c u - s r, -s u - c r.
  out.m0 = f;
  out.m1 = c * u - s * r;
  out.m2 = -s * u - c * r;
  out.across = out.m1 * sample.scale.y;
  out.out = out.m2 * sample.scale.x;
  return out;
}

float MeshBenderCustom::SplineEnd() const { return intervalEnd != 0 ? intervalEnd : spline->length(); }

const MeshBenderCustom::Prepared& MeshBenderCustom::Prepare() {
  if (!source.hasMesh())
    throw InvalidOperationError("MeshBenderCustom on '" + gameObject().name() + "': no source mesh to bend");
  if (preparedValid_ && preparedFor_ == source) return prepared_;
  const auto& verts = source.vertices();
  Prepared p;
  std::unordered_map<float, uint32_t> index;
  p.xIndex.resize(verts.size());
  p.y.resize(verts.size());
  p.z.resize(verts.size());
  p.nx.resize(verts.size());
  p.ny.resize(verts.size());
  p.nz.resize(verts.size());
  for (size_t i = 0; i < verts.size(); ++i) {
    const MeshVertex& v = verts[i];
    auto [it, added] = index.try_emplace(v.position.x, static_cast<uint32_t>(p.xs.size()));
    if (added) p.xs.push_back(v.position.x);
    p.xIndex[i] = it->second;
    p.y[i] = v.position.y;
    p.z[i] = v.position.z;
    p.nx[i] = v.normal.x;
    p.ny[i] = v.normal.y;
    p.nz[i] = v.normal.z;
  }
  prepared_ = std::move(p);
  preparedFor_ = source;
  preparedValid_ = true;
  return prepared_;
}

template <typename KeyToSample>
void MeshBenderCustom::BendTile(const Prepared& p, KeyToSample&& sampleAt, Vector3* pos, Vector3* nrm) {
  auto toLanes = [](Vector3 v) { return Lanes{v.x, v.y, v.z, 0}; };
  // One sample per distinct x: vertices with equal x share it.
  sampleCache.resize(p.xs.size());
  for (size_t k = 0; k < p.xs.size(); ++k) {
    const Frame f = MakeFrame(sampleAt(p.xs[k]));
    sampleCache[k] = {toLanes(f.location), toLanes(f.across), toLanes(f.out),
                      toLanes(f.m0),       toLanes(f.m1),     toLanes(f.m2)};
  }
  static_assert(sizeof(Vector3) == 3 * sizeof(float));
  const LaneFrame* __restrict frames = sampleCache.data();
  const uint32_t* __restrict xi = p.xIndex.data();
  const float* __restrict y = p.y.data();
  const float* __restrict z = p.z.data();
  const float* __restrict nx = p.nx.data();
  const float* __restrict ny = p.ny.data();
  const float* __restrict nz = p.nz.data();
  char* __restrict po = reinterpret_cast<char*>(pos);
  char* __restrict no = reinterpret_cast<char*>(nrm);
  const size_t n = p.xIndex.size();
  for (size_t v = 0; v < n; ++v) {
    const LaneFrame& f = frames[xi[v]];
    // Each lane is one product and one sum at a time, in the same order as the scalar form:
    // the same bits on every machine (no fused multiply-add is asked for).
    const Lanes bp = f.location + f.across * y[v] + f.out * z[v];
    const Lanes bn = f.m0 * nx[v] + f.m1 * ny[v] + f.m2 * nz[v];
    std::memcpy(po + 12 * v, &bp, 12);
    std::memcpy(no + 12 * v, &bn, 12);
  }
}

// Where the bend reads the spline or the curve, by distance along the interval. Keys of a tile lie
// close together and mostly in order: the cursors walk from one to the next. Each is made at its
// first sample, as the spline or curve is first read.
class MeshBenderCustom::Sampler {
public:
  explicit Sampler(const MeshBenderCustom& bender) : b_(bender) {}

  // `d` past the interval's start. Past the spline's end a loop goes round again and an open
  // spline holds at its end; a distance past the curve's end (rounding) takes the end.
  CurveSample Along(float d) {
    if (!b_.useSpline) return OnCurve(d);
    float s = b_.intervalStart + d;
    const float length = b_.spline->length();
    if (s > length) {
      if (b_.spline->isLoop() && length > 0)
        while (s > length) s -= length;
      else
        s = length;
    }
    return OnSpline(s);
  }

  // The share `rate` of the way from `start` (a distance on the spline or the curve) to the
  // interval's end. A stretched distance beyond the spline's end (rounding) takes the end, with a
  // note in the log.
  CurveSample Stretched(float start, float rate) {
    if (!b_.useSpline) return OnCurve(start + rate * (b_.curve->length() - start));
    const float e = b_.SplineEnd();
    float s = start + rate * (e - start);
    const float length = b_.spline->length();
    if (s > length) {
      Log::Info(text::Format("dist {0} spline length {1} start {2}", s, length, b_.intervalStart));
      s = length;
    }
    return OnSpline(s);
  }

private:
  CurveSample OnSpline(float s) {
    if (!spline_) spline_.emplace(*b_.spline);
    return spline_->At(s);
  }
  CurveSample OnCurve(float d) {
    if (!curve_) curve_.emplace(*b_.curve);
    return curve_->At(std::min(d, b_.curve->length()));
  }

  const MeshBenderCustom& b_;
  std::optional<SplineCursor> spline_;
  std::optional<CurveCursor> curve_;
};

void MeshBenderCustom::BendAll(std::vector<Vector3>& positions, std::vector<Vector3>& normals, int64_t firstTile) {
  const Prepared& p = Prepare();
  Sampler at(*this);
  switch (mode) {
  case FillingMode::Once:
    BendOnce(p, at, positions, normals);
    return;
  case FillingMode::StretchToInterval:
    BendStretched(p, at, positions, normals);
    return;
  case FillingMode::Repeat:
    BendRepeat(p, at, positions, normals, firstTile);
    return;
  }
  positions.clear();
  normals.clear();
}

// The share of the source's length `len` at which x lies, from its smallest x.
float MeshBenderCustom::RateOf(float x, float minX, float len) { return len != 0 ? std::fabs(x - minX) / len : 0.0f; }

void MeshBenderCustom::BendOnce(const Prepared& p, Sampler& at, std::vector<Vector3>& positions,
                                std::vector<Vector3>& normals) {
  const float minX = source.minX();
  positions.resize(p.xIndex.size());
  normals.resize(p.xIndex.size());
  BendTile(p, [&](float x) { return at.Along(x - minX); }, positions.data(), normals.data());
}

void MeshBenderCustom::BendStretched(const Prepared& p, Sampler& at, std::vector<Vector3>& positions,
                                     std::vector<Vector3>& normals) {
  const float minX = source.minX(), len = source.length();
  const float start = useSpline ? intervalStart : 0.0f;
  positions.resize(p.xIndex.size());
  normals.resize(p.xIndex.size());
  BendTile(p, [&](float x) { return at.Stretched(start, RateOf(x, minX, len)); }, positions.data(), normals.data());
}

void MeshBenderCustom::BendRepeat(const Prepared& p, Sampler& at, std::vector<Vector3>& positions,
                                  std::vector<Vector3>& normals, int64_t firstTile) {
  const size_t n = p.xIndex.size();
  const float minX = source.minX(), len = source.length();
  int64_t tiles = 0, whole = 0;
  const float interval = useSpline ? SplineEnd() - intervalStart : curve->length();
  if (len == 0) {
    // A flat source has no tile length: it is laid once, at the interval's start.
    tiles = interval >= 0 ? 1 : 0;
    whole = 0;
  } else if (interval > 0) {
    const double ratio = static_cast<double>(interval / len);
    tiles = static_cast<int64_t>(std::ceil(ratio));
    whole = static_cast<int64_t>(std::floor(ratio));
  }
  if (tiles * static_cast<int64_t>(n) > int64_t{1} << 30)
    throw InvalidOperationError("MeshBenderCustom on '" + gameObject().name() + "': " + std::to_string(tiles) +
                                " tiles of " + std::to_string(n) + " vertices are too many to bend");
  positions.resize(static_cast<size_t>(tiles) * n);
  normals.resize(positions.size());
  // Tiles before firstTile are kept as they are: the offsets of the last fill say where the
  // next one starts (the same sums, tile by tile).
  firstTile = std::min(firstTile, whole);
  float offset = firstTile > 0 ? filled_.offsets[static_cast<size_t>(firstTile - 1)] + len : 0.0f;
  // The remainder after the whole tiles is one copy squeezed into what is left.
  const float rest = (useSpline ? intervalStart : 0.0f) + static_cast<float>(whole) * len;
  for (int64_t i = firstTile; i < tiles; ++i) {
    Vector3* pos = positions.data() + static_cast<size_t>(i) * n;
    Vector3* nrm = normals.data() + static_cast<size_t>(i) * n;
    if (i < whole) {
      BendTile(p, [&](float x) { return at.Along(offset + (x - minX)); }, pos, nrm);
      offset += len;
    } else {
      BendTile(p, [&](float x) { return at.Stretched(rest, RateOf(x, minX, len)); }, pos, nrm);
    }
  }
}
