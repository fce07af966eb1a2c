/*
 * Exercises VariableSet, a collection capped at kMaxVariables whose members are matched by key
 * without regard to ASCII letter case or by numeric id. Tests cover declaring, lookup, keying at a
 * time, the current-variable marker, the set-wide edited flag with commit and revert, and
 * next/previous key navigation. Sets come either empty or from the ClipSet fixture. Each lookup is
 * checked for absent keys and ids too, which must give -1, nullptr, 0.0, false or no change rather
 * than failing.
 */
#include "model/variable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/model/variable_builders.h"

namespace corvex {
namespace {

using test::ClipSet;
using test::Decl;
using test::Values;
using VariableSetTest = test::VariableFixture;

TEST_F(VariableSetTest, HoldsAtMost128Variables) {
  VariableSet set;
  std::vector<std::string> keys;
  // One more key than the cap is built, so keys[kMaxVariables] is the declaration that must be
  // refused.
  for (int i = 0; i <= kMaxVariables; ++i) keys.push_back("V" + std::to_string(i));
  for (int i = 0; i < kMaxVariables; ++i) ASSERT_TRUE(set.Declare(Decl(keys[i].c_str(), 2000 + i, 0, 1, 0.5)));
  // Once the set is full, the extra key is refused and never becomes findable: Find gives -1,
  // ValueAt gives 0.0 and SetKey fails.
  EXPECT_FALSE(set.Declare(Decl(keys[kMaxVariables].c_str(), 2000 + kMaxVariables, 0, 1, 0.5)));
  EXPECT_EQ(set.Count(), kMaxVariables);
  EXPECT_EQ(set.Find(keys[kMaxVariables]), -1);
  EXPECT_EQ(set.ValueAt(keys[kMaxVariables], 0), 0.0);
  EXPECT_FALSE(set.SetKey(keys[kMaxVariables], 0, 1));
  // The refused declaration does not move the current variable, so it stays on the last accepted
  // one, 2000 + kMaxVariables - 1.
  EXPECT_EQ(set.CurrentVariable(), 2000 + kMaxVariables - 1);
  // A full set still takes a new look for a variable it has.
  EXPECT_TRUE(set.Declare({"v5", 2005, 0, 1, 0.5, 0x00FF00, 0xFF0000, kVarSwitch}));
  // "v5" matches the existing "V5", which sits at index 5 because declarations are stored in
  // order.
  EXPECT_EQ(set.At(5).Colour1(), 0x00FF00);
  EXPECT_EQ(set.At(5).Kind(), kVarSwitch);
  EXPECT_EQ(set.Count(), kMaxVariables);
}

TEST_F(VariableSetTest, RedeclaringChangesOnlyColoursAndKind) {
  VariableSet set = ClipSet();
  const int count = set.Count();
  // A key is set before redeclaring, so that KeyCount() == 1 afterwards shows that the keys
  // survive.
  ASSERT_TRUE(set.SetKey(45, 1000, 0.5));
  // The lower-case key and the new minimum, maximum and default are all ignored; only the colours
  // and the kind are taken.
  EXPECT_TRUE(set.Declare({"ids_src_l", 45, 5, 9, 7, 0x0000FF, 0x00FF00, kVarHidden}));
  EXPECT_EQ(set.Count(), count);
  const Variable& v = set.At(set.Find("IDS_SRC_L"));
  EXPECT_EQ(v.Key(), "IDS_SRC_L");
  EXPECT_EQ(v.DisplayName(), "Source Left Edge");
  EXPECT_EQ(v.Id(), 45);
  EXPECT_EQ(v.Minimum(), 0);
  EXPECT_EQ(v.Maximum(), 1);
  EXPECT_EQ(v.Default(), 0);
  EXPECT_EQ(v.Colour1(), 0x0000FF);
  EXPECT_EQ(v.Colour2(), 0x00FF00);
  EXPECT_EQ(v.Kind(), kVarHidden);
  EXPECT_EQ(v.KeyCount(), 1);
}

// Each step declares one variable and then checks the current id. Headings and hidden variables
// never become current by declaration. When the current variable is redeclared hidden, current
// falls back to 45.
TEST_F(VariableSetTest, CurrentVariableFollowsVisibleDeclarationsAndKeying) {
  VariableSet set;
  EXPECT_EQ(set.CurrentVariable(), 0);
  const struct {
    const char* what;
    VariableDecl decl;
    StringId current;
  } steps[] = {
      {"heading", Decl("H", 422, 0, 0, 0, kVarHeading), 0},
      {"ordinary", Decl("A", 45, 0, 1, 0), 45},
      {"hidden", Decl("C", 46, 0, 1, 0, kVarHidden), 45},
      {"switch", Decl("S", 388, 0, 1, 0, kVarSwitch), 388},
      {"heading again", Decl("H2", 423, 0, 0, 0, kVarHeading), 388},
      {"redeclared visible", Decl("a", 45, 0, 1, 0), 45},
      {"redeclared hidden", Decl("s", 388, 0, 1, 0, kVarHidden), 45},
  };
  for (const auto& s : steps) {
    ASSERT_TRUE(set.Declare(s.decl));
    EXPECT_EQ(set.CurrentVariable(), s.current) << s.what;
  }
  ASSERT_TRUE(set.SetKey(46, 0, 0.5));  // keying makes even a hidden variable current
  EXPECT_EQ(set.CurrentVariable(), 46);
  // The key name "h" matches the heading "H" (422), and keying makes the heading current too.
  ASSERT_TRUE(set.SetKey("h", 0, 0));
  EXPECT_EQ(set.CurrentVariable(), 422);
  // A failed SetKey on an unknown id leaves the current variable alone.
  EXPECT_FALSE(set.SetKey(999, 0, 0));
  EXPECT_EQ(set.CurrentVariable(), 422);
  // Selecting: a visible variable only.
  struct Selection {
    StringId id;
    bool taken;
    StringId current;
  };
  // Only 45 is accepted: 388 is now hidden, 422 is a heading, 999 is unknown and 46 is hidden, so
  // each refusal leaves 45 current.
  for (const Selection c : {Selection{45, true, 45}, Selection{388, false, 45}, Selection{422, false, 45},
                            Selection{999, false, 45}, Selection{46, false, 45}}) {
    EXPECT_EQ(set.SetCurrentVariable(c.id), c.taken) << c.id;
    EXPECT_EQ(set.CurrentVariable(), c.current) << c.id;
  }
  // RemoveAll resets the current variable to 0, the same as a fresh set.
  set.RemoveAll();
  EXPECT_EQ(set.Count(), 0);
  EXPECT_EQ(set.CurrentVariable(), 0);
}

TEST_F(VariableSetTest, LookupsByNameAndIdAndUnknownVariables) {
  VariableSet set = ClipSet();
  // The keyed value 30 is above IDS_DST_L's declared maximum of 20, which the reads below rely on.
  ASSERT_TRUE(set.SetKey("ids_dst_l", 0, 30));
  EXPECT_EQ(set.Find("IDS_DST_L"), 6);
  EXPECT_EQ(set.Find("ids_dst_l"), 6);
  EXPECT_EQ(set.FindById(49), 6);
  EXPECT_EQ(set.ById(49), &set.At(6));
  // The const overload of ById must give the same pointer.
  EXPECT_EQ(std::as_const(set).ById(49), &set.At(6));
  EXPECT_EQ(set.ByKey("IDS_Dst_L"), &set.At(6));
  EXPECT_EQ(set.ValueAt(49, 0), 20);  // clamped to the declared maximum
  EXPECT_EQ(set.ValueAt("IDS_DST_L", 0), 20);
  EXPECT_EQ(set.ValueAt(51, 0), 1);  // no keys: the default

  // The outputs start at -1 so that the expected values prove ValueAndBounds wrote them.
  double value = -1, minimum = -1, maximum = -1;
  EXPECT_TRUE(set.ValueAndBounds(49, 0, &value, &minimum, &maximum));
  EXPECT_EQ(value, 20);
  EXPECT_EQ(minimum, -20);
  EXPECT_EQ(maximum, 20);

  EXPECT_EQ(set.Find("IDS_NOPE"), -1);
  EXPECT_EQ(set.FindById(999), -1);
  EXPECT_EQ(set.ById(999), nullptr);
  EXPECT_EQ(set.ByKey("IDS_NOPE"), nullptr);
  EXPECT_EQ(set.ValueAt(999, 0), 0.0);
  EXPECT_EQ(set.ValueAt("IDS_NOPE", 0), 0.0);
  EXPECT_FALSE(set.ValueAndBounds(999, 0, &value, &minimum, &maximum));

  // Clearing an unknown id is a no-op, not an error.
  set.ClearKeys(49);
  set.ClearKeys(999);
  EXPECT_EQ(set.At(6).KeyCount(), 0);
  // With its keys gone, id 49 evaluates to its declared default, which is 0 here.
  EXPECT_EQ(set.ValueAt(49, 0), 0);
}

TEST_F(VariableSetTest, ValueUsesTheCurrentTime) {
  VariableSet set = ClipSet();
  // The keys are 0.2 at 1000 and 0.6 at 3000, so at 2000, halfway between them, Value gives 0.4.
  ASSERT_TRUE(set.SetKey(45, 1000, 0.2));
  ASSERT_TRUE(set.SetKey(45, 3000, 0.6));
  set.SetCurrentTime(2000);
  EXPECT_DOUBLE_EQ(set.Value(45), 0.4);
  EXPECT_EQ(set.Value(999), 0.0);
}

// Edited is true while any variable has uncommitted changes; a SetKey that fails must not set it.
TEST_F(VariableSetTest, EditedFlagAndCommitRevertOverAllVariables) {
  VariableSet set = ClipSet();
  EXPECT_FALSE(set.Edited());
  EXPECT_FALSE(set.SetKey("IDS_NOPE", 0, 1));
  EXPECT_FALSE(set.Edited());
  ASSERT_TRUE(set.SetKey(45, 1000, 0.2));
  EXPECT_TRUE(set.Edited());
  set.CommitAll();
  EXPECT_FALSE(set.Edited());
  ASSERT_TRUE(set.SetKey(45, 1000, 0.9));
  ASSERT_TRUE(set.SetKey(46, 500, 0.3));
  ASSERT_TRUE(set.SetKey("IDS_DST_L", 500, 3));
  // After RevertAll, 45 returns to its committed 0.2, and the keys on 46 and 49 that were added
  // after the commit are removed.
  set.RevertAll();
  EXPECT_FALSE(set.Edited());
  EXPECT_EQ(Values(*set.ById(45)), std::vector<double>{0.2});
  EXPECT_EQ(set.ById(46)->KeyCount(), 0);
  EXPECT_EQ(set.ById(49)->KeyCount(), 0);
  for (int i = 0; i < set.Count(); ++i) EXPECT_FALSE(set.At(i).Pending());
}

// Only keys on visible, non-heading variables count. 45 (1000, 5000) and the switch 388 (3000) are
// used, while the keys on hidden 46 and heading 422 are skipped. If they counted, at 1500 the next
// key would be 2000 instead of 3000.
TEST_F(VariableSetTest, NavigationSkipsHiddenKinds) {
  VariableSet set;
  set.Declare(Decl("H", 422, 0, 0, 0, kVarHeading));
  set.Declare(Decl("A", 45, 0, 1, 0));
  set.Declare(Decl("C", 46, 0, 1, 0, kVarHidden));
  set.Declare(Decl("S", 388, 0, 1, 0, kVarSwitch));
  for (std::int32_t t : {1000, 5000}) ASSERT_TRUE(set.SetKey(45, t, 0.5));
  for (std::int32_t t : {2000, 6000, -100}) ASSERT_TRUE(set.SetKey(46, t, 0.5));
  ASSERT_TRUE(set.SetKey(422, 2500, 0));
  ASSERT_TRUE(set.SetKey(388, 3000, 1));
  const struct {
    std::int32_t now;
    std::optional<std::int32_t> next, previous;
  } cases[] = {
      {-1000, 1000, std::nullopt}, {0, 1000, std::nullopt},    {1000, 3000, std::nullopt}, {1500, 3000, 1000},
      {3000, 5000, 1000},          {5500, std::nullopt, 5000}, {7000, std::nullopt, 5000},
  };
  for (const auto& c : cases) {
    set.SetCurrentTime(c.now);
    EXPECT_EQ(set.NextKeyTime(), c.next) << c.now;
    EXPECT_EQ(set.PreviousKeyTime(), c.previous) << c.now;
  }
  // A set with no variables has no next key.
  EXPECT_EQ(VariableSet().NextKeyTime(), std::nullopt);
}

}  // namespace
}  // namespace corvex
