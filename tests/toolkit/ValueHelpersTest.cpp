// The small value helpers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Registry.hpp"
#include "tests/toolkit/ToolkitUiFixture.hpp"
#include "toolkit/ValueHelpers.hpp"

using namespace eng;
using namespace Quorvel;
using toolkit_tests::ToolkitUiTest;

namespace {

// Carries a name beside its id so that two items with the same id can still be told apart.
struct Named : IHasID<int> {
  int id;
  std::string name;
  Named(int i, std::string n) : id(i), name(std::move(n)) {}
  int ID() const override { return id; }
};

TEST(ValueHelpers, FloatVectorAndRangeHelpers) {
  EXPECT_TRUE(FloatExtension::Same(1, 1));
  EXPECT_FALSE(FloatExtension::Same(1, std::nextafter(1.0f, 2.0f)));
  EXPECT_FALSE(FloatExtension::Same(NAN, NAN));
  // This is the smallest positive float and still counts as the same as 0, while one float step at
  // 1, about 1.2e-7, does not.
  EXPECT_TRUE(FloatExtension::Same(0, 1.401298e-45f));
  // Halves go to the even neighbour: 2.5 gives 2 but 3.5 gives 4, and -2.5 and -1.5 both give -2.
  const std::pair<Vector2, Vector2Int> rounding[] = {
      {{2.5f, -0.5f}, {2, 0}}, {{3.5f, 1.49f}, {4, 1}}, {{0.5f, 1.5f}, {0, 2}}, {{-2.5f, -1.5f}, {-2, -2}}};
  for (auto& [in, want] : rounding) EXPECT_EQ(Vector2Extension::ToVector2Int(in), want);
  // x1 * y2 - y1 * x2, here 1 * 1 - 0 * 0 = 1; swapping the arguments flips the sign.
  EXPECT_EQ(Vector2Extension::Cross({1, 0}, {0, 1}), 1);
  EXPECT_EQ(Vector2Extension::Cross({0, 1}, {1, 0}), -1);
  EXPECT_EQ(Vector2IntExtension::ToVector2({3, -4}), Vector2(3, -4));
  EXPECT_EQ(Vector3Extension::Multiple({1, 2, 3}, {4, 5, 6}), Vector3(4, 10, 18));
  EXPECT_EQ(Vector2Util::half(), Vector2(0.5f, 0.5f));
  RangeFloat fixed(3, 3);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(fixed.RandomValue(), 3);
  RangeFloat r(1, 2);
  for (int i = 0; i < 50; ++i) {
    float v = r.RandomValue();
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 2);
  }
  // The marker reads as the registry's non-editable flag.
  EXPECT_EQ(static_cast<FieldFlags>(NonEditableAttribute{}), FieldFlags::NonEditable);
}

TEST(ValueHelpers, RangeFloatIsClosedEvenForADrawOfExactlyOne) {
  // A draw of exactly 1 (the first draw after this seed) lands on Max, not one float step past it.
  Random::InitState(2168589);
  // Guards the premise: if this seed no longer gave exactly 1, the checks below would miss the
  // edge case, so the test stops here.
  ASSERT_EQ(Random::value(), 1.0f);
  // The second range runs downwards, from 0.3 to -1.1; a draw of 1 must still give its Max,
  // compared exactly.
  for (RangeFloat closed : {RangeFloat(-1.1f, 0.3f), RangeFloat(0.3f, -1.1f)}) {
    // Each draw advances the generator, so it is seeded again before every range.
    Random::InitState(2168589);
    EXPECT_EQ(closed.RandomValue(), closed.Max);
  }
}

// A tuning component with a float range and a field the scene tools must not edit.
class Spawner : public Component {
public:
  RangeFloat Delay;
  // Registered below with the marker in the place of the field flags.
  int Seen = 0;
};

TEST_F(ToolkitUiTest, RangeFloatAndNonEditableFieldsInFiles) {
  TypeRegistry::Get()
      .Add<Spawner>("Spawner")
      .Field("Delay", &Spawner::Delay)
      .Field("Seen", &Spawner::Seen, NonEditableAttribute{});
  EXPECT_EQ(TypeRegistry::Get().Find("Spawner")->FindField("Seen")->flags, FieldFlags::NonEditable);
  // A range can be written as an object with Min and Max or as a two-element array; S uses the
  // first form and T the second.
  LoadScene("range",
            R"({"objects": [{"name": "S", "components": [{"type": "Spawner", "Delay": {"Min": 1.5, "Max": 2}}]},
                                      {"name": "T", "components": [{"type": "Spawner", "Delay": [3, 3]}]}]})");
  auto s = FindGameObject("S")->GetComponent<Spawner>();
  EXPECT_FLOAT_EQ(s->Delay.Min, 1.5f);
  EXPECT_FLOAT_EQ(s->Delay.Max, 2);
  EXPECT_EQ(FindGameObject("T")->GetComponent<Spawner>()->Delay.RandomValue(), 3);
  // Adding the scene only stores its text; the unknown key Low is refused when the scene is
  // loaded.
  AddScene("bad", R"({"objects": [{"name": "S", "components": [{"type": "Spawner", "Delay": {"Low": 1}}]}]})");
  EXPECT_THROW(SceneManager::LoadScene("bad"), DataError);
}

TEST(ValueHelpers, IdentifierListsAndTheirCaches) {
  Named a(1, "a"), b(2, "b"), dup(1, "dup");
  std::vector<Named*> list{&a, &b};
  auto dict = HasIDExtension::ToDictionary<int>(list);
  EXPECT_EQ(dict.at(2)->name, "b");
  EXPECT_TRUE(HasIDExtension::ToDictionary<int>(std::vector<Named*>{}).empty());
  std::vector<Named*> withDup{&a, &dup};
  // A repeated id throws; neither a nor dup silently wins.
  EXPECT_THROW(HasIDExtension::ToDictionary<int>(withDup), DuplicateKeyError);

  // An empty optional means not computed yet. The first call fills it, and later calls return its
  // content without looking at the list.
  std::optional<std::vector<int>> ids;
  EXPECT_EQ(HasIDExtension::ToIDList<int>(list, ids), (std::vector<int>{1, 2}));
  Named c(3, "c");
  list.push_back(&c);
  EXPECT_EQ(HasIDExtension::ToIDList<int>(list, ids), (std::vector<int>{1, 2})); // cached
  std::optional<std::map<int, Named*>> cached;
  // A separate cache, first filled while the list holds three items, so it still reports 3 after
  // the pop below.
  EXPECT_EQ(HasIDExtension::ToDictionary<int>(list, cached).size(), 3u);
  list.pop_back();
  EXPECT_EQ(HasIDExtension::ToDictionary<int>(list, cached).size(), 3u);
  std::optional<std::vector<const IHasID<int>*>> seen;
  // Filled after the pop from a and b, so index 1 is b, read through the interface.
  EXPECT_EQ(HasIDExtension::ToIHasIDList<int>(list, seen).at(1)->ID(), 2);
}

} // namespace
