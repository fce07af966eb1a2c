/*
 * Unit tests for Variable and its helpers: ASCII-only case-insensitive key comparison,
 * display-name lookup, evaluation with clamping and linear interpolation, sorted insertion with
 * replacement at equal times, capacity growth, deletions, next/previous navigation, and the
 * per-key state and committed values behind Commit and Revert. WithKeys builds a keyed variable
 * for most tests. LinearScan is a plain reference walk, and the randomized test checks Lookup,
 * HasKeyAt, ValueAt and navigation against it for every key count from 1 to 300.
 */
#include "model/variable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/global_settings.h"
#include "tests/model/variable_builders.h"

namespace corvex {
namespace {

using test::Decl;
using test::StrictlyIncreasing;
using test::Times;
using test::Values;
using VariableTest = test::VariableFixture;

// A time and value pair used as test input, before it becomes a key.
struct TimedValue {
  std::int32_t time;
  double value;
};

// Keys are applied in the given order, so a later entry at the same time replaces an earlier one.
// Each SetKey is expected to succeed.
Variable WithKeys(const VariableDecl& decl, const std::vector<TimedValue>& keys) {
  Variable v(decl);
  for (const TimedValue& k : keys) EXPECT_TRUE(v.SetKey(k.time, k.value));
  return v;
}

// ---------------------------------------------------------------------------------------------------------------
// Names and construction

TEST(KeyNames, OnlyAsciiLettersIgnoreCase) {
  // Pairs such as "[" and "{", "@" and "`", or the two high bytes differ by 0x20 the way letter
  // cases do, but they are not ASCII letters and must compare unequal.
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"IDS_SRC_L", "ids_src_l", true},
      {"IDS_SRC_L", "IDS_SRC_L", true},
      {"", "", true},
      {"AzZa", "aZzA", true},
      {"IDS_SRC_L", "IDS_SRC_LX", false},
      {"IDS_SRC_L", "IDS_SRC_", false},
      {"[", "{", false},
      {"@", "`", false},
      {"\xC4", "\xE4", false},
      {"A1", "a2", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyNamesEqual(c.a, c.b), c.equal) << c.a << " / " << c.b;
    // Each pair is checked in both orders, since equality must be symmetric.
    EXPECT_EQ(KeyNamesEqual(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

TEST_F(VariableTest, DisplayNameComesFromStringTableOrKeyCutTo255) {
  // String 7 is given 300 characters, so the display name shows it capped at 255.
  env_.Settings().Strings().Set(7, std::string(300, 'n'));
  const std::string long_key(300, 'k');
  struct Case {
    std::string key;
    StringId id;
    std::string key_after;
    std::string name;
  } cases[] = {
      {"IDS_SRC_L", 45, "IDS_SRC_L", "Source Left Edge"},
      {"IDS_NO_TEXT", 6, "IDS_NO_TEXT", "IDS_NO_TEXT"},
      {"IDS_OUTSIDE", 5000, "IDS_OUTSIDE", "IDS_OUTSIDE"},
      {"IDS_LONG_TEXT", 7, "IDS_LONG_TEXT", std::string(255, 'n')},
      {long_key, 6, std::string(255, 'k'), std::string(255, 'k')},
  };
  // Id 6 has no text and 5000 lies outside the table, so both fall back to the key. A
  // 300-character key is cut to 255 for both Key() and DisplayName().
  for (const Case& c : cases) {
    const Variable v(Decl(c.key.c_str(), c.id, 0, 1, 0.5));
    EXPECT_EQ(v.Key(), c.key_after) << c.key;
    EXPECT_EQ(v.DisplayName(), c.name) << c.key;
    EXPECT_EQ(v.Id(), c.id);
  }
}

TEST_F(VariableTest, ConstructionKeepsDeclarationAndFreshVariableHasPanelLook) {
  const Variable declared({"IDS_COLOR_FG_R", 399, 0, 1, 1, 0x0000FF, -1, kVarOrdinary});
  EXPECT_EQ(declared.Minimum(), 0);
  EXPECT_EQ(declared.Maximum(), 1);
  EXPECT_EQ(declared.Default(), 1);
  EXPECT_EQ(declared.Colour1(), 0x0000FF);
  EXPECT_EQ(declared.Colour2(), -1);
  EXPECT_EQ(declared.KeyCount(), 0);
  EXPECT_FALSE(declared.Pending());

  // A default-constructed Variable has colours 0 and 0xC0C0C0 and has not allocated key storage,
  // so Capacity() is 0.
  const Variable fresh;
  EXPECT_EQ(fresh.Colour1(), 0);
  EXPECT_EQ(fresh.Colour2(), 0xC0C0C0);
  EXPECT_EQ(fresh.KeyCount(), 0);
  EXPECT_EQ(fresh.Capacity(), 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Evaluation

TEST_F(VariableTest, WithoutKeysTheDefaultIsClamped) {
  struct Case {
    double minimum, maximum, value, expected;
  } cases[] = {
      {0, 1, 0.5, 0.5}, {0, 1, 2, 1}, {0, 1, -3, 0}, {-20, 20, 1, 1}, {5, 500, 32, 32}, {0, 0, 0, 0},
  };
  // With no keys, the default is clamped to [minimum, maximum] at every time, including both ends
  // of int32. For example, a default of 2 in [0, 1] gives 1.
  for (const Case& c : cases) {
    const Variable v(Decl("V", 6, c.minimum, c.maximum, c.value));
    for (std::int32_t t : {INT32_MIN, -1, 0, 1000, INT32_MAX}) EXPECT_EQ(v.ValueAt(t), c.expected) << c.value;
  }
}

TEST_F(VariableTest, InformationLinesForTheHelpViewer) {
  struct Case {
    std::vector<TimedValue> keys;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{}, {"Minimum = -20.000", "Maximum = 20.000", "Default = 1.500", "Current Count = 0"}},
      {{{2500, 3}, {-1, 0}, {125000, 4}},
       {"Minimum = -20.000", "Maximum = 20.000", "Default = 1.500", "Current Count = 3", "Lowest Entry Time = -0.001",
        "Highest Entry Time = 125.000"}},
  };
  for (const Case& c : cases) {
    // The keys are given out of order, and the lines report the sorted extremes. Times are
    // milliseconds shown as seconds with three decimals, so -1 becomes -0.001 and 125000 becomes
    // 125.000. The lowest and highest entry lines appear only when keys exist.
    EXPECT_EQ(VariableInfoLines(WithKeys(Decl("V", 6, -20, 20, 1.5), c.keys)), c.lines) << c.keys.size();
  }
}

TEST_F(VariableTest, TwoKeysHoldOutsideAndInterpolateBetweenWhateverKeysComeBefore) {
  // Extra keys before 1000 ms hold 0.2 as well, so the value at 0 ms stays 0.2 while the number of keys
  // (and with it the path of the search) changes.
  for (int extra = 0; extra <= 40; ++extra) {
    // At 1500 the value is 0.2 + (0.6 - 0.2) * 500 / 2000 = 0.3. Before the first key and after
    // the last, the end values hold.
    Variable v = WithKeys(Decl("V", 6, 0, 1, 0.9), {{1000, 0.2}, {3000, 0.6}});
    // The extra keys land at 999, 962, 925 and so on, all before 1000, and they carry the same
    // 0.2.
    for (int k = 0; k < extra; ++k) ASSERT_TRUE(v.SetKey(999 - k * 37, 0.2));
    const struct {
      std::int32_t t;
      double expected;
    } cases[] = {{0, 0.2}, {1000, 0.2}, {1500, 0.3}, {2000, 0.4}, {3000, 0.6}, {10000, 0.6}, {INT32_MAX, 0.6}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(v.ValueAt(c.t), c.expected) << "extra " << extra << " t " << c.t;
  }
}

TEST_F(VariableTest, OneKeyHoldsEverywhere) {
  const Variable v = WithKeys(Decl("V", 6, 0, 1, 0.9), {{5000, 0.3}});
  for (std::int32_t t : {INT32_MIN, 0, 4999, 5000, 5001, INT32_MAX}) EXPECT_EQ(v.ValueAt(t), 0.3) << t;
}

TEST_F(VariableTest, KeysAtTheEndsOfTimeInterpolateWithoutOverflow) {
  // INT32_MAX - INT32_MIN does not fit in int32_t. The expected 0 at time 0 and 0.5 at INT32_MAX /
  // 2 are what exact interpolation over that span of 2^32 - 1 gives.
  const Variable v = WithKeys(Decl("V", 6, -10, 10, 0), {{INT32_MIN, -1}, {INT32_MAX, 1}});
  EXPECT_EQ(v.ValueAt(INT32_MIN), -1);
  EXPECT_EQ(v.ValueAt(INT32_MAX), 1);
  EXPECT_NEAR(v.ValueAt(0), 0, 1e-9);
  EXPECT_NEAR(v.ValueAt(INT32_MAX / 2), 0.5, 1e-9);
}

// Keys keep their raw values and only the evaluated result is clamped. Between -1 at 0 and 3 at
// 1000, time 500 gives exactly 1, time 100 gives -0.6, which clamps to 0, and time 300 gives 0.2.
TEST_F(VariableTest, ValuesOutsideTheBoundsAreStoredButEvaluateClamped) {
  struct Case {
    std::vector<TimedValue> keys;
    std::int32_t t;
    double expected;
  } cases[] = {
      {{{1000, 5}}, 1000, 1},            // key beyond the maximum
      {{{1000, -5}}, 0, 0},              // key below the minimum, before the key
      {{{0, -1}, {1000, 3}}, 500, 1},    // interpolation reaches exactly the maximum
      {{{0, -1}, {1000, 3}}, 100, 0},    // interpolation below the minimum
      {{{0, -1}, {1000, 3}}, 300, 0.2},  // and in between it is untouched
      {{{0, 0.5}, {1000, 3}}, 5000, 1},  // held after the last key
  };
  for (const Case& c : cases) {
    const Variable v = WithKeys(Decl("V", 6, 0, 1, 0.5), c.keys);
    EXPECT_DOUBLE_EQ(v.ValueAt(c.t), c.expected) << c.t;
  }
  const Variable stored = WithKeys(Decl("V", 6, 0, 1, 0.5), {{1000, 5}});
  // The key's stored value stays 5 even though it evaluates as 1.
  EXPECT_EQ(stored.KeyAt(0).value, 5);
}

// The value and lookup a plain walk over the keys gives.
struct Reference {
  // Index of the last key at or before the time, or 0 when the time is before every key.
  int index;
  bool exact;
  double value;
  std::optional<std::int32_t> next, previous;
};

// Requires keys that are non-empty and sorted by strictly increasing time; keys[index] is read
// without a check.
Reference LinearScan(const std::vector<TimedValue>& keys, std::int32_t t, double minimum, double maximum) {
  Reference r{0, false, 0, std::nullopt, std::nullopt};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].time <= t) r.index = static_cast<int>(i);
    if (keys[i].time > t && !r.next) r.next = keys[i].time;
    if (keys[i].time < t) r.previous = keys[i].time;
  }
  const TimedValue& a = keys[static_cast<std::size_t>(r.index)];
  r.exact = a.time == t;
  // The interpolation is done in long double, so that time differences near the int32 limits are
  // exact.
  long double value = a.value;
  // Interpolate only when strictly after key a and a later key exists; otherwise a's value holds.
  if (t > a.time && static_cast<std::size_t>(r.index) + 1 < keys.size()) {
    const TimedValue& b = keys[static_cast<std::size_t>(r.index) + 1];
    // Each key is weighted by the distance to the other. For a = (1000, 0.2), b = (3000, 0.6) and
    // t = 1500, this gives (500 * 0.6 + 1500 * 0.2) / 2000 = 0.3.
    value = ((static_cast<long double>(t) - a.time) * b.value + (static_cast<long double>(b.time) - t) * a.value) /
            (static_cast<long double>(b.time) - a.time);
  }
  r.value = std::clamp(static_cast<double>(value), minimum, maximum);
  return r;
}

TEST_F(VariableTest, LookupValueAndNavigationAgreeWithLinearScanForEveryKeyCount) {
  std::mt19937 rng(20240601);
  std::uniform_int_distribution<std::int32_t> gap(1, 50);
  std::uniform_real_distribution<double> value(-1.5, 1.5);
  // Every key count from 1 to 300 is tried, so each path a search over the keys can take gets
  // exercised.
  for (int n = 1; n <= 300; ++n) {
    std::vector<TimedValue> keys;
    std::int32_t t = std::uniform_int_distribution<std::int32_t>(-5000, 5000)(rng);
    // Gaps are at least 1, so key times strictly increase and LinearScan's precondition holds.
    for (int i = 0; i < n; ++i) keys.push_back({t += gap(rng), value(rng)});
    // Inserted in random order: the variable has to sort them itself.
    std::vector<TimedValue> shuffled = keys;
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    const Variable v = WithKeys(Decl("V", 6, -1, 1, 0), shuffled);
    ASSERT_EQ(v.KeyCount(), n);
    for (int i = 0; i < n; ++i) ASSERT_EQ(v.KeyAt(i).time, keys[static_cast<std::size_t>(i)].time);

    std::vector<std::int32_t> queries = {INT32_MIN, INT32_MAX};
    // Each key is probed one before, at and one after its time, plus both int32 extremes and 50
    // random times near the keys.
    for (const TimedValue& k : keys) queries.insert(queries.end(), {k.time - 1, k.time, k.time + 1});
    std::uniform_int_distribution<std::int32_t> anywhere(keys.front().time - 100, keys.back().time + 100);
    for (int i = 0; i < 50; ++i) queries.push_back(anywhere(rng));

    for (std::int32_t q : queries) {
      const Reference r = LinearScan(keys, q, -1, 1);
      // exact starts as the opposite of the expected answer, so a Lookup that failed to write it
      // would be caught.
      bool exact = !r.exact;
      ASSERT_EQ(v.Lookup(q, &exact), r.index) << "n " << n << " t " << q;
      ASSERT_EQ(exact, r.exact) << "n " << n << " t " << q;
      ASSERT_EQ(v.HasKeyAt(q), r.exact) << "n " << n << " t " << q;
      ASSERT_DOUBLE_EQ(v.ValueAt(q), r.value) << "n " << n << " t " << q;
      ASSERT_EQ(v.NextKeyTime(q), r.next) << "n " << n << " t " << q;
      ASSERT_EQ(v.PreviousKeyTime(q), r.previous) << "n " << n << " t " << q;
    }
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Editing

TEST_F(VariableTest, SettingAtAnExistingTimeReplacesWithoutAddingAKey) {
  for (std::int32_t t : {1000, 2000, 3000}) {  // first, middle and last key
    Variable v = WithKeys(Decl("V", 6, 0, 1, 0), {{1000, 0.1}, {2000, 0.2}, {3000, 0.3}});
    // Commit first, so the replaced key starts out clean and its old value becomes the committed
    // one.
    v.Commit();
    ASSERT_TRUE(v.SetKey(t, 0.9));
    EXPECT_EQ(v.KeyCount(), 3) << t;
    EXPECT_EQ(Times(v), (std::vector<std::int32_t>{1000, 2000, 3000}));
    EXPECT_EQ(v.ValueAt(t), 0.9) << t;
    bool exact = false;
    const KeyFrame& key = v.KeyAt(v.Lookup(t, &exact));
    // A replaced committed key gets state 1 and keeps its old value as committed, which is t /
    // 10000 (0.1, 0.2 or 0.3).
    EXPECT_EQ(key.state, 1);
    EXPECT_EQ(key.committed, t / 10000.0);
    EXPECT_TRUE(v.Pending());
  }
}

TEST_F(VariableTest, KeysInsertedInAnyOrderEndUpStrictlyIncreasing) {
  const Variable v =
      WithKeys(Decl("V", 6, 0, 1, 0), {{3000, 0.3}, {1000, 0.1}, {2000, 0.2}, {1000, 0.15}, {-5, 0}, {3000, 0.35}});
  EXPECT_EQ(Times(v), (std::vector<std::int32_t>{-5, 1000, 2000, 3000}));
  // Repeated times replace in place, so 1000 ends as 0.15 and 3000 as 0.35.
  EXPECT_EQ(Values(v), (std::vector<double>{0, 0.15, 0.2, 0.35}));
  for (int i = 0; i < v.KeyCount(); ++i) {
    EXPECT_EQ(v.KeyAt(i).state, 2);  // added since the last commit, however often changed
    // For a new key, committed holds the first value it was given, e.g. 0.1 for 1000 even after
    // 0.15 replaced it.
    EXPECT_EQ(v.KeyAt(i).committed, (std::vector<double>{0, 0.1, 0.2, 0.3})[static_cast<std::size_t>(i)]);
  }
}

TEST_F(VariableTest, CapacityGrowsInStepsOfHundredAndNeverShrinks) {
  const struct {
    int keys;
    int capacity;
  } cases[] = {{0, 0}, {1, 100}, {98, 100}, {99, 100}, {100, 200}, {199, 200}, {200, 300}, {250, 300}};
  for (const auto& c : cases) {
    Variable v(Decl("V", 6, 0, 1, 0));
    for (int i = 0; i < c.keys; ++i) ASSERT_TRUE(v.SetKey(i, 0.5));
    EXPECT_EQ(v.Capacity(), c.capacity) << c.keys;
    // Replacing the last value still keeps a free entry behind the keys.
    if (c.keys > 0) {
      ASSERT_TRUE(v.SetKey(c.keys - 1, 0.25));
      EXPECT_GT(v.Capacity(), v.KeyCount());
      EXPECT_EQ(v.Capacity() % kKeyGrowth, 0);
    }
  }
  // None of the deletion, revert, clear or replace calls below shrinks the 300 entries grown for
  // 250 keys.
  Variable v(Decl("V", 6, 0, 1, 0));
  for (int i = 0; i < 250; ++i) ASSERT_TRUE(v.SetKey(i, 0.5));
  v.DeleteFollowingValues(10);
  v.DeleteKeyAt(5);
  v.Revert();
  v.ClearKeys();
  EXPECT_EQ(v.KeyCount(), 0);
  EXPECT_EQ(v.Capacity(), 300);
  v.ReplaceKeys(WithKeys(Decl("W", 6, 0, 1, 0), {{1, 0.5}}));
  EXPECT_EQ(v.Capacity(), 300);
}

TEST_F(VariableTest, DeletionsActOnlyAtAKeyTime) {
  using Op = void (Variable::*)(std::int32_t);
  const struct {
    const char* what;
    Op op;
    std::int32_t t;
    std::vector<std::int32_t> left;
  } cases[] = {
      {"delete", &Variable::DeleteKeyAt, 2000, {1000, 3000, 4000}},
      {"delete last", &Variable::DeleteKeyAt, 4000, {1000, 2000, 3000}},
      {"delete off key", &Variable::DeleteKeyAt, 2500, {1000, 2000, 3000, 4000}},
      {"previous", &Variable::DeletePreviousValues, 3000, {3000, 4000}},
      {"previous at first", &Variable::DeletePreviousValues, 1000, {1000, 2000, 3000, 4000}},
      {"previous off key", &Variable::DeletePreviousValues, 2500, {1000, 2000, 3000, 4000}},
      {"previous after last", &Variable::DeletePreviousValues, 9000, {1000, 2000, 3000, 4000}},
      {"following", &Variable::DeleteFollowingValues, 2000, {1000, 2000}},
      {"following at last", &Variable::DeleteFollowingValues, 4000, {1000, 2000, 3000, 4000}},
      {"following off key", &Variable::DeleteFollowingValues, 2500, {1000, 2000, 3000, 4000}},
      {"following before first", &Variable::DeleteFollowingValues, 0, {1000, 2000, 3000, 4000}},
  };
  for (const auto& c : cases) {
    Variable v = WithKeys(Decl("V", 6, 0, 1, 0), {{1000, 0.1}, {2000, 0.2}, {3000, 0.3}, {4000, 0.4}});
    (v.*c.op)(c.t);
    EXPECT_EQ(Times(v), c.left) << c.what;
    EXPECT_TRUE(StrictlyIncreasing(v));
  }
  // Deleting from a variable with no keys must be harmless.
  Variable empty(Decl("V", 6, 0, 1, 0));
  empty.DeleteKeyAt(0);
  empty.DeletePreviousValues(0);
  empty.DeleteFollowingValues(0);
  EXPECT_EQ(empty.KeyCount(), 0);
}

TEST_F(VariableTest, NextAndPreviousKeyAreStrictlyAfterAndBefore) {
  // Next and previous are strictly after and before, so querying at 3000 gives no next key and
  // gives 2000 as the previous one.
  const Variable v = WithKeys(Decl("V", 6, 0, 1, 0), {{1000, 0}, {2000, 0}, {3000, 0}});
  const struct {
    std::int32_t t;
    std::optional<std::int32_t> next, previous;
  } cases[] = {
      {INT32_MIN, 1000, std::nullopt}, {0, 1000, std::nullopt},         {1000, 2000, std::nullopt}, {1500, 2000, 1000},
      {3000, std::nullopt, 2000},      {INT32_MAX, std::nullopt, 3000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(v.NextKeyTime(c.t), c.next) << c.t;
    EXPECT_EQ(v.PreviousKeyTime(c.t), c.previous) << c.t;
  }
  // Keys at the int32 extremes check that there is no wrap-around when searching past INT32_MAX or
  // before INT32_MIN.
  const Variable ends = WithKeys(Decl("V", 6, 0, 1, 0), {{INT32_MIN, 0}, {INT32_MAX, 0}});
  EXPECT_EQ(ends.NextKeyTime(INT32_MAX), std::nullopt);
  EXPECT_EQ(ends.PreviousKeyTime(INT32_MIN), std::nullopt);
  EXPECT_EQ(ends.NextKeyTime(INT32_MIN), INT32_MAX);
  EXPECT_EQ(Variable().NextKeyTime(0), std::nullopt);
  EXPECT_EQ(Variable().PreviousKeyTime(0), std::nullopt);
}

TEST_F(VariableTest, UseValueStartToEndLeavesOneKeyWithTheValueAtThatTime) {
  const struct {
    std::vector<TimedValue> keys;
    std::int32_t t;
    double value;
  } cases[] = {
      {{{1000, 0.2}, {3000, 0.6}}, 2000, 0.4},  // interpolated between two keys
      {{{1000, 0.2}, {3000, 0.6}}, 0, 0.2},
      {{{1000, 0.2}, {3000, 0.6}}, 3000, 0.6},
      {{{1000, 0.2}, {3000, 0.6}}, 9000, 0.6},
      {{}, 500, 0.7},        // the default
      {{{0, 5}}, 500, 1.0},  // what is seen, clamped
  };
  for (const auto& c : cases) {
    Variable v = WithKeys(Decl("V", 6, 0, 1, 0.7), c.keys);
    v.UseValueStartToEnd(c.t);
    ASSERT_EQ(v.KeyCount(), 1) << c.t;
    EXPECT_EQ(v.KeyAt(0).time, c.t);
    EXPECT_DOUBLE_EQ(v.KeyAt(0).value, c.value) << c.t;
    // With one key left, that value holds at every time.
    for (std::int32_t t : {INT32_MIN, 0, 2000, INT32_MAX}) EXPECT_DOUBLE_EQ(v.ValueAt(t), c.value);
  }
}

TEST_F(VariableTest, RevertRestoresChangedKeysAndRemovesAddedOnes) {
  Variable v = WithKeys(Decl("V", 6, 0, 1, 0), {{1000, 0.2}, {3000, 0.6}});
  v.Commit();
  EXPECT_FALSE(v.Pending());
  ASSERT_TRUE(v.SetKey(1000, 0.9));
  ASSERT_TRUE(v.SetKey(1000, 0.95));  // a second change must not overwrite the remembered value
  ASSERT_TRUE(v.SetKey(2000, 0.5));
  ASSERT_TRUE(v.SetKey(4000, 0.7));
  ASSERT_TRUE(v.SetKey(4000, 0.75));
  EXPECT_TRUE(v.Pending());
  // States 1, 2 and 0 mark changed, added and untouched keys. The key at 1000 is state 1, 2000 and
  // 4000 are state 2, and 3000 is state 0.
  EXPECT_EQ((std::vector<int>{v.KeyAt(0).state, v.KeyAt(1).state, v.KeyAt(2).state, v.KeyAt(3).state}),
            (std::vector<int>{1, 2, 0, 2}));
  EXPECT_EQ(v.KeyAt(0).committed, 0.2);

  // Revert removes the state-2 keys and restores state-1 keys to their committed values.
  v.Revert();
  EXPECT_EQ(Times(v), (std::vector<std::int32_t>{1000, 3000}));
  EXPECT_EQ(Values(v), (std::vector<double>{0.2, 0.6}));
  for (int i = 0; i < v.KeyCount(); ++i) EXPECT_EQ(v.KeyAt(i).state, 0);
  EXPECT_FALSE(v.Pending());
}

// Revert restores only keys that still exist, so deleted committed keys stay gone.
TEST_F(VariableTest, DeletedKeysAreNotBroughtBackByRevert) {
  Variable v = WithKeys(Decl("V", 6, 0, 1, 0), {{1000, 0.2}, {2000, 0.4}, {3000, 0.6}});
  v.Commit();
  v.DeleteKeyAt(3000);
  v.Revert();
  EXPECT_EQ(Times(v), (std::vector<std::int32_t>{1000, 2000}));
  v.DeletePreviousValues(2000);
  v.Revert();
  EXPECT_EQ(Times(v), (std::vector<std::int32_t>{2000}));
}

TEST_F(VariableTest, CommitMakesCurrentValuesTheOnesToGoBackTo) {
  Variable v = WithKeys(Decl("V", 6, 0, 1, 0), {{1000, 0.2}});
  v.Commit();
  ASSERT_TRUE(v.SetKey(1000, 0.3));
  ASSERT_TRUE(v.SetKey(2000, 0.4));
  // Commit makes each key's committed value equal to its current value and resets its state to 0,
  // so the next Revert has nothing to undo.
  v.Commit();
  for (int i = 0; i < v.KeyCount(); ++i) {
    EXPECT_EQ(v.KeyAt(i).state, 0);
    EXPECT_EQ(v.KeyAt(i).committed, v.KeyAt(i).value);
  }
  v.Revert();
  EXPECT_EQ(Values(v), (std::vector<double>{0.3, 0.4}));
}

TEST_F(VariableTest, ReplaceKeysTakesTheOtherKeys) {
  Variable v = WithKeys(Decl("V", 6, 0, 1, 0), {{1, 0.1}, {2, 0.2}});
  const Variable other = WithKeys(Decl("W", 6, 0, 1, 0), {{10, 0.5}, {20, 0.6}, {30, 0.7}});
  v.ReplaceKeys(other);
  EXPECT_EQ(Times(v), (std::vector<std::int32_t>{10, 20, 30}));
  EXPECT_EQ(Values(v), (std::vector<double>{0.5, 0.6, 0.7}));
  // Replacing a variable's keys with its own keys must leave all three keys intact.
  v.ReplaceKeys(v);
  EXPECT_EQ(v.KeyCount(), 3);
  Variable grown(Decl("V", 6, 0, 1, 0));
  for (int i = 0; i < 150; ++i) ASSERT_TRUE(grown.SetKey(i, 0));
  // Taking 150 keys also takes enough room for them, giving a capacity of 200.
  v.ReplaceKeys(grown);
  EXPECT_EQ(v.KeyCount(), 150);
  EXPECT_EQ(v.Capacity(), 200);
}

}  // namespace
}  // namespace corvex
