/*
 * Checks meshes, the OBJ parser, the built-in shapes, material files and the components that use
 * them. Mesh tests set lists on a Mesh and then read them back together with its version, bounds
 * and tangents, so a refused call can be shown to have changed nothing. Loader tests parse short
 * strings and compare either the result or the exact error text, which ErrorOf turns into a
 * string. The component tests load a scene through the fixture and need a Step after Destroy
 * before they look at what is left.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Assets.hpp"
#include "engine/core/Errors.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/mesh/MeshComponents.hpp"
#include "engine/mesh/MeshLoaders.hpp"
#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

class MeshTest : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    RegisterMeshTypes();
  }
};

// Returns the message of the EngineError that `f` throws, or an empty string when it throws
// nothing, so a search for expected text then fails. Exceptions of other types pass through and
// fail the test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EngineError& e) {
    return e.what();
  }
  return "";
}

} // namespace

TEST_F(MeshTest, BadListsAreRefusedNamingTheMesh) {
  Mesh m("Tile");
  std::vector<Vector3> v = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  m.SetVertices(v);
  // With three vertices the valid indices are 0 to 2, so 3 is the first one refused.
  EXPECT_NE(ErrorOf([&] {
              m.SetTriangles(std::vector<int>{0, 1, 3});
            }).find("Mesh 'Tile': triangle index 3"),
            std::string::npos);
  EXPECT_NE(ErrorOf([&] { m.SetTriangles(std::vector<int>{0, 1}); }).find("multiple of 3"), std::string::npos);
  EXPECT_NE(ErrorOf([&] { m.SetNormals(std::vector<Vector3>(2)); }).find("3 vertices"), std::string::npos);
  // Three entries match the three vertices, which leaves the channel number as the only reason to
  // throw.
  EXPECT_THROW(m.SetUVs(8, std::vector<Vector2>(3)), ArgumentOutOfRangeError);
  EXPECT_TRUE(m.triangles().empty());

  // 16-bit meshes hold at most 65535 vertices; 32-bit ones more.
  std::vector<Vector3> many(70000);
  // The refusal must come before anything is stored: the count below is still 3, not 70000.
  EXPECT_THROW(m.SetVertices(many), ArgumentError);
  EXPECT_EQ(m.vertexCount(), 3);
  m.SetIndexFormat(IndexFormat::UInt32);
  m.SetVertices(many);
  // Going back to 16-bit indices is refused while the mesh holds 70000 vertices.
  EXPECT_THROW(m.SetIndexFormat(IndexFormat::UInt16), ArgumentError);
}

TEST_F(MeshTest, FewerVerticesDropWhatNoLongerFitsAndEveryChangeCounts) {
  Mesh m;
  std::vector<Vector3> v = {{0, 0, 0}, {2, 0, 0}, {0, 4, -1}};
  m.SetVertices(v);
  m.SetNormals(std::vector<Vector3>(3, Vector3(0, 0, -1)));
  m.SetTriangles(std::vector<int>{0, 1, 2});
  // No call asks for bounds, yet they follow the vertices: the third one supplies both z = -1 and
  // y = 4.
  EXPECT_EQ(m.bounds().min(), Vector3(0, 0, -1));
  EXPECT_EQ(m.bounds().max(), Vector3(2, 4, 0));
  const uint64_t before = m.version();
  // Two vertices leave index 2 pointing at nothing and three normals for two vertices, so both
  // lists are emptied instead of being cut short.
  m.SetVertices(std::vector<Vector3>{{0, 0, 0}, {1, 1, 1}});
  EXPECT_GT(m.version(), before);
  EXPECT_TRUE(m.normals().empty());
  EXPECT_TRUE(m.triangles().empty());
}

// A rewrite of the end keeps the start and takes the rest from the whole lists, as setting the
// whole lists would; what it cannot keep is refused with the mesh left as it was.
TEST_F(MeshTest, ARewriteOfTheEndGivesTheMeshOfTheWholeLists) {
  // A unit square whose left edge is at `x`; quad(1) starts where quad(0) ends.
  auto quad = [](float x) {
    return std::vector<Vector3>{{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}};
  };
  std::vector<Vector3> v = quad(0), n(4, Vector3(0, 0, 1));
  std::vector<Vector2> uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  std::vector<int> t = {0, 1, 2, 0, 2, 3};
  Mesh m("Strip");
  m.SetVertices(v);
  m.SetNormals(n);
  m.SetUVs(0, uv);
  m.SetTriangles(t);
  // Colors are not among the lists RewriteFrom takes, so they show what happens to a list that
  // stays at 4 entries while the vertices grow to 8.
  m.SetColors(std::vector<Color>(4));

  // A second quad after the first: the first's vertices and triangle stay.
  for (Vector3 p : quad(1)) v.push_back(p);
  n.resize(8, Vector3(0, 0, 1));
  uv.insert(uv.end(), uv.begin(), uv.end());
  t.insert(t.end(), {4, 5, 6, 4, 6, 7});
  const std::vector<std::vector<Vector2>> uvs = {uv};
  const uint64_t before = m.version();
  // Keeps the first 4 vertices and the first 6 indices, which are the two triangles of the first
  // quad. The lists passed are still the whole ones, 8 vertices and 12 indices, not just the new
  // tail.
  m.RewriteFrom(4, 6, v, n, uvs, t);
  EXPECT_EQ(m.vertices(), v);
  EXPECT_EQ(m.normals(), n);
  EXPECT_EQ(m.UV(0), uv);
  EXPECT_TRUE(m.UV(1).empty());
  EXPECT_EQ(m.triangles(), t);
  EXPECT_TRUE(m.colors().empty()); // no longer one a vertex
  EXPECT_GT(m.version(), before);

  // The counts say how long the lists built in the loop are; `error` is a part of the expected
  // message. The mesh holds 8 vertices and 12 indices here, so keeping 9 or 13 is one too many. In
  // the fifth case the kept indices still use vertex 3 while the new mesh has only vertices 0 to
  // 2.
  struct Case {
    const char* what;
    size_t fromVertex, fromIndex, vertices, normals, channels;
    std::vector<int> triangles;
    const char* error;
  } cases[] = {
      {"keeps more vertices than the mesh has", 9, 0, 8, 8, 1, t, "keeps more than the mesh"},
      {"keeps more indices than the list has", 4, 13, 8, 8, 1, t, "keeps more than the mesh"},
      {"a normal list of another length", 4, 6, 8, 5, 1, t, "the normal list has 5 entries"},
      {"nine texture channels", 4, 6, 8, 8, 9, t, "9 texture channels"},
      {"a kept index past a shorter mesh", 3, 6, 3, 3, 0, {0, 1, 2, 0, 2, 3}, "triangle index 3"},
      {"a new index past the end", 4, 6, 8, 8, 1, {0, 1, 2, 0, 2, 3, 4, 5, 8}, "triangle index 8"},
  };
  // The cases share one mesh, so each refusal has to leave it whole for the next case to start
  // from the same state.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Copies a prefix of `v`, so a case may ask for at most 8 vertices.
    const std::vector<Vector3> cv(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(c.vertices));
    const std::vector<Vector3> cn(c.normals, Vector3(0, 0, 1));
    std::vector<std::vector<Vector2>> cuv(c.channels, std::vector<Vector2>(c.vertices));
    const std::string error = ErrorOf([&] { m.RewriteFrom(c.fromVertex, c.fromIndex, cv, cn, cuv, c.triangles); });
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(m.vertices(), v);
    EXPECT_EQ(m.triangles(), t);
  }
}

// Derived tangents follow the mesh as it is when they are read, until tangents are set.
TEST_F(MeshTest, DerivedTangentsAreThoseOfTheMeshWhenRead) {
  Mesh m;
  m.SetVertices(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  m.SetNormals(std::vector<Vector3>(3, Vector3(0, 0, -1)));
  m.SetUVs(0, std::vector<Vector2>{{0, 0}, {1, 0}, {0, 1}});
  m.SetTriangles(std::vector<int>{0, 1, 2});
  m.DeriveTangentsOnRead();
  // The edge along which u grows, from vertex 0 to vertex 1, pointed along +x and now points along
  // +y. Tangents worked out before this call would be wrong after it.
  m.SetVertices(std::vector<Vector3>{{0, 0, 0}, {0, 1, 0}, {-1, 0, 0}}); // turned a quarter
  // Recalculating on a copy gives the expected values without touching the derived state of `m`.
  Mesh made(m);
  made.RecalculateTangents();
  ASSERT_EQ(m.tangents().size(), 3u);
  EXPECT_EQ(m.tangents(), made.tangents());
  // Rules out tangents left over from the unturned triangle, whose u direction was +x.
  EXPECT_NE(m.tangents()[0], Vector4(1, 0, 0, 1));
  const std::vector<Vector4> set(3, Vector4(0, 1, 0, -1));
  m.SetTangents(set);
  // The vertex count stays 3, so the tangents set by hand still fit and must survive the change of
  // shape.
  m.SetVertices(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  EXPECT_FALSE(m.tangentsDerived());
  EXPECT_EQ(m.tangents(), set);
}

TEST_F(MeshTest, ObjIsMirroredIntoOurHandednessWithItsFacesStillFacingOut) {
  // A square in the xy plane whose counter-clockwise face looks toward +z in OBJ's right-handed
  // space; with x mirrored it still looks toward +z here, clockwise seen from there.
  const char* obj = "# square\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
                    "f 1/1/1 2/2/1 3/3/1 -1/4/1\n";
  auto m = ParseObjMesh(obj, "meshes/square.obj");
  ASSERT_EQ(m->vertexCount(), 4);
  ASSERT_EQ(m->triangles().size(), 6u);
  EXPECT_EQ(m->vertices()[1], Vector3(-1, 0, 0));
  EXPECT_EQ(m->UV(0)[2], Vector2(1, 1));
  const auto& v = m->vertices();
  const auto& t = m->triangles();
  // Mirroring x alone would flip the faces: (0,0), (1,0), (1,1) has a cross product toward +z, but
  // (0,0), (-1,0), (-1,1) has one toward -z. The positive dot product therefore needs the corner
  // order reversed as well.
  for (size_t i = 0; i < t.size(); i += 3) {
    Vector3 f = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
    EXPECT_GT(glm::dot(f, m->normals()[t[i]]), 0) << "triangle " << i / 3;
  }
  // The text holds no tangents, so the parser has to supply one for each vertex.
  EXPECT_EQ(m->tangents().size(), 4u);

  EXPECT_EQ(ErrorOf([] { ParseObjMesh("v 0 0 0\nv 1 0 0\nf 1 2 7\n", "meshes/bad.obj"); }),
            "meshes/bad.obj: line 3: vertex index 7 is out of range");
  EXPECT_EQ(ErrorOf([] { ParseObjMesh("v 0 zero 0\n", "meshes/bad.obj"); }),
            "meshes/bad.obj: line 1: expected a number, got 'zero'");
}

TEST_F(MeshTest, BuiltInShapesFaceOutward) {
  struct Case {
    const char* kind;
    Vector3 size;
  };
  // Sizes are the expected bounds; the quad is flat in z and the plane in y, hence their zeros.
  const Case cases[] = {{"cube", {1, 1, 1}},   {"quad", {1, 1, 0}},    {"plane", {10, 0, 10}},
                        {"sphere", {1, 1, 1}}, {"capsule", {1, 2, 1}}, {"cylinder", {1, 2, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Ref<Mesh> m = Assets::Load<Mesh>(std::string("builtin:") + c.kind);
    ASSERT_TRUE(m.isAlive());
    const auto& v = m->vertices();
    const auto& n = m->normals();
    const auto& t = m->triangles();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(m->bounds().size()[k], c.size[k], 1e-4f);
    ASSERT_EQ(n.size(), v.size());
    ASSERT_EQ(m->UV(0).size(), v.size());
    int bad = 0;
    for (size_t i = 0; i < t.size(); i += 3) {
      Vector3 f = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
      // A triangle without area has no direction to compare and would count as bad, since its dot
      // product is 0.
      if (glm::length(f) < 1e-9f) continue; // the poles of revolved shapes
      // Only the sign of the dot product matters, so the sum is not divided by three.
      Vector3 avg = n[t[i]] + n[t[i + 1]] + n[t[i + 2]];
      bad += glm::dot(f, avg) <= 0;
    }
    EXPECT_EQ(bad, 0);
  }
  EXPECT_THROW(Assets::Load<Mesh>("builtin:teapot"), DataError);
}

TEST_F(MeshTest, MaterialFilesAndCopies) {
  auto m = ParseMaterialJson(R"({"name": "Wall", "color": [1, 0.5, 0], "mainTextureScale": [4, 1]})",
                             "materials/wall.mat.json");
  EXPECT_EQ(m->name(), "Wall");
  // The file gives three color components; alpha becomes 1.
  EXPECT_EQ(m->color(), Color(1, 0.5f, 0, 1));
  EXPECT_EQ(m->mainTextureScale(), Vector2(4, 1));
  EXPECT_EQ(ErrorOf([] { ParseMaterialJson(R"({"colour": [1, 1, 1]})", "materials/x.mat.json"); }),
            "materials/x.mat.json: unknown key \"colour\"");
  // The message must name both the file and the key, so a bad texture path can be traced to the
  // material that holds it.
  EXPECT_NE(ErrorOf([] {
              ParseMaterialJson(R"({"mainTexture": "textures/none.png"})", "materials/x.mat.json");
            }).find("materials/x.mat.json: \"mainTexture\""),
            std::string::npos);

  // A renderer's own material is a copy; the shared one stays as it was.
  Ref<Material> shared = Assets::Adopt(std::move(m));
  LoadScene("s", R"({"objects": []})");
  auto obj = GameObject::Create("Wall");
  auto renderer = obj->AddComponent<MeshRenderer>();
  renderer->SetSharedMaterial(shared);
  // The first call makes the copy and later calls return that same one, as the comparison with
  // `own` below shows.
  Ref<Material> own = renderer->material();
  ASSERT_TRUE(own.isAlive());
  EXPECT_FALSE(own == shared);
  EXPECT_TRUE(renderer->material() == own);
  own->SetColor(Color::Black());
  EXPECT_EQ(shared->color(), Color(1, 0.5f, 0, 1));
  EXPECT_EQ(own->mainTextureScale(), Vector2(4, 1));
  // The copy goes with its object.
  Object::Destroy(obj);
  // The copy is checked only after a step has carried out the Destroy.
  Step();
  EXPECT_FALSE(own.isAlive());
  EXPECT_TRUE(shared.isAlive());
}

TEST_F(MeshTest, SceneFilesSetMeshAndMaterial) {
  LoadScene("s", R"({"objects": [{"name": "Box", "components": [
      {"type": "MeshFilter", "Mesh": {"asset": "builtin:cube"}}, {"type": "MeshRenderer", "Material": null}]}]})");
  auto filter = FindGameObject("Box")->GetComponent<MeshFilter>();
  ASSERT_TRUE(filter->sharedMesh().isAlive());
  // Six faces with four corners each: corners are not shared between faces, so each face can have
  // its own normals.
  EXPECT_EQ(filter->sharedMesh()->vertexCount(), 24);
}
