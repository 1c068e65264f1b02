/*
 * Checks how values and events reach subscribers and how subscriptions end. A ReactiveProperty
 * calls a new subscriber at once with its current value and later only on changes, while a Subject
 * passes on what OnNext is given. Subscribe returns a handle whose Dispose ends the subscription;
 * AddTo ties that to the life of a scene object instead.
 */
#include "engine/core/Reactive.hpp"

#include <gtest/gtest.h>

#include "tests/common/EngineFixture.hpp"

using namespace eng;

namespace {

TEST(ReactiveProperty, NotifiesOnChangeOnlyInSubscriptionOrderWithCurrentValueFirst) {
  ReactiveProperty<bool> p(false);
  std::vector<std::string> heard;
  auto a = p.Subscribe([&](const bool& v) { heard.push_back(std::string("a") + (v ? "1" : "0")); });
  auto b = p.Subscribe([&](const bool& v) { heard.push_back(std::string("b") + (v ? "1" : "0")); });
  p.SetValue(false); // unchanged: nobody hears it
  p.SetValue(true);
  p.SetValue(true);
  EXPECT_EQ(heard, (std::vector<std::string>{"a0", "b0", "a1", "b1"}));
  a->Dispose();
  p.SetValue(false);
  EXPECT_EQ(heard.back(), "b0");
  // Four calls before the Dispose, then b alone hears the change back to false.
  EXPECT_EQ(heard.size(), 5u);
}

TEST(ReactiveProperty, ListenersThatUnsubscribeOrSubscribeDuringANotification) {
  ReactiveProperty<int> p(0);
  std::vector<std::string> heard;
  DisposablePtr self, late;
  self = p.Subscribe([&](const int& v) {
    heard.push_back("self" + std::to_string(v));
    // The first call, with 0, comes from inside Subscribe, before self has been assigned. The test
    // for 1 keeps Dispose off the still empty pointer.
    if (v == 1) self->Dispose();
  });
  DisposablePtr victim;
  auto killer = p.Subscribe([&](const int& v) {
    heard.push_back("killer" + std::to_string(v));
    if (v == 1) {
      // The killer subscribed earlier and so is called first; the victim is cut off before its
      // turn in the same notification.
      victim->Dispose();
      late = p.Subscribe([&](const int& x) { heard.push_back("late" + std::to_string(x)); });
    }
  });
  victim = p.Subscribe([&](const int& v) { heard.push_back("victim" + std::to_string(v)); });
  // Drops the calls with 0 that each listener got on subscribing.
  heard.clear();
  p.SetValue(1);
  // The new subscriber hears the current value when it subscribes, not the notification again.
  EXPECT_EQ(heard, (std::vector<std::string>{"self1", "killer1", "late1"}));
  heard.clear();
  p.SetValue(2);
  EXPECT_EQ(heard, (std::vector<std::string>{"killer2", "late2"}));
}

TEST(ReactiveProperty, FilterAndSubjects) {
  ReactiveProperty<bool> flag(false);
  int trues = 0;
  auto d = flag.AsObservable().Where([](const bool& v) { return v; }).Subscribe([&](const bool&) { ++trues; });
  flag.SetValue(true);
  flag.SetValue(false);
  flag.SetValue(true);
  // The initial false and the later one are filtered out, leaving the two changes to true.
  EXPECT_EQ(trues, 2);

  Subject<Unit> s;
  int n = 0;
  auto sub = s.Subscribe([&](const Unit&) { ++n; });
  s.OnNext({});
  sub->Dispose();
  s.OnNext({});
  EXPECT_EQ(n, 1);
}

TEST(ReactiveProperty, SubscriptionOutlivesItsProperty) {
  DisposablePtr d;
  {
    ReactiveProperty<int> p(3);
    d = p.Subscribe([](const int&) {});
  }
  d->Dispose(); // must not touch the dead property
}

class ReactiveOnObjects : public testing_support::EngineFixture {};

TEST_F(ReactiveOnObjects, ASubscriptionMadeByAComponentEndsWithItsObject) {
  LoadScene("s", R"({"objects": [{"name": "Owner"}]})");
  ReactiveProperty<int> p(0);
  int heard = 0;
  Ref<GameObject> owner = SceneManager::activeScene().rootGameObjects().at(0);
  AddTo(p.Subscribe([&](const int&) { ++heard; }), owner->transform());
  p.SetValue(1);
  Object::Destroy(owner);
  p.SetValue(2);
  // One call on subscribing, then one each for 1 and 2.
  EXPECT_EQ(heard, 3) << "still subscribed until the end of the frame";
  Step();
  p.SetValue(3);
  EXPECT_EQ(heard, 3);
  // The subscription is really removed from the property, not just silent.
  EXPECT_EQ(p.subscriberCount(), 0u);
}

} // namespace
