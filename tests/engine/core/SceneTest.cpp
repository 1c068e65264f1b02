/*
 * Loads, unloads and walks scenes through SceneManager and checks what remains afterwards.
 * Asynchronous calls return an operation at once and do their work in a later Step, so the tests
 * look at the state both before and after stepping. The fixture loads Base and only makes Stage
 * available by name, and Recorder components write their lifecycle calls into a shared list that
 * shows which objects were taken down. Further down, a table of faulty files is loaded directly,
 * where errors arrive as a thrown DataError instead of inside the operation. The last test feeds
 * numbers too large for a double to each loader.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Assets.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/SceneData.hpp"
#include "engine/core/Task.hpp"
#include "tests/common/EngineFixture.hpp"
#include "tests/engine/core/TestComponents.hpp"

using namespace eng;
using core_tests::Recorder;

namespace {

class Scenes : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    core_tests::RegisterTestTypes();
    EngineFixture::SetUp();
    core_tests::Calls().clear();
    // Base is loaded here and becomes the active scene, so each test starts with a sceneCount of
    // 1. Stage is only added to the known scenes, and a test has to load it.
    LoadScene("Base", R"({"objects": [{"name": "Keeper", "components": [{"type": "Recorder", "Label": "keep"}]}]})");
    AddScene("Stage", R"({"objects": [{"name": "Thing", "components": [{"type": "Recorder", "Label": "thing"}]}]})");
  }
};

TEST_F(Scenes, AdditiveLoadCompletesInALaterFrameAndCopiesHaveDistinctHandles) {
  AsyncOperationPtr first = SceneManager::LoadSceneAsync("Stage");
  ASSERT_TRUE(first);
  // Nothing is loaded in the frame that asked for it: the count stays 1 until Step runs.
  EXPECT_FALSE(first->isDone());
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  Step();
  EXPECT_TRUE(first->isDone());
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  Scene one = SceneManager::GetSceneByName("Stage");

  AsyncOperationPtr second = SceneManager::LoadSceneAsync("Stage");
  Step();
  ASSERT_TRUE(second->isDone());
  ASSERT_EQ(SceneManager::sceneCount(), 3);
  // Scenes are indexed in the order they were loaded, so 2 is the second copy of Stage. It has to
  // be fetched by index because a lookup by name finds the first copy.
  Scene two = SceneManager::GetSceneAt(2);
  EXPECT_NE(one.handle, two.handle);
  EXPECT_EQ(two.name(), "Stage");
  EXPECT_EQ(SceneManager::GetSceneByName("Stage"), one) << "lookup by name takes the first match";
  EXPECT_EQ(SceneManager::activeScene().name(), "Base") << "additive loads leave the active scene";

  // Leaves only the calls of the unload in the list, so that "thing:destroyed" can be counted
  // exactly.
  core_tests::Calls().clear();
  AsyncOperationPtr unload = SceneManager::UnloadSceneAsync(one);
  // An unload waits for the next frame too. The handle stays valid until then, and afterwards the
  // same Scene value reports itself invalid, so a stored Scene should be checked before use.
  EXPECT_TRUE(one.isValid());
  Step();
  EXPECT_TRUE(unload->isDone());
  EXPECT_FALSE(one.isValid());
  EXPECT_TRUE(two.isValid());
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  // The unloaded copy's objects got their destruction calls; the other copy lives on.
  EXPECT_EQ(std::count(core_tests::Calls().begin(), core_tests::Calls().end(), "thing:destroyed"), 1);
  // The two left are Keeper's and the one in the second copy of Stage.
  EXPECT_EQ(FindObjectsOfType<Recorder>().size(), 2u);
}

TEST_F(Scenes, NameOutsideTheBuildListYieldsNoOperation) {
  // An unknown name gives a null operation and no exception, so callers have to check the pointer.
  // Awaiting a null one fails with a NullReferenceError.
  EXPECT_EQ(SceneManager::LoadSceneAsync("stage99"), nullptr);
  EXPECT_FALSE(SceneManager::GetSceneByName("stage99").isValid());
}

TEST_F(Scenes, KeptObjectsSurviveTheUnloadOfTheirScene) {
  AsyncOperationPtr op = SceneManager::LoadSceneAsync("Stage");
  Step();
  Scene stage = SceneManager::GetSceneByName("Stage");
  Ref<GameObject> thing = stage.rootGameObjects().at(0);
  // This has to come before the unload: leaving the scene is what spares the object when the
  // scene's own objects are destroyed.
  GameObject::DontDestroyOnLoad(*thing);
  EXPECT_FALSE(thing->scene().isValid()) << "kept objects leave their scene";
  SceneManager::UnloadSceneAsync(stage);
  // The unload is carried out in the first frame, and the second gives any later destruction the
  // chance to show.
  Step(2);
  EXPECT_TRUE(thing.isAlive());
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  ASSERT_EQ(FindObjectsOfType<Recorder>().size(), 2u);
  EXPECT_EQ(FindObjectsOfType<Recorder>().back()->Label, "thing") << "kept objects come after the loaded scenes";
}

// The object walk visits what the component walk does, in its order, and can leave out a
// subtree or stop.
TEST_F(Scenes, TheObjectWalkFollowsTheComponentWalkAndSkipsOrStopsOnRequest) {
  SceneManager::LoadSceneAsync("Stage");
  Step();
  // Base: Keeper, A (B (C), D switched off (E)), F; Stage: Thing; kept: Kept.
  auto make = [](const char* name, GameObject* parent) {
    Ref<GameObject> g = GameObject::Create(name);
    // Each object is created as a root of the active scene, Base, and parented afterwards. That is
    // why A and F are visited before Stage's Thing although they were made after Stage was loaded.
    if (parent) g->transform().SetParent(&parent->transform(), false);
    return g;
  };
  Ref<GameObject> a = make("A", nullptr), b = make("B", a.Get());
  make("C", b.Get());
  Ref<GameObject> d = make("D", a.Get());
  make("E", d.Get());
  // E's own flag is not touched, yet it is left out of both walks along with D, because switching
  // an object off hides its whole subtree.
  d->SetActive(false);
  make("F", nullptr);
  GameObject::DontDestroyOnLoad(*make("Kept", nullptr));
  std::vector<std::string> byComponents;
  // Counting only Transforms turns the component walk into one name per object, which makes it
  // comparable with the object walk. Returning true keeps the walk going.
  VisitActiveComponents([&](Component& c) {
    if (dynamic_cast<Transform*>(&c)) byComponents.push_back(c.gameObject().name());
    return true;
  });
  auto walk = [](const std::function<ObjectWalk(GameObject&)>& decide) {
    std::vector<std::string> names;
    VisitActiveObjects([&](GameObject& g) {
      // The name is noted before decide is asked, so the object that answers Skip or Stop is
      // itself still in the list.
      names.push_back(g.name());
      return decide(g);
    });
    return names;
  };
  EXPECT_EQ(walk([](GameObject&) { return ObjectWalk::Descend; }), byComponents);
  EXPECT_EQ(byComponents, (std::vector<std::string>{"Keeper", "A", "B", "C", "F", "Thing", "Kept"}));
  // Skip at A leaves out B and C but goes on with A's sibling F and the other scenes.
  EXPECT_EQ(walk([](GameObject& g) { return g.name() == "A" ? ObjectWalk::Skip : ObjectWalk::Descend; }),
            (std::vector<std::string>{"Keeper", "A", "F", "Thing", "Kept"}));
  // Stop at B ends the whole walk, not just this branch: C, F, Thing and Kept are all missing.
  EXPECT_EQ(walk([](GameObject& g) { return g.name() == "B" ? ObjectWalk::Stop : ObjectWalk::Descend; }),
            (std::vector<std::string>{"Keeper", "A", "B"}));
}

TEST_F(Scenes, ObjectsMadeAtRunTimeGoToTheActiveScene) {
  SceneManager::LoadSceneAsync("Stage");
  Step();
  Ref<GameObject> g = GameObject::Create("New");
  EXPECT_EQ(g->scene().name(), "Base");
  // Loading Stage did not make it active, which is why "New" went to Base. Only this call sends
  // new objects to Stage.
  ASSERT_TRUE(SceneManager::SetActiveScene(SceneManager::GetSceneByName("Stage")));
  EXPECT_EQ(GameObject::Create("Other")->scene().name(), "Stage");
}

// In an asynchronous load the error is kept in the operation, which counts as done and failed at
// once, and Step itself does not throw. Callers therefore have to ask failed(), since isDone() is
// true for a broken scene as well.
TEST_F(Scenes, ABrokenSceneFailsItsOperationAndTheGameGoesOn) {
  AddScene("Broken", R"({"objects": [{"name": "X", "components": [{"type": "NoSuchThing"}]}]})");
  AsyncOperationPtr op = SceneManager::LoadSceneAsync("Broken");
  Step();
  ASSERT_TRUE(op->isDone());
  EXPECT_TRUE(op->failed());
  EXPECT_NE(op->error().find("Broken.json: object 'X': unknown component type 'NoSuchThing'"), std::string::npos)
      << op->error();
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  // One more frame shows that the failed load left nothing behind that would break the next Step.
  Step();
}

// One faulty scene file and a piece of the message it has to cause.
struct BadFile {
  // Becomes part of the test's name, so it has to be unique among the cases and use only letters,
  // digits and underscores, as GoogleTest requires.
  const char* name;
  const char* json;
  // Needs to be only a part of the error text, so a case can leave out the variable rest, such as
  // a full path.
  const char* message;
};

class SceneFileErrors : public testing_support::EngineFixture, public ::testing::WithParamInterface<BadFile> {
protected:
  // No scene is loaded here, unlike in Scenes, so the test can expect a count of 0 after the
  // failed load.
  void SetUp() override {
    core_tests::RegisterTestTypes();
    EngineFixture::SetUp();
  }
};

TEST_P(SceneFileErrors, NameFileObjectAndField) {
  const BadFile& c = GetParam();
  // Each file is added under the same name, which is why the expected messages start with
  // "stage3.json" whatever the case is called.
  AddScene("stage3", c.json);
  try {
    SceneManager::LoadScene("stage3");
    FAIL() << "expected a DataError";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
  }
  EXPECT_EQ(SceneManager::sceneCount(), 0) << "nothing of a broken file stays loaded";
}

// Each row breaks one rule of the scene format, and its message leads from file to object path,
// component and field. A new case needs only a row here, and the lambda at the end turns its name
// into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneFileErrors,
    ::testing::Values(
        BadFile{"WrongType", R"({"objects": [{"name": "Vase", "components": [{"type": "Recorder", "Number": "x"}]}]})",
                "stage3.json: object 'Vase' component Recorder field Number: expected integer, got \"x\""},
        BadFile{"UnknownField", R"({"objects": [{"name": "Vase", "components": [{"type": "Recorder", "Numbr": 1}]}]})",
                "stage3.json: object 'Vase' component Recorder: unknown field 'Numbr'"},
        BadFile{"Dangling",
                R"({"objects": [{"name": "Vase", "components": [{"type": "Recorder", "Target": {"ref": "Nope"}}]}]})",
                "stage3.json: object 'Vase' component Recorder field Target: dangling reference 'Nope'"},
        BadFile{
            "NestedObject",
            R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Recorder", "Speed": true}]}]}]})",
            "stage3.json: object 'A' / object 'B' component Recorder field Speed: expected number"},
        BadFile{"UnknownTag", R"({"objects": [{"name": "Vase", "tag": "Vas"}]})",
                "stage3.json: object 'Vase' tag: unknown tag 'Vas'"},
        BadFile{
            "MissingTemplate",
            R"({"objects": [{"name": "Vase", "components": [{"type": "Recorder", "Target": {"template": "Gone"}}]}]})",
            "templates/Gone.json: file not found"},
        BadFile{"NotAList", R"({"objects": {}})", "stage3.json: expected {\"objects\": [...]}"},
        // The reference and colour readers, which fuzzing of scene files did not reach.
        BadFile{
            "RefToObjectWithoutTheComponent",
            R"({"objects": [{"name": "Other"}, {"name": "Vase", "components": [{"type": "Recorder", "Peer": {"ref": "Other"}}]}]})",
            "stage3.json: object 'Vase' component Recorder field Peer: object 'Other' has no "},
        BadFile{"RefNotAString",
                R"({"objects": [{"name": "Vase", "components": [{"type": "Recorder", "Target": {"ref": 3}}]}]})",
                "stage3.json: object 'Vase' component Recorder field Target: expected object path, got 3"},
        BadFile{"NotAReference", R"({"objects": [{"name": "Vase", "components": [{"type": "Recorder", "Peer": 5}]}]})",
                "field Peer: expected {\"ref\": ...}, {\"template\": ...}, {\"asset\": ...} or null, got 5"},
        BadFile{
            "AssetOfNoKnownKind",
            R"({"objects": [{"name": "Vase", "components": [{"type": "Recorder", "Target": {"asset": "x.unknown"}}]}]})",
            "x.unknown: no loader for this kind of asset"},
        BadFile{"ColourWithASign",
                R"({"objects": [{"name": "Vase", "components": [{"type": "Recorder", "Tint": "#-1-1-1"}]}]})",
                "field Tint: expected colour [r, g, b(, a)] or \"#rrggbb\", got \"#-1-1-1\""},
        BadFile{"ColourOfTwo",
                R"({"objects": [{"name": "Vase", "components": [{"type": "Recorder", "Tint": [1, 0]}]}]})",
                "field Tint: expected colour"}),
    [](const auto& info) { return std::string(info.param.name); });

// Found by fuzzing: numbers too large for a double ("8888E888888888888888") made the JSON reader
// throw an error of its own, which escaped the loaders. Every file kind fails as a DataError
// naming the file.
TEST(FilesWithNumbersOutOfRange, FailAsDataErrorsNamingTheFile) {
  testing_support::TempDir assets;
  const std::string fuzzInput = "8888E888888888888888"; // the corpus file, whole
  // The largest finite double is about 1.8e308, so 1e999 here and -1e400 in the settings cannot be
  // stored although both are well-formed JSON numbers.
  const std::string inField = R"({"objects": [{"name": "A", "position": [1e999, 0, 0]}]})";
  auto write = [&](const std::string& rel, const std::string& text) {
    // An ofstream does not create missing directories, so they are made first. The temporary
    // stream closes at the end of its statement, so the text is complete on disk before a loader
    // opens it.
    std::filesystem::create_directories((assets.path() / rel).parent_path());
    std::ofstream(assets.path() / rel) << text;
  };
  write("scenes/big.json", inField);
  write("templates/Big.json", fuzzInput);
  write("settings.json", R"({"scenes": ["big"], "navigation": {"cellSize": -1e400}})");
  EngineConfig config;
  config.assetsDir = assets.path().string();
  config.consoleLog = false;
  // Made after the files are written and config is filled. The scene and template cases give names
  // without a directory root, and these are looked up under its assetsDir.
  Engine engine(config);
  const struct {
    const char* what;
    std::function<void()> load;
    // Text the message has to contain. The inline cases have no file, so the name they were added
    // under is expected there.
    std::string file;
  } cases[] = {
      {"inline scene", [&] { engine.AddInlineScene("fuzz", fuzzInput); }, "fuzz"},
      {"inline template", [&] { engine.AddInlineTemplate("Fuzz", fuzzInput); }, "Fuzz"},
      {"scene file", [&] { (void)SceneBuilder::ReadFile("scenes/big.json"); }, "scenes/big.json"},
      {"template file", [&] { (void)Assets::LoadTemplate("Big"); }, "Big.json"},
      {"settings file", [&] { (void)ProjectSettings::Load((assets.path() / "settings.json").string()); },
       "settings.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.load();
      ADD_FAILURE() << "no error";
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("not valid JSON"), std::string::npos) << e.what();
    } catch (const std::exception& e) {
      // Catches an exception of another kind, such as one from the JSON reader itself, and reports
      // it as a failure of this case, so the remaining loaders are still tried.
      ADD_FAILURE() << "not a DataError: " << e.what();
    }
  }
}

} // namespace
