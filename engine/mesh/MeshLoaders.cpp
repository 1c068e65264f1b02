/*
 * Builds meshes from OBJ text or a built-in shape's name, and materials from JSON. Both mesh paths
 * gather plain lists of positions, normals, texture coordinates and indices, then pass them to one
 * finishing step that fills the mesh in the order its checks need. The OBJ path merges equal face
 * corners into shared vertices. The shapes evaluate formulas over a grid and choose each
 * triangle's winding from an outward direction.
 */
#include "engine/mesh/MeshLoaders.hpp"

#include <charconv>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>
#include <tuple>

#include "engine/core/Assets.hpp"
#include "engine/core/Errors.hpp"
#include "engine/core/FloatChars.hpp"
#include "engine/render/Texture2D.hpp"

namespace eng {

namespace {

// Holds `where` by reference, so it must not outlive the parse; a new one is made for each line.
struct ObjError {
  const std::string& where;
  int line;
  [[noreturn]] void operator()(const std::string& what) const {
    throw DataError(where + ": line " + std::to_string(line) + ": " + what);
  }
};

// The whole token must be one finite number: "1.5x" fails because parsing stops before its end,
// and infinite values are refused even when they parse.
float ParseFloat(std::string_view s, const ObjError& fail) {
  float v = 0;
  auto [p, ec] = chars::FromChars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v))
    fail("expected a number, got '" + std::string(s) + "'");
  return v;
}

// Turns an OBJ index into a 0-based one. Positive indices count from 1, negative ones back from
// the latest entry: with 8 entries, 3 gives 2, -1 gives 7, and 9 or -9 is out of range. `count` is
// what has been read so far, so a face can refer only to entries above it.
int ParseIndex(std::string_view s, size_t count, const char* what, const ObjError& fail) {
  long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v == 0)
    fail(std::string("bad ") + what + " index '" + std::string(s) + "'");
  const long n = static_cast<long>(count);
  long idx = v > 0 ? v - 1 : n + v;
  if (idx < 0 || idx >= n) fail(std::string(what) + " index " + std::to_string(v) + " is out of range");
  return static_cast<int>(idx);
}

// The pieces are views into `line`, valid as long as its text. A carriage return counts as a
// blank, so CRLF line ends do no harm.
std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// The order matters: per-vertex lists are checked against the vertices, indices against the vertex
// count, and computed normals need the triangles. A normal or texture list whose length differs
// from the vertex count, such as an emptied one, is left out.
void Finish(Mesh& m, std::vector<Vector3>&& v, std::vector<Vector3>&& n, std::vector<Vector2>&& uv,
            std::vector<int>&& tris) {
  // Set before the vertices, because a 16-bit mesh raises on more than 65535 of them.
  if (v.size() > Mesh::kMaxUInt16Vertices) m.SetIndexFormat(IndexFormat::UInt32);
  m.SetVertices(std::move(v));
  if (n.size() == m.vertices().size()) m.SetNormals(std::move(n));
  if (uv.size() == m.vertices().size()) m.SetUVs(0, std::move(uv));
  m.SetTriangles(std::move(tris));
  if (m.normals().empty()) m.RecalculateNormals();
  m.RecalculateTangents();
}

} // namespace

std::unique_ptr<Mesh> ParseObjMesh(std::string_view text, const std::string& where) {
  std::vector<Vector3> pos, nrm;
  std::vector<Vector2> tex;
  std::vector<Vector3> outV, outN;
  std::vector<Vector2> outUV;
  std::vector<int> tris;
  // Maps a (position, texture, normal) index triple to its output vertex. A cube with 8 positions
  // and one normal per face becomes 24 vertices, as each position meets three normals.
  std::map<std::tuple<int, int, int>, int> corners;
  bool anyNormal = false, anyUV = false;
  int lineNo = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    ObjError fail{where, lineNo};
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    auto tok = Split(line);
    if (tok.empty()) continue;
    const std::string_view kind = tok[0];
    if (kind == "v") {
      if (tok.size() < 4) fail("a vertex needs x, y and z");
      // x is negated here and for normals alike, so the two stay in step. Values after z are
      // ignored.
      pos.emplace_back(-ParseFloat(tok[1], fail), ParseFloat(tok[2], fail), ParseFloat(tok[3], fail));
    } else if (kind == "vn") {
      if (tok.size() < 4) fail("a normal needs x, y and z");
      nrm.emplace_back(-ParseFloat(tok[1], fail), ParseFloat(tok[2], fail), ParseFloat(tok[3], fail));
    } else if (kind == "vt") {
      if (tok.size() < 3) fail("a texture coordinate needs u and v");
      tex.emplace_back(ParseFloat(tok[1], fail), ParseFloat(tok[2], fail));
    } else if (kind == "f") {
      if (tok.size() < 4) fail("a face needs at least three corners");
      std::vector<int> face;
      for (size_t k = 1; k < tok.size(); ++k) {
        std::string_view c = tok[k];
        // A corner is "7", "7/2", "7/2/3" or "7//3"; in the last the texture part is empty, so
        // only position and normal are taken.
        size_t s1 = c.find('/');
        std::string_view ps = c.substr(0, s1), ts, ns;
        if (s1 != std::string_view::npos) {
          size_t s2 = c.find('/', s1 + 1);
          ts = c.substr(s1 + 1, s2 == std::string_view::npos ? std::string_view::npos : s2 - s1 - 1);
          if (s2 != std::string_view::npos) ns = c.substr(s2 + 1);
        }
        int pi = ParseIndex(ps, pos.size(), "vertex", fail);
        // -1 marks a part the corner lacks; it cannot clash with a resolved index, which is 0 or
        // more.
        int ti = ts.empty() ? -1 : ParseIndex(ts, tex.size(), "texture coordinate", fail);
        int ni = ns.empty() ? -1 : ParseIndex(ns, nrm.size(), "normal", fail);
        auto key = std::make_tuple(pi, ti, ni);
        auto it = corners.find(key);
        if (it == corners.end()) {
          it = corners.emplace(key, static_cast<int>(outV.size())).first;
          outV.push_back(pos[static_cast<size_t>(pi)]);
          // The placeholder keeps the three lists equally long. It stays only if some other corner
          // has a real value; otherwise the list is cleared below.
          outUV.push_back(ti >= 0 ? tex[static_cast<size_t>(ti)] : Vector2(0));
          outN.push_back(ni >= 0 ? nrm[static_cast<size_t>(ni)] : Vector3(0));
          anyUV |= ti >= 0;
          anyNormal |= ni >= 0;
        }
        face.push_back(it->second);
      }
      // Mirroring x turns counter-clockwise faces clockwise: keep the fan, swap the last two.
      for (size_t k = 1; k + 1 < face.size(); ++k) {
        // Corners 0, 1, 2, 3 give the triangles (0, 2, 1) and (0, 3, 2).
        tris.push_back(face[0]);
        tris.push_back(face[k + 1]);
        tris.push_back(face[k]);
      }
    }
    // Other statements (o, g, s, usemtl, mtllib, l, p) carry nothing a mesh keeps.
  }
  if (tris.empty()) throw DataError(where + ": no faces");
  auto m = std::make_unique<Mesh>();
  // An empty list makes Finish compute normals from the faces instead of keeping zero vectors.
  if (!anyNormal) outN.clear();
  if (!anyUV) outUV.clear();
  Finish(*m, std::move(outV), std::move(outN), std::move(outUV), std::move(tris));
  return m;
}

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct Builder {
  std::vector<Vector3> v, n;
  std::vector<Vector2> uv;
  std::vector<int> t;
  int Add(Vector3 p, Vector3 nn, Vector2 tc) {
    v.push_back(p);
    n.push_back(nn);
    uv.push_back(tc);
    return static_cast<int>(v.size()) - 1;
  }
  // Adds triangle a, b, c so that its front faces `outward`.
  void Tri(int a, int b, int c, Vector3 outward) {
    // In this left-handed world the cross product points to the side from which a, b, c appear
    // clockwise. If that is the inner side, swapping two corners turns the triangle over.
    Vector3 f = glm::cross(v[b] - v[a], v[c] - v[a]);
    if (glm::dot(f, outward) < 0) std::swap(b, c);
    t.insert(t.end(), {a, b, c});
  }
  // A grid of (cols + 1) x (rows + 1) vertices: p(u, v) for u, v in 0..1.
  template <typename P, typename N>
  void Grid(int cols, int rows, P pos, N nrm, Vector2 uv0 = {0, 0}, Vector2 uv1 = {1, 1}) {
    const int base = static_cast<int>(v.size());
    for (int r = 0; r <= rows; ++r)
      for (int c = 0; c <= cols; ++c) {
        float u = static_cast<float>(c) / static_cast<float>(cols),
              w = static_cast<float>(r) / static_cast<float>(rows);
        Add(pos(u, w), nrm(u, w), uv0 + (uv1 - uv0) * Vector2(u, w));
      }
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        // With base 0 and 10 columns, the cell at r = 1, c = 2 has i0 = 13, i1 = 14, i2 = 24 and
        // i3 = 25. The base lets several grids share one builder.
        int i0 = base + r * (cols + 1) + c, i1 = i0 + 1, i2 = i0 + cols + 1, i3 = i2 + 1;
        Vector3 out = (n[static_cast<size_t>(i0)] + n[static_cast<size_t>(i1)] + n[static_cast<size_t>(i2)] +
                       n[static_cast<size_t>(i3)]);
        // Corner normals that cancel out give no direction, so the cell's own plane decides.
        if (glm::length(out) < 1e-6f) out = glm::cross(v[i1] - v[i0], v[i2] - v[i0]);
        Tri(i0, i2, i1, out);
        Tri(i1, i2, i3, out);
      }
  }
};

// Each face gets its own four vertices, so normals stay flat up to the edges: 24 vertices and 12
// triangles.
void Cube(Builder& b) {
  const Vector3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (Vector3 nn : axes) {
    // `u` must not be parallel to the normal, or the cross product below would be zero; top and
    // bottom therefore take x instead of y.
    Vector3 u = std::fabs(nn.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    Vector3 w = glm::cross(nn, u);
    b.Grid(
        1, 1, [&](float a, float c) { return nn * 0.5f + w * (a - 0.5f) + u * (c - 0.5f); },
        [&](float, float) { return nn; });
  }
}

// A surface of revolution about y: profile(s) gives (radius, y) and the normal in the (r, y) plane.
template <typename Prof>
void Revolve(Builder& b, int segments, int rings, Prof profile) {
  b.Grid(
      segments, rings,
      [&](float u, float s) {
        auto [r, y, nr, ny] = profile(s);
        float a = u * 2 * kPi;
        return Vector3(r * std::sin(a), y, r * std::cos(a));
      },
      [&](float u, float s) {
        auto [r, y, nr, ny] = profile(s);
        float a = u * 2 * kPi;
        return glm::normalize(Vector3(nr * std::sin(a), ny, nr * std::cos(a)));
      });
}

// The rim has segments + 1 vertices, the last repeating the first, so the fan closes without
// wrapping an index. Having its own normals, apart from the side's, keeps the cylinder's edge
// sharp.
void Disc(Builder& b, float y, float radius, Vector3 nn, int segments) {
  int centre = b.Add(Vector3(0, y, 0), nn, Vector2(0.5f, 0.5f));
  int first = static_cast<int>(b.v.size());
  for (int i = 0; i <= segments; ++i) {
    float a = static_cast<float>(i) / static_cast<float>(segments) * 2 * kPi;
    b.Add(Vector3(radius * std::sin(a), y, radius * std::cos(a)), nn,
          Vector2(0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)));
  }
  for (int i = 0; i < segments; ++i) b.Tri(centre, first + i, first + i + 1, nn);
}

} // namespace

std::unique_ptr<Mesh> MakeBuiltinMesh(std::string_view kind) {
  Builder b;
  if (kind == "cube") {
    Cube(b);
  } else if (kind == "quad") {
    b.Grid(
        1, 1, [](float u, float w) { return Vector3(u - 0.5f, w - 0.5f, 0); },
        [](float, float) { return Vector3(0, 0, -1); });
  } else if (kind == "plane") {
    // Grid u = 0 lies at x = 5, so the texture range is passed reversed, from 1 down to 0; texture
    // coordinates then grow with x and z.
    b.Grid(
        10, 10, [](float u, float w) { return Vector3(5 - 10 * u, 0, 5 - 10 * w); },
        [](float, float) { return Vector3(0, 1, 0); }, {1, 1}, {0, 0});
  } else if (kind == "sphere") {
    Revolve(b, 24, 16, [](float s) {
      // Latitude from -90 to 90 degrees: s = 0.5 gives the equator, with radius 0.5 and y = 0.
      float phi = (s - 0.5f) * kPi;
      return std::tuple(0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi));
    });
  } else if (kind == "capsule") {
    // Half the rings on each hemisphere, one band of side between them.
    Revolve(b, 24, 18, [](float s) {
      // Rows 0 to 8 form the lower hemisphere and 9 to 18 the upper; the step from row 8 at y =
      // -0.5 to row 9 at y = 0.5 is the straight side. Comparing with 8.5 and capping at 8 absorbs
      // rounding in s * 18.
      float k = s * 18;
      if (k <= 8.5f) {
        float phi = (std::min(k, 8.0f) / 8.0f - 1) * kPi / 2;
        return std::tuple(0.5f * std::cos(phi), -0.5f + 0.5f * std::sin(phi), std::cos(phi), std::sin(phi));
      }
      float phi = ((k - 9) / 9.0f) * kPi / 2;
      return std::tuple(0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi), std::cos(phi), std::sin(phi));
    });
  } else if (kind == "cylinder") {
    Revolve(b, 24, 1, [](float s) { return std::tuple(0.5f, -1 + 2 * s, 1.0f, 0.0f); });
    Disc(b, 1, 0.5f, Vector3(0, 1, 0), 24);
    Disc(b, -1, 0.5f, Vector3(0, -1, 0), 24);
  } else {
    throw DataError("builtin:" + std::string(kind) +
                    ": unknown built-in mesh (known: cube, quad, plane, sphere, capsule, cylinder)");
  }
  auto m = std::make_unique<Mesh>();
  Finish(*m, std::move(b.v), std::move(b.n), std::move(b.uv), std::move(b.t));
  // The lateral band of a revolved shape has a seam at u = 1 with duplicate vertices: harmless.
  std::string name(kind);
  if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  m->SetName(name);
  return m;
}

std::unique_ptr<Material> ParseMaterialJson(std::string_view text, const std::string& where) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw DataError(where + ": " + e.what());
  }
  if (!j.is_object()) throw DataError(where + ": expected an object");
  auto m = std::make_unique<Material>();
  // Looks `key` up again in `j`, so call it only for a key that is present: operator[] on a
  // non-const object inserts a missing one.
  auto floats = [&](const char* key, size_t n) {
    const auto& a = j[key];
    if (!a.is_array() || a.size() != n)
      throw DataError(where + ": \"" + key + "\": expected a list of " + std::to_string(n) + " numbers");
    std::vector<float> out;
    for (auto& x : a) {
      if (!x.is_number()) throw DataError(where + ": \"" + key + "\": expected a list of numbers");
      out.push_back(x.get<float>());
    }
    return out;
  };
  for (auto& [key, value] : j.items()) {
    if (key == "name") {
      if (!value.is_string()) throw DataError(where + ": \"name\": expected a string");
      m->SetName(value.get<std::string>());
    } else if (key == "shader") {
      if (!value.is_string()) throw DataError(where + ": \"shader\": expected a string");
      m->SetShader(value.get<std::string>());
    } else if (key == "color") {
      const auto& a = value;
      // Settles the length before `floats` is asked for exactly that many; alpha becomes 1 when
      // only three are given.
      if (!a.is_array() || (a.size() != 3 && a.size() != 4))
        throw DataError(where + ": \"color\": expected [r, g, b] or [r, g, b, a]");
      auto c = floats("color", a.size());
      m->SetColor(Color(c[0], c[1], c[2], c.size() == 4 ? c[3] : 1.0f));
    } else if (key == "mainTexture") {
      // null means no texture, the same as leaving the key out.
      if (value.is_null()) continue;
      if (!value.is_string()) throw DataError(where + ": \"mainTexture\": expected a path");
      try {
        m->SetMainTexture(Assets::Load<Texture2D>(value.get<std::string>()));
      } catch (const DataError& e) {
        throw DataError(where + ": \"mainTexture\": " + e.what());
      }
    } else if (key == "mainTextureScale") {
      auto s = floats("mainTextureScale", 2);
      m->SetMainTextureScale({s[0], s[1]});
    } else if (key == "mainTextureOffset") {
      auto s = floats("mainTextureOffset", 2);
      m->SetMainTextureOffset({s[0], s[1]});
    } else {
      throw DataError(where + ": unknown key \"" + key + "\"");
    }
  }
  return m;
}

} // namespace eng
