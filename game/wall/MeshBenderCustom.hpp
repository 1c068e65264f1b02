#pragma once
// Fills its object's mesh by bending a source mesh along an interval of a spline, or along one
// curve: each source vertex goes to the point of the spline at the distance given by its x, and
// its y and z are laid across the spline there. The mesh is recomputed at most once per frame,
// in the late step, when something it depends on has changed. Repeating along a spline that only
// changed at its end (a stroke being drawn), the whole tiles that lie before the first changed
// curve are kept as they are and only the rest is bent and written again: the same mesh as a
// full fill, at the cost of the new end. The mesh's tangents are derived when read.
#include <cstdint>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Disposable.hpp"
#include "engine/mesh/Mesh.hpp"
#include "engine/spline/SourceMesh.hpp"
#include "engine/spline/Spline.hpp"

class MeshBenderCustom : public eng::Component {
public:
  enum class FillingMode : int32_t {
    Once = 0,              // one copy at its own length from the interval's start
    Repeat = 1,            // whole copies end to end, then one squeezed copy in the remainder
    StretchToInterval = 2, // one copy stretched or squeezed over the whole interval
  };

  const eng::SourceMesh& Source() const { return source; }
  // An equal record changes nothing; another marks the bender dirty.
  void SetSource(const eng::SourceMesh& value);
  FillingMode Mode() const { return mode; }
  void SetMode(FillingMode value);

  // Bends along one curve. ArgumentNullError "curve" for none.
  void SetInterval(const eng::CurvePtr& curve);
  // Bends along [intervalStart, intervalEnd] of the spline; intervalEnd 0 means the spline's end.
  // ArgumentNullError "spline"; ArgumentOutOfRangeError for an interval outside the spline.
  void SetInterval(const eng::Ref<eng::Spline>& spline, float intervalStart, float intervalEnd = 0);

  void ComputeIfNeeded();

  bool IsDirty() const { return isDirty; }
  const eng::Ref<eng::Mesh>& Result() const { return result; }
  // Fills run so far (each rewrites Result in place).
  int computeCount() const { return computeCount_; }

  // One bent vertex per source vertex and tile, in the order the mesh receives them; exposed so
  // that benchmarks can time the bend without the mesh upload.
  void Bend(std::vector<eng::Vector3>& positions, std::vector<eng::Vector3>& normals);

protected:
  void OnEnable() override;
  void OnLateFrame() override;
  void OnDestroyed() override;

private:
  // A sample turned into what a vertex needs: P + across * y + out * z, normal = rot * n.
  struct Frame {
    eng::Vector3 location;
    eng::Vector3 across;     // q * roll * (0, sy, 0)
    eng::Vector3 out;        // q * roll * (0, 0, sx)
    eng::Vector3 m0, m1, m2; // columns of q * roll
  };
  // The source record rearranged for bending: one entry per distinct x, and per vertex the
  // index of its x with its y, z and normal in separate arrays.
  struct Prepared {
    std::vector<float> xs; // distinct x, in order of first appearance
    std::vector<uint32_t> xIndex;
    std::vector<float> y, z, nx, ny, nz;
  };
  // A frame in four-float registers (GCC and Clang vector extension); the fourth lane is padding.
  typedef float Lanes __attribute__((vector_size(16)));
  struct LaneFrame {
    Lanes location, across, out, m0, m1, m2;
  };

  void SetDirty();
  // Something other than the spline's curves changed: the next fill starts from nothing.
  void SetDirtyWhole();
  void Compute();
  // One tile (Once and StretchToInterval differ only in where its vertices go): the source's own
  // triangles and texture layout.
  void FillSingle();
  // The tiles of Repeat, each with the source's triangles (offset) and texture layout.
  void FillRepeat();
  void Unlisten();
  const Prepared& Prepare();
  static Frame MakeFrame(const eng::CurveSample& s);
  float SplineEnd() const;
  // Samples for every distinct x of one tile into sampleCache, then the tile's vertices.
  template <typename KeyToSample>
  void BendTile(const Prepared& p, KeyToSample&& sampleAt, eng::Vector3* pos, eng::Vector3* nrm);
  class Sampler;
  // The bend of the current fill mode; for Repeat from tile `firstTile` on (the vertices before it
  // are left as they are).
  void BendAll(std::vector<eng::Vector3>& positions, std::vector<eng::Vector3>& normals, int64_t firstTile = 0);
  // One copy at its own length from the interval's start.
  void BendOnce(const Prepared& p, Sampler& at, std::vector<eng::Vector3>& positions,
                std::vector<eng::Vector3>& normals);
  // One copy stretched or squeezed over the whole interval.
  void BendStretched(const Prepared& p, Sampler& at, std::vector<eng::Vector3>& positions,
                     std::vector<eng::Vector3>& normals);
  // Whole copies end to end from `firstTile`, then one squeezed copy in the remainder.
  void BendRepeat(const Prepared& p, Sampler& at, std::vector<eng::Vector3>& positions,
                  std::vector<eng::Vector3>& normals, int64_t firstTile);
  static float RateOf(float x, float minX, float len);
  void Rewrite(const std::vector<int>& triangles, const std::vector<eng::Vector2>* uvs);
  // The whole tiles of the last Repeat fill that the next one would bend the same.
  int64_t KeptTiles(int64_t whole) const;
  // The largest keys of whole tiles from `from` to `whole` (exclusive), after those kept.
  void TileReach(const Prepared& p, int64_t from, int64_t whole);
  // The mesh's bounds from per-tile bounds, those of the tiles from `firstTile` on made again.
  void TileBounds(size_t perTile, int64_t firstTile);

  // Fields in declaration order.
  bool isDirty = false;
  eng::Ref<eng::Mesh> result;
  bool useSpline = false;
  eng::Ref<eng::Spline> spline;
  float intervalStart = 0;
  float intervalEnd = 0;
  eng::CurvePtr curve;
  std::vector<LaneFrame> sampleCache; // per distinct x of the tile being bent
  eng::SourceMesh source;
  FillingMode mode = FillingMode::StretchToInterval;

  // The change notification of the curve or spline followed; safe to end after either is gone.
  eng::DisposablePtr listening_;
  Prepared prepared_;
  eng::SourceMesh preparedFor_;
  bool preparedValid_ = false;
  std::vector<eng::Vector3> positions_, normals_;
  std::vector<int> triangles_;
  std::vector<eng::Vector2> uvs_[eng::Mesh::kUVChannels];
  int computeCount_ = 0;

  // What the last Repeat fill along a spline left in the mesh, for the next fill to keep.
  struct Filled {
    bool valid = false;
    uint64_t meshVersion = 0;      // the mesh's version just after the fill
    uint64_t revision = 0; // the spline's
    float splineLength = 0;
    // Per whole tile, its offset along the interval and its largest key (distance along the
    // spline): both increasing.
    std::vector<float> offsets, reach;
    int64_t whole = 0;
    // Per tile, the smallest and largest corner of its vertices and whether all are numbers;
    // prefix unions of them (entry i: tiles before i).
    std::vector<eng::Vector3> tileMin, tileMax, unionMin, unionMax;
    std::vector<uint8_t> tileNumbers, unionNumbers;
  };
  Filled filled_;
};
