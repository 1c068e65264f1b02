/*
 * Checks how components and data objects reached through a static Instance() accessor are
 * registered, kept and replaced, and how the component lookup helpers search and cache. Most tests
 * load a small JSON scene, which runs OnCreate on its components in file order, and then read the
 * result through Instance(), the object searches and the captured log. Object::Destroy takes
 * effect only at the next Step(), so a test that checks what a destruction removed has to step
 * first.
 */
#include "toolkit/Singleton.hpp"

#include <gtest/gtest.h>

#include "engine/core/Registry.hpp"
#include "tests/common/EngineFixture.hpp"
#include "toolkit/ComponentExtension.hpp"

using namespace eng;
using Quorvel::ComponentExtension;

namespace {

// Stands for the game manager: it skips its own set-up when it is not the registered one.
class Manager : public Quorvel::SingletonComponent<Manager> {
public:
  // Stays false on a second manager, whose OnCreate returns before reaching the assignment.
  bool setUp = false;
  bool registeredAtCreation = false;

protected:
  void OnCreate() override {
    registeredAtCreation = Instance().Is(this); // read before the base step: may register us early
    SingletonComponent::OnCreate();
    // The base step returns normally on a duplicate too, so this test is what keeps a second
    // manager from setting itself up while it waits to be destroyed.
    if (!Instance().Is(this)) return;
    setUp = true;
  }
};

// Stands for the stage changer: a second one takes its whole object down.
class Changer : public Quorvel::SingletonComponent<Changer> {
protected:
  // Destroys the whole object, not just the component, so siblings such as a Probe go with it.
  void OnCreate() override {
    SingletonComponent::OnCreate();
    if (!Instance().Is(this)) Object::Destroy(gameObjectRef());
  }
};

// Reads the manager's accessor in its creation step, before the manager's own step runs.
class EarlyReader : public Component {
public:
  Ref<Manager> seen;

protected:
  void OnCreate() override { seen = Manager::Instance(); }
};

class Asset : public Quorvel::Singleton<Asset> {
public:
  // Counts calls, so that a repeated initialization shows up as 2 and not just as done.
  int initialized = 0;
  void Initialize() override { ++initialized; }
};

// Has no behaviour: tests hold a reference to it to see whether its object outlived a destroyed
// sibling.
class Probe : public Component {};
// Not derived from Component, so a search for it has to go by what the concrete components
// implement.
struct INamed {
  virtual ~INamed() = default;
  virtual std::string Name() const = 0;
};
class Named : public Component, public INamed {
public:
  std::string Name() const override { return "named"; }
};

class Singletons : public testing_support::EngineFixture {
protected:
  // The scene texts name component types by these strings, so they must be registered before a
  // test loads a scene.
  void SetUp() override {
    auto& r = TypeRegistry::Get();
    r.Add<Manager>("Manager");
    r.Add<Changer>("Changer");
    r.Add<EarlyReader>("EarlyReader");
    r.Add<Probe>("Probe");
    r.Add<Named>("Named");
    EngineFixture::SetUp();
  }
};

// Reader comes first in the file, so its read has to find a manager whose OnCreate has not run
// yet. That read registers it, which is why registeredAtCreation is true, and the base step must
// then accept itself as the registered one and not treat itself as a duplicate.
TEST_F(Singletons, AnEarlyReadRegistersTheInstanceAndItsCreationStepKeepsIt) {
  LoadScene("s", R"({"objects": [{"name": "Reader", "components": [{"type": "EarlyReader"}]},
                                 {"name": "GM", "components": [{"type": "Manager"}]}]})");
  Ref<Manager> gm = Manager::Instance();
  ASSERT_TRUE(gm.isAlive());
  EXPECT_TRUE(FindObjectOfType<EarlyReader>()->seen == gm);
  EXPECT_TRUE(gm->registeredAtCreation);
  EXPECT_TRUE(gm->setUp);
  EXPECT_FALSE(gm->gameObject().scene().isValid()) << "kept across scene loads";
  EXPECT_TRUE(log->errorLines().empty());
}

TEST_F(Singletons, TheFirstStaysAndTheSecondTakesItsObjectDown) {
  LoadScene("s", R"({"objects": [{"name": "C1", "components": [{"type": "Changer"}]},
                                 {"name": "C2", "components": [{"type": "Changer"}, {"type": "Probe"}]}]})");
  Ref<Changer> first = Changer::Instance();
  // Taken before the step, while C2 still exists; afterwards the dead reference proves that the
  // whole object went.
  Ref<Probe> second = FindObjectOfType<Probe>();
  Step();
  EXPECT_TRUE(first.isAlive());
  EXPECT_EQ(first->gameObject().name(), "C1");
  EXPECT_FALSE(second.isAlive());
  EXPECT_EQ(FindObjectsOfType<Changer>().size(), 1u);
}

TEST_F(Singletons, ASecondManagerDestroysOnlyItsComponent) {
  LoadScene("s", R"({"objects": [{"name": "M1", "components": [{"type": "Manager"}]},
                                 {"name": "M2", "components": [{"type": "Manager"}, {"type": "Probe"}]}]})");
  auto managers = FindObjectsOfType<Manager>();
  ASSERT_EQ(managers.size(), 2u);
  // Before the step both managers are still found, but only M1, created first, has set itself up.
  for (auto& m : managers) EXPECT_EQ(m->setUp, m->gameObject().name() == "M1");
  Ref<Probe> probe = FindObjectOfType<Probe>();
  Step();
  EXPECT_TRUE(probe.isAlive());
  EXPECT_TRUE(probe->GetComponent<Manager>().isNull());
}

TEST_F(Singletons, AfterDestructionTheAccessorSearchesAgainOrLogs) {
  LoadScene("s", R"({"objects": [{"name": "GM", "components": [{"type": "Manager"}]}]})");
  Ref<Manager> old = Manager::Instance();
  Object::Destroy(old->gameObjectRef());
  Step();
  // Two reads on purpose: each one has to search, fail and log, which gives the two error lines
  // counted below.
  EXPECT_FALSE(Manager::Instance().isAlive());
  EXPECT_FALSE(Manager::Instance().isAlive());
  auto errors = log->errorLines();
  ASSERT_EQ(errors.size(), 2u) << "the error line on every read";
  // rfind with position 0 is a prefix test: the line must start with the type name, and the size
  // check below requires some text after it.
  EXPECT_EQ(errors[0].rfind("Manager ", 0), 0u);
  EXPECT_GT(errors[0].size(), std::string("Manager ").size());

  AddScene("again", R"({"objects": [{"name": "GM2", "components": [{"type": "Manager"}]}]})");
  SceneManager::LoadScene("again", LoadSceneMode::Additive);
  // The earlier failed reads must not be remembered: this one searches again and finds GM2.
  Ref<Manager> fresh = Manager::Instance();
  ASSERT_TRUE(fresh.isAlive());
  EXPECT_EQ(fresh->gameObject().name(), "GM2");
}

TEST_F(Singletons, DataObjectIsCreatedOnceAndInitializedOnce) {
  Ref<Asset> a = Asset::Instance();
  Ref<Asset> b = Asset::Instance();
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a->initialized, 1);
}

TEST_F(Singletons, ComponentHelpers) {
  LoadScene("s", R"({"objects": [{"name": "P", "components": [{"type": "Probe"}, {"type": "Named"}]}]})");
  Ref<Probe> probe = FindObjectOfType<Probe>();

  // The cache keeps a destroyed component (plain reference test).
  Ref<Named> cache;
  // Fills the cache slot, which the caller owns, as well as returning the component.
  Ref<Named> got = ComponentExtension::GetComponentInstance<Named>(probe, cache);
  ASSERT_TRUE(got.isAlive());
  Object::Destroy(got);
  Step();
  // The slot still holds the destroyed component, so the helper returns that dead reference and
  // does not search again.
  Ref<Named> again = ComponentExtension::GetComponentInstance<Named>(probe, cache);
  EXPECT_FALSE(again.isAlive());
  EXPECT_TRUE(again == got);

  // An empty cache slot looks up and stores absence too.
  Ref<Named> empty;
  // Named has been removed from the object by now, so a real lookup finds nothing.
  EXPECT_TRUE(ComponentExtension::GetComponentInstance<Named>(probe, empty).isNull());

  // SetActive: an empty reference does nothing and says nothing.
  ComponentExtension::SetActive(Ref<Component>(), false);
  ComponentExtension::SetActive(probe, false);
  EXPECT_FALSE(probe->gameObject().activeSelf());
  EXPECT_TRUE(log->errorLines().empty());
}

// Off comes first in the file but is inactive, so the search has to pass over it and take On.
TEST_F(Singletons, FindObjectOfInterfaceTakesTheFirstActive) {
  LoadScene("s", R"({"objects": [{"name": "Off", "active": false, "components": [{"type": "Named"}]},
                                 {"name": "On", "components": [{"type": "Probe"}, {"type": "Named"}]}]})");
  Ref<INamed> n = ComponentExtension::FindObjectOfInterface<INamed>();
  ASSERT_TRUE(n.isAlive());
  // INamed knows nothing of game objects, so the reference is cast to Component to reach the name.
  EXPECT_EQ(n.As<Component>()->gameObject().name(), "On");
  // Probe sits on On, so this switches off the last active Named and the next search must come
  // back null.
  FindObjectOfType<Probe>()->gameObject().SetActive(false);
  EXPECT_TRUE(ComponentExtension::FindObjectOfInterface<INamed>().isNull());
}

} // namespace
