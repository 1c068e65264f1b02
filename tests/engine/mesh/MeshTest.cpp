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
  EXPECT_NE(ErrorOf([&] {
              m.SetTriangles(std::vector<int>{0, 1, 3});
            }).find("Mesh 'Tile': triangle index 3"),
            std::string::npos);
  EXPECT_NE(ErrorOf([&] { m.SetTriangles(std::vector<int>{0, 1}); }).find("multiple of 3"), std::string::npos);
  EXPECT_NE(ErrorOf([&] { m.SetNormals(std::vector<Vector3>(2)); }).find("3 vertices"), std::string::npos);
  EXPECT_THROW(m.SetUVs(8, std::vector<Vector2>(3)), ArgumentOutOfRangeError);
  EXPECT_TRUE(m.triangles().empty());

  // 16-bit meshes hold at most 65535 vertices; 32-bit ones more.
  std::vector<Vector3> many(70000);
  EXPECT_THROW(m.SetVertices(many), ArgumentError);
  EXPECT_EQ(m.vertexCount(), 3);
  m.SetIndexFormat(IndexFormat::UInt32);
  m.SetVertices(many);
  EXPECT_THROW(m.SetIndexFormat(IndexFormat::UInt16), ArgumentError);
}

TEST_F(MeshTest, FewerVerticesDropWhatNoLongerFitsAndEveryChangeCounts) {
  Mesh m;
  std::vector<Vector3> v = {{0, 0, 0}, {2, 0, 0}, {0, 4, -1}};
  m.SetVertices(v);
  m.SetNormals(std::vector<Vector3>(3, Vector3(0, 0, -1)));
  m.SetTriangles(std::vector<int>{0, 1, 2});
  EXPECT_EQ(m.bounds().min(), Vector3(0, 0, -1));
  EXPECT_EQ(m.bounds().max(), Vector3(2, 4, 0));
  const uint64_t before = m.version();
  m.SetVertices(std::vector<Vector3>{{0, 0, 0}, {1, 1, 1}});
  EXPECT_GT(m.version(), before);
  EXPECT_TRUE(m.normals().empty());
  EXPECT_TRUE(m.triangles().empty());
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
  for (size_t i = 0; i < t.size(); i += 3) {
    Vector3 f = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
    EXPECT_GT(glm::dot(f, m->normals()[t[i]]), 0) << "triangle " << i / 3;
  }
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
      if (glm::length(f) < 1e-9f) continue; // the poles of revolved shapes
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
  EXPECT_EQ(m->color(), Color(1, 0.5f, 0, 1));
  EXPECT_EQ(m->mainTextureScale(), Vector2(4, 1));
  EXPECT_EQ(ErrorOf([] { ParseMaterialJson(R"({"colour": [1, 1, 1]})", "materials/x.mat.json"); }),
            "materials/x.mat.json: unknown key \"colour\"");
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
  Ref<Material> own = renderer->material();
  ASSERT_TRUE(own.isAlive());
  EXPECT_FALSE(own == shared);
  EXPECT_TRUE(renderer->material() == own);
  own->SetColor(Color::Black());
  EXPECT_EQ(shared->color(), Color(1, 0.5f, 0, 1));
  EXPECT_EQ(own->mainTextureScale(), Vector2(4, 1));
  // The copy goes with its object.
  Object::Destroy(obj);
  Step();
  EXPECT_FALSE(own.isAlive());
  EXPECT_TRUE(shared.isAlive());
}

TEST_F(MeshTest, SceneFilesSetMeshAndMaterial) {
  LoadScene("s", R"({"objects": [{"name": "Box", "components": [
      {"type": "MeshFilter", "Mesh": {"asset": "builtin:cube"}}, {"type": "MeshRenderer", "Material": null}]}]})");
  auto filter = FindGameObject("Box")->GetComponent<MeshFilter>();
  ASSERT_TRUE(filter->sharedMesh().isAlive());
  EXPECT_EQ(filter->sharedMesh()->vertexCount(), 24);
}
