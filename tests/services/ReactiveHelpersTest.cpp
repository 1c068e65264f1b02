/*
 * Tests small helpers for reactive code: a loading counter, two object pools that copy a template,
 * a list of disposables and a component that reports size changes. The fixture loads one template
 * object, from which the pool tests rent copies. Most tests collect callbacks in a list or a
 * counter and compare it afterwards, so they fix the order and number of notifications as well as
 * the final state.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Registry.hpp"
#include "engine/ui/RectTransform.hpp"
#include "services/ChangeRectTransformDimensionsComponent.hpp"
#include "services/DisposableList.hpp"
#include "services/LoadingCounter.hpp"
#include "services/TemplateObjectPool.hpp"
#include "tests/common/EngineFixture.hpp"

using eng::Ref;
using namespace Quorvel;

namespace {

// Value is 0 by default and 7 on the template, so a rented copy that holds 7 must have taken over
// the template's fields.
struct PoolItem : eng::Component {
  int Value = 0;
};

class ReactiveHelpersTest : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The type and its field must be registered before the load, because the scene text refers to
    // both by name.
    eng::TypeRegistry::Get().Add<PoolItem>("PoolItem").Field("Value", &PoolItem::Value);
    LoadScene("s", R"({"objects": [{"name": "Item", "components": [{"type": "PoolItem", "Value": 7}]}]})");
    item = FindGameObject("Item")->GetComponent<PoolItem>();
  }
  Ref<PoolItem> item;
};

TEST_F(ReactiveHelpersTest, LoadingCounterFiresEdgesAroundTheCountChanges) {
  LoadingCounter counter;
  std::vector<std::string> events;
  // Subscribing reports the current count straight away, which is the "0" at the front of the
  // expected list.
  auto a = counter.OnChangeLoadingCountAsObservable().Subscribe([&](int n) { events.push_back(std::to_string(n)); });
  // The edge handlers ask IsLoading() while the event is being delivered, which shows on which
  // side of the count change each event fires.
  auto b = counter.OnStartLoadingAsObservable().Subscribe(
      [&](eng::Unit) { events.push_back(std::string("start loading=") + (counter.IsLoading() ? "yes" : "no")); });
  auto c = counter.OnEndLoadingAsObservable().Subscribe(
      [&](eng::Unit) { events.push_back(std::string("end loading=") + (counter.IsLoading() ? "yes" : "no")); });
  counter.EndLoading(); // surplus end on a fresh counter: nothing
  counter.StartLoading();
  counter.StartLoading();
  counter.EndLoading();
  EXPECT_TRUE(counter.IsLoading());
  counter.EndLoading();
  // One end too many: the count must stay at 0, with no -1 and no second end event.
  counter.EndLoading();
  // The start event comes before the count turns 1, so it still sees "no". The end event comes
  // after the count is back at 0, so it sees "no" too. The second start and the first matching end
  // move the count between 1 and 2 and fire no edge.
  EXPECT_EQ(events, (std::vector<std::string>{"0", "start loading=no", "1", "2", "1", "0", "end loading=no"}));
}

// Records the order in which instances come back.
struct RecordingPool : TemplateObjectPoolWithList<PoolItem> {
  using TemplateObjectPoolWithList::TemplateObjectPoolWithList;
  std::vector<Ref<PoolItem>> returned;
  // Notes the instance, then hands over to the base class so that the pool's own handling of a
  // return still takes place.
  void OnBeforeReturn(const Ref<PoolItem>& i) override {
    returned.push_back(i);
    TemplateObjectPoolWithList::OnBeforeReturn(i);
  }
};

TEST_F(ReactiveHelpersTest, AllReturnGivesBackEveryRentedInstanceInRentOrder) {
  RecordingPool pool(item);
  // A braced list is evaluated from left to right, so `rented` holds the instances in the order
  // they were rented.
  std::vector<Ref<PoolItem>> rented = {pool.Rent(), pool.Rent(), pool.Rent()};
  for (auto& r : rented) {
    EXPECT_FALSE(r == item) << "copies of the template";
    EXPECT_EQ(r->Value, 7);
  }
  pool.AllReturn();
  ASSERT_EQ(pool.returned.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(pool.returned[i] == rented[i]) << i;
  // Arives lists the instances that are rented out. Returning them all must empty it, which is
  // also why the second AllReturn finds nothing to do.
  EXPECT_TRUE(pool.Arives.empty());
  for (auto& r : rented) EXPECT_FALSE(r->gameObject().activeSelf());
  pool.AllReturn();
  EXPECT_EQ(pool.returned.size(), 3u) << "nothing left to return";
}

TEST_F(ReactiveHelpersTest, OnlyThePlainPoolSwitchesReusedInstancesOn) {
  TemplateObjectPool<PoolItem> plain(item);
  TemplateObjectPoolWithList<PoolItem> listed(item);
  auto p = plain.Rent();
  auto l = listed.Rent();
  plain.Return(p);
  listed.Return(l);
  // Each pool had one idle instance and must hand out that one again instead of making a new copy.
  EXPECT_TRUE(plain.Rent() == p);
  EXPECT_TRUE(p->gameObject().activeSelf());
  EXPECT_TRUE(listed.Rent() == l);
  // Returning switched the instance off and the listed pool leaves it so. Whoever rents from that
  // pool has to switch reused instances on, though Arives counts them as rented either way.
  EXPECT_FALSE(l->gameObject().activeSelf());
  EXPECT_EQ(listed.Arives.size(), 1u);
}

TEST_F(ReactiveHelpersTest, ClearingTheListedPoolForgetsRentedInstancesOnlyWhenItKeepsOne) {
  TemplateObjectPoolWithList<PoolItem> pool(item);
  auto a = pool.Rent();
  // The only instance is still rented, so the pool has nothing idle to clear and keeps its record
  // of `a`.
  pool.Clear();
  EXPECT_EQ(pool.Arives.size(), 1u) << "nothing kept: no OnClear, Arives unchanged";
  auto b = pool.Rent();
  pool.Return(b);
  // Now `b` lies idle in the pool, so clearing does its work and empties Arives, which drops `a`
  // as well although it was never returned.
  pool.Clear();
  EXPECT_TRUE(pool.Arives.empty());
  EXPECT_TRUE(a.isAlive() && b.isAlive()) << "the listed pool destroys nothing";
  // AllReturn goes by Arives, so it no longer reaches `a`, which stays switched on.
  pool.AllReturn();
  EXPECT_TRUE(a->gameObject().activeSelf()) << "a forgotten instance is not returned";
}

// The smallest owner of a disposable list. It returns the list by reference, so the helpers add to
// it and empty it in place.
struct Owner : IDisposableList {
  std::vector<eng::DisposablePtr> list;
  std::vector<eng::DisposablePtr>& ListDisposable() override { return list; }
};

TEST_F(ReactiveHelpersTest, DisposeAllEndsEachRegisteredElementOnceInOrder) {
  Owner owner;
  std::vector<int> disposed;
  auto first = eng::MakeDisposable([&] { disposed.push_back(1); });
  // AddTo gives back its argument, so it can end a chain of calls whose result is still wanted.
  EXPECT_EQ(IDisposableExtension::AddTo(first, owner), first);
  IDisposableListExtension::AddDisposableList(owner, eng::MakeDisposable([&] { disposed.push_back(2); }));
  IDisposableListExtension::DisposeAll(owner);
  EXPECT_EQ(disposed, (std::vector<int>{1, 2}));
  EXPECT_TRUE(owner.list.empty());
  // The list was emptied by the first call, so the second must not dispose anything again.
  IDisposableListExtension::DisposeAll(owner);
  EXPECT_EQ(disposed.size(), 2u);
}

TEST_F(ReactiveHelpersTest, DisposeAllEndsEveryElementWhenSomeThrowThenReportsTheFirstError) {
  Owner owner;
  std::vector<int> disposed;
  for (int i = 1; i <= 4; ++i)
    IDisposableListExtension::AddDisposableList(owner, eng::MakeDisposable([&disposed, i] {
                                                  // Records itself before throwing, so the list shows
                                                  // that an element was reached even when it fails.
                                                  disposed.push_back(i);
                                                  if (i == 2 || i == 3)
                                                    throw std::runtime_error("fails " + std::to_string(i));
                                                }));
  try {
    IDisposableListExtension::DisposeAll(owner);
    ADD_FAILURE() << "the error was swallowed";
  } catch (const std::runtime_error& e) {
    // Elements 2 and 3 both throw. The error of 2 is kept until the rest have been disposed and is
    // then rethrown, while that of 3 is dropped.
    EXPECT_STREQ(e.what(), "fails 2");
  }
  EXPECT_EQ(disposed, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(owner.list.empty());
}

TEST_F(ReactiveHelpersTest, DimensionComponentReportsRectangleSizeChanges) {
  eng::TypeRegistry::Get().Add<ChangeRectTransformDimensionsComponent>("ChangeRectTransformDimensionsComponent");
  auto go = eng::GameObject::Create("Panel");
  // This makes the RectTransform the object's transform. Without it the reference cast below would
  // throw std::bad_cast.
  go->AddComponent<eng::RectTransform>();
  auto watcher = go->AddComponent<ChangeRectTransformDimensionsComponent>();
  int changes = 0;
  auto sub = watcher->OnChangeRectTransformDimensionsAsObservable().Subscribe([&](eng::Unit) { ++changes; });
  auto& rt = dynamic_cast<eng::RectTransform&>(go->transform());
  rt.SetSizeDelta({200, 50});
  // The change is reported during the setter; no frame has to run first.
  EXPECT_EQ(changes, 1);
  rt.SetAnchoredPosition({5, 5});
  EXPECT_EQ(changes, 1) << "a move is no size change";
}

} // namespace
