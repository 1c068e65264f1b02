// Scene files are read into plain descriptions first, then objects are created from them.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/SceneQueries.hpp"

// The headers every component includes stay free of the JSON library.
#ifdef NLOHMANN_JSON_VERSION_MAJOR
#error "engine/core/Engine.hpp pulls in the JSON library"
#endif

#include "engine/core/SceneData.hpp"
#include "engine/core/SceneDescription.hpp"
#include "tests/common/EngineFixture.hpp"
#include "tests/engine/core/TestComponents.hpp"

using namespace eng;

namespace {

// Objects print with their keys in sorted order and numbers in the writer's own form, so "b" given
// first comes out last and 1e300 comes back as 1e+300. Lists keep their order.
TEST(Values, ParseKeepsKindsAndDumpsAsTheParserWrote) {
  Value v = Value::parse(R"({"b": [1, -2, 2.5, true, null, "x"], "a": {"k": 1e300}})");
  ASSERT_TRUE(v.isObject());
  EXPECT_EQ(v.dump(), R"({"a":{"k":1e+300},"b":[1,-2,2.5,true,null,"x"]})"); // keys sorted
  const Value& b = v["b"];
  // A non-negative literal counts as both integer and unsigned, a negative one as integer only.
  // Code that wants any whole number should ask isNumberInteger, not isNumberUnsigned.
  EXPECT_TRUE(b[0].isNumberInteger() && b[0].isNumberUnsigned());
  EXPECT_TRUE(b[1].isNumberInteger() && !b[1].isNumberUnsigned());
  EXPECT_TRUE(b[2].isNumberFloat());
  EXPECT_EQ(b[1].get<float>(), -2.0f);
  // Reading a float as int drops the fraction, 2.5 to 2, instead of throwing.
  EXPECT_EQ(b[2].get<int>(), 2);
  // A missing key or an index past the end reads as null and does not throw, unlike at(), which
  // fails in the next test. The list still has 6 elements after b[99] was read.
  EXPECT_TRUE(v["missing"].isNull());
  EXPECT_TRUE(b[99].isNull());
  EXPECT_EQ(b.size(), 6u);
  // Null has size 0 and a single number size 1, yet the loop below makes no pass over Value(7).
  // The size is therefore not a count of loop passes.
  EXPECT_EQ(Value().size(), 0u);
  EXPECT_EQ(Value(3).size(), 1u);
  int n = 0;
  for (auto& e : Value(7)) n += e.get<int>(); // only lists have elements
  EXPECT_EQ(n, 0);
}

// Each case runs one failing call and looks for the given text anywhere in the message, so details
// such as the position in a parse error do not matter.
TEST(Values, ErrorsCarryTheParsersText) {
  struct Case {
    std::function<void()> run;
    const char* text;
  } cases[] = {
      {[] { Value::parse("{\"a\": }"); }, "[json.exception.parse_error.101]"},
      {[] { Value(1).get<std::string>(); }, "[json.exception.type_error.302] type must be string, but is number"},
      {[] { Value("x").get<float>(); }, "[json.exception.type_error.302] type must be number, but is string"},
      {[] { Value(Value::ObjectType{}).at("k"); }, "[json.exception.out_of_range.403] key 'k' not found"},
  };
  for (auto& c : cases) {
    try {
      c.run();
      // Reached only when run() came back without an error. ADD_FAILURE notes that and lets the
      // remaining cases run.
      ADD_FAILURE() << "expected an error: " << c.text;
    } catch (const Value::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
    }
  }
}

class Descriptions : public testing_support::EngineFixture {
protected:
  // The types are registered before the base SetUp because an engine starts with what the program
  // registered before it.
  void SetUp() override {
    core_tests::RegisterTestTypes();
    EngineFixture::SetUp();
  }
};

TEST_F(Descriptions, DescribeChecksTheFileWithoutMakingObjects) {
  Value doc = Value::parse(R"({"objects": [
    {"name": "A", "id": "a", "tag": "Movable", "layer": 5, "position": [1, 2, 3],
     "components": [{"type": "Recorder", "Number": 4, "enabled": false, "Label": "x"}],
     "children": [{"name": "B", "active": false}]}]})");
  SceneDescription d = SceneBuilder::Describe(doc, "s.json");
  ASSERT_EQ(d.roots.size(), 1u);
  const ObjectDescription& a = d.roots[0];
  EXPECT_EQ(a.name, "A");
  EXPECT_EQ(a.id, "a");
  EXPECT_EQ(a.tag, "Movable");
  EXPECT_EQ(a.layer, 5);
  // position is dereferenced, so it has to be present. The file above gives one.
  EXPECT_EQ(*a.position, Vector3(1, 2, 3));
  ASSERT_EQ(a.components.size(), 1u);
  EXPECT_EQ(a.components[0].where, "object 'A' component Recorder");
  // The keys come out in byte order, capitals before small letters. "type" is not among them
  // because it picks the component, while "enabled" is listed although RegisterTestTypes declares
  // no such field.
  std::vector<std::string> keys;
  for (auto& [k, _] : a.components[0].fields) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"Label", "Number", "enabled"}));
  ASSERT_EQ(a.children.size(), 1u);
  // where is the path of object names that error messages begin with. Each level is joined to its
  // parent with " / ".
  EXPECT_EQ(a.children[0].where, "object 'A' / object 'B'");
  EXPECT_EQ(a.children[0].active, false);
  EXPECT_TRUE(FindObjectsOfType<core_tests::Recorder>().empty()) << "a description makes no objects";

  // The structure of every object is checked before any field.
  Value bad = Value::parse(R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "Number": "x"}]},
                                           {"name": "B", "id": 3}]})");
  // A has a bad Number and B, after it, a bad id. The error names B, which a check that finished
  // A's fields before looking at B could not give.
  try {
    SceneBuilder::Describe(bad, "s.json");
    FAIL() << "expected a DataError";
  } catch (const DataError& e) {
    EXPECT_STREQ(e.what(), "s.json: object 'B': expected string id, got 3");
  }
}

TEST_F(Descriptions, FieldsValuesAndReferencesAreCheckedBeforeAnyObjectExists) {
  core_tests::Calls().clear();
  // B is described after A refers into it: a reference may name any object of the file.
  const std::string tail = R"(]}, {"name": "B", "id": "b", "children": [{"name": "C"}]}]})";
  // The fields text starts with a comma because it follows the type entry. The brace added here
  // closes the component, then tail closes the component list and A and adds B with its child C.
  auto file = [&](const std::string& fields) {
    return Value::parse(R"({"objects": [{"name": "A", "components": [{"type": "Recorder")" + fields + "}" + tail);
  };
  const std::string at = "s.json: object 'A' component Recorder";
  // References resolve by path from a root or by id: "B/C" and "b" are found, but the bare child
  // name "C" is not. For Number, -2147483648 is the smallest 32-bit int and passes, while
  // 2147483648 is one past the largest and has to be refused instead of wrapping to a negative
  // value.
  struct Case {
    const char* fields;
    std::string error; // empty: the file is good
  } cases[] = {
      {R"(, "Target": {"ref": "B/C"}, "Peer": null, "Number": -2147483648)", ""},
      {R"(, "Target": {"ref": "b"})", ""},
      {R"(, "Nmber": 1)", at + ": unknown field 'Nmber'"},
      {R"(, "Number": "x")", at + " field Number: expected integer, got \"x\""},
      {R"(, "Number": 2147483648)",
       at + " field Number: expected an integer from -2147483648 to 2147483647, got 2147483648"},
      {R"(, "Speed": [1])", at + " field Speed: expected number, got [1]"},
      {R"(, "enabled": 1)", at + " field enabled: expected boolean, got 1"},
      {R"(, "Target": {"ref": "B/D"})", at + " field Target: dangling reference 'B/D' (no such object in this file)"},
      {R"(, "Target": {"ref": "C"})", at + " field Target: dangling reference 'C' (no such object in this file)"},
      {R"(, "Target": {"template": "NoSuchTemplate"})",
       at + " field Target: template 'NoSuchTemplate': templates/NoSuchTemplate.json: file not found ("},
      {R"(, "Target": {"asset": "models/none.unknownkind"})",
       at +
           " field Target: asset 'models/none.unknownkind': models/none.unknownkind: no loader for this kind of asset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    try {
      SceneBuilder::Describe(file(c.fields), "s.json");
      EXPECT_EQ(c.error, "") << "the file passed";
    } catch (const DataError& e) {
      // Only the first c.error.size() characters are compared, so an expected text may stop before
      // a part that varies, as "file not found (" does. With an empty c.error this comparison
      // holds for whatever was thrown, so the next line is what catches a good file that failed.
      EXPECT_EQ(std::string(e.what()).substr(0, c.error.size()), c.error);
      EXPECT_FALSE(c.error.empty()) << e.what();
    }
  }
  // This covers the two good files as well: Describe makes no object even when it succeeds.
  EXPECT_TRUE(FindObjectsOfType<core_tests::Recorder>().empty());
  EXPECT_TRUE(core_tests::Calls().empty());
}

TEST_F(Descriptions, ALoadThatFailsTheCheckLeavesTheSceneAsItWas) {
  core_tests::Calls().clear();
  LoadScene("Good", R"({"objects": [{"name": "Kept", "components": [{"type": "Recorder", "Label": "kept"}]}]})");
  Step();
  // Drops the calls made by the good scene, so that the empty list checked below speaks for the
  // bad load alone.
  core_tests::Calls().clear();
  // A is sound and comes first, and Z's Peer names no object. A loader that made objects while
  // reading would have made A before it met the fault.
  AddScene("Bad", R"({"objects": [{"name": "A", "components": [{"type": "Recorder"}]},
                                  {"name": "Z", "components": [{"type": "Recorder", "Peer": {"ref": "Y"}}]}]})");
  // Object ids are handed out in turn: a gap would show objects made (and taken down again).
  const uint64_t first = GameObject::Create("probe")->instanceId();
  // The distance between two ids is measured, not taken to be 1. If one object used 2 ids and
  // before were 10, the next probe would have to get 12, and one object made by the load would
  // push it to 14.
  const uint64_t perObject = GameObject::Create("probe")->instanceId() - first;
  const uint64_t before = GameObject::Create("probe")->instanceId();
  EXPECT_THROW(SceneManager::LoadScene("Bad", LoadSceneMode::Additive), DataError);
  EXPECT_EQ(GameObject::Create("probe")->instanceId() - before, perObject)
      << "nothing of the bad file was made, so nothing was taken down";
  EXPECT_TRUE(core_tests::Calls().empty());
  ASSERT_EQ(FindObjectsOfType<core_tests::Recorder>().size(), 1u);
  EXPECT_EQ(FindObjectsOfType<core_tests::Recorder>()[0]->Label, "kept");
}

} // namespace
