/*
 * Checks the envelope operations, first on a bare Variable and then as commands of an arrangement.
 * The helpers at the top build a Variable from TimedValue keys and compare its key values to
 * within 1e-12, printing the keys when a check fails. The first groups call the operations
 * directly and check the values they produce and the Commit, Pending and Revert marks they leave;
 * the release operations are expected to leave no marks. The later groups build a root Clip, often
 * with one sub-clip, and go through the command, offer and menu functions, where Apply fixes a
 * state that Undo returns to.
 */
#include "model/envelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/ids.h"
#include "model/clip.h"
#include "tests/model/variable_builders.h"
#include "tests/support/project_builders.h"

namespace corvex {
namespace {

using test::Decl;
using test::Times;
using test::Values;

// A key given as a time and a value. It is the input of WithKeys and of the test tables.
struct TimedValue {
  std::int32_t time;
  double value;
};

/// The envelope's bounds (0 … 1) and an effect's "Opacity" (−1 … 1).
const VariableDecl kUnit = Decl("IDS_ENVELOPE", 0, 0, 1, 0.5);
const VariableDecl kOpacity = Decl("IDS_OPACITY", kVarOpacity, -1, 1, 0);

// Builds a variable of `decl` and sets each key in order. A SetKey that returns false marks the
// test failed, but the loop goes on and the variable is still returned.
Variable WithKeys(const VariableDecl& decl, const std::vector<TimedValue>& keys) {
  Variable v(decl);
  for (const TimedValue& k : keys) EXPECT_TRUE(v.SetKey(k.time, k.value));
  return v;
}

/// The keys of `v` as text, for messages.
std::string Show(const Variable& v) {
  std::string s;
  for (int i = 0; i < v.KeyCount(); ++i) {
    // std::to_string prints doubles with six decimals, so a key shows as "(0, 0.200000) ".
    s += "(" + std::to_string(v.KeyAt(i).time) + ", " + std::to_string(v.KeyAt(i).value) + ") ";
  }
  return s;
}

// Checks that `v` holds exactly the values of `want`, in key order. A count mismatch returns from
// the helper at once, because this is an ASSERT in a void function, so the loop never indexes past
// `want`. Each value must be finite as well as near its expected value.
void ExpectValues(const Variable& v, const std::vector<double>& want, const std::string& what) {
  ASSERT_EQ(v.KeyCount(), static_cast<int>(want.size())) << what << ": " << Show(v);
  for (int i = 0; i < v.KeyCount(); ++i) {
    EXPECT_TRUE(std::isfinite(v.KeyAt(i).value)) << what << " key " << i;
    EXPECT_NEAR(v.KeyAt(i).value, want[static_cast<std::size_t>(i)], 1e-12) << what << " key " << i << ": " << Show(v);
  }
}

// Keeps only the values, in order. This is what a second Invert or a Revert must bring back.
std::vector<double> ValuesOf(const std::vector<TimedValue>& keys) {
  std::vector<double> values;
  for (const TimedValue& k : keys) values.push_back(k.value);
  return values;
}

// ---------------------------------------------------------------------------------------------------------
// Invert

TEST(EnvelopeInvert, MirrorsEveryKeyInTheRange) {
  // Inversion maps each value v to minimum + maximum − v. So 0.2 on 0 … 1 gives 0.8, and 0.25 on
  // −1 … 1 gives −0.25. Values outside the range are mirrored the same way, so 1.5 on 0 … 1
  // becomes −0.5.
  struct Case {
    const char* what;
    VariableDecl decl;
    std::vector<TimedValue> keys;
    std::vector<double> inverted;
  } cases[] = {
      {"the Part's case", kUnit, {{0, 0.2}, {1000, 0.9}}, {0.8, 0.1}},
      {"the bounds", kUnit, {{0, 0}, {10, 1}, {20, 0.5}}, {1, 0, 0.5}},
      {"a range of -1 to 1", kOpacity, {{0, -1}, {5, 0.25}, {9, 1}}, {1, -0.25, -1}},
      {"values outside the range", kUnit, {{0, 1.5}, {7, -0.25}}, {-0.5, 1.25}},
  };
  for (const Case& c : cases) {
    Variable v = WithKeys(c.decl, c.keys);
    EXPECT_TRUE(InvertKeys(v)) << c.what;
    ExpectValues(v, c.inverted, c.what);
    // Inversion changes values only, so the number of keys stays the same.
    EXPECT_EQ(Times(v).size(), c.keys.size());
    // A second Invert brings the values back.
    EXPECT_TRUE(InvertKeys(v)) << c.what;
    ExpectValues(v, ValuesOf(c.keys), std::string(c.what) + ", twice");
  }
  // With no keys there is nothing to invert: InvertKeys reports false and adds no key.
  Variable empty(kUnit);
  EXPECT_FALSE(InvertKeys(empty));
  EXPECT_EQ(empty.KeyCount(), 0);
}

TEST(EnvelopeInvert, IsAPendingChangeThatRevertRestores) {
  Variable v = WithKeys(kUnit, {{0, 0.2}, {1000, 0.9}});
  // After Commit, the two keys are the state that Revert returns to.
  v.Commit();
  v.SetKey(2000, 0.4);  // added since the commit: Revert removes it
  ASSERT_TRUE(InvertKeys(v));
  EXPECT_TRUE(v.Pending());
  // The changed committed key carries state 1 and keeps its committed value 0.2. The key added
  // after the commit, at index 2, carries state 2.
  EXPECT_EQ(v.KeyAt(0).state, 1);
  EXPECT_EQ(v.KeyAt(0).committed, 0.2);
  EXPECT_EQ(v.KeyAt(2).state, 2);
  // A second Invert keeps the value of the last commit to go back to.
  InvertKeys(v);
  InvertKeys(v);
  // After three inverts, the committed value is still 0.9 from the Commit, not an intermediate
  // inverted value.
  EXPECT_EQ(v.KeyAt(1).committed, 0.9);
  // Revert puts back 0.2 and 0.9, removes the key added at 2000, and leaves nothing pending.
  v.Revert();
  EXPECT_EQ(Values(v), (std::vector<double>{0.2, 0.9}));
  EXPECT_FALSE(v.Pending());
}

// ---------------------------------------------------------------------------------------------------------
// Full Range and the rescale

TEST(EnvelopeFullRange, StretchesTheKeysOverTheWholeRange) {
  // FullRange stretches the span of the keys onto the variable's minimum … maximum. For example,
  // 0.25 … 0.75 onto 0 … 1 sends 0.5 to 0.5, and the unordered 0.6, 0.2, 0.4 gives 1, 0, 0.5.
  // `changed` is both the expected return and whether the variable is pending afterwards. An
  // already full span still reports true, while one key or all-equal keys report false.
  struct Case {
    const char* what;
    VariableDecl decl;
    std::vector<TimedValue> keys;
    bool changed;
    std::vector<double> after;
  } cases[] = {
      {"the Part's case", kUnit, {{0, 0.25}, {10, 0.5}, {20, 0.75}}, true, {0, 0.5, 1}},
      {"already full", kUnit, {{0, 0}, {10, 1}}, true, {0, 1}},
      {"order of the values does not matter", kUnit, {{0, 0.6}, {10, 0.2}, {20, 0.4}}, true, {1, 0, 0.5}},
      {"a range of -1 to 1", kOpacity, {{0, 0}, {10, 0.5}}, true, {-1, 1}},
      {"a single key", kUnit, {{500, 0.3}}, false, {0.3}},
      {"all keys equal", kUnit, {{0, 0.4}, {10, 0.4}, {20, 0.4}}, false, {0.4, 0.4, 0.4}},
      {"all keys equal above the range", kUnit, {{0, 1.5}, {10, 1.5}}, false, {1.5, 1.5}},
      // The search for the smallest and largest starts at the maximum and the minimum: values above the range
      // are stretched from the maximum, not from the smallest of them.
      {"values above the range", kUnit, {{0, 1.5}, {10, 2.0}}, true, {0.5, 1}},
  };
  for (const Case& c : cases) {
    // For "values above the range", the span runs from 1 to 2.0, so 1.5 maps to (1.5 − 1) / (2 −
    // 1) = 0.5.
    Variable v = WithKeys(c.decl, c.keys);
    // Committing first lets the test see that FullRange leaves pending changes and that Revert
    // restores the input.
    v.Commit();
    EXPECT_EQ(FullRange(v), c.changed) << c.what;
    ExpectValues(v, c.after, c.what);
    EXPECT_EQ(v.Pending(), c.changed) << c.what;
    v.Revert();
    ExpectValues(v, ValuesOf(c.keys), std::string(c.what) + ", reverted");
  }
  // An empty variable has no span to stretch, so FullRange reports false.
  Variable empty(kUnit);
  EXPECT_FALSE(FullRange(empty));
}

TEST(EnvelopeFullRange, RescaleNeedsTwoRisingRanges) {
  // RescaleKeys maps the given a … b onto the variable's minimum … maximum. So 0.25 … 0.75 onto 0
  // … 1 sends 0.25 to 0, and 0 … 1 onto −1 … 1 sends 0.25 to −0.5. It is refused and leaves the
  // keys untouched when a ≥ b, when a bound is NaN, or when the variable's own bounds coincide, as
  // IDS_FLAT's 1 … 1 do.
  struct Case {
    const char* what;
    VariableDecl decl;
    double a;
    double b;
    bool done;
    std::vector<double> after;
  } cases[] = {
      {"a part onto the whole", kUnit, 0.25, 0.75, true, {0, 0.5, 1}},
      {"the whole onto -1 … 1", kOpacity, 0, 1, true, {-0.5, 0, 0.5}},
      {"an empty range", kUnit, 0.5, 0.5, false, {0.25, 0.5, 0.75}},
      {"a falling range", kUnit, 0.75, 0.25, false, {0.25, 0.5, 0.75}},
      {"a variable without range", Decl("IDS_FLAT", 0, 1, 1, 1), 0, 1, false, {0.25, 0.5, 0.75}},
      {"a not-a-number bound", kUnit, std::numeric_limits<double>::quiet_NaN(), 1, false, {0.25, 0.5, 0.75}},
  };
  for (const Case& c : cases) {
    // Every case starts from the same three keys, so a refused rescale must leave 0.25, 0.5, 0.75.
    Variable v = WithKeys(c.decl, {{0, 0.25}, {10, 0.5}, {20, 0.75}});
    EXPECT_EQ(RescaleKeys(v, c.a, c.b), c.done) << c.what;
    ExpectValues(v, c.after, c.what);
  }
}

// ---------------------------------------------------------------------------------------------------------
// Releases

struct ReleaseCase {
  // One row of the release tables: the release time in ms, the input keys on 0 … 1, and the
  // expected values afterwards.
  const char* what;
  std::int32_t release;
  std::vector<TimedValue> keys;
  std::vector<double> after;
};

TEST(EnvelopeRelease, ForwardLetsValuesFallAtMostTheRangePerReleaseTime) {
  // ForwardRelease lets a value fall from the previous key by at most (maximum − minimum) ×
  // elapsed / release, and never holds back a rise. With release 1000, a 1.0 followed by 0.0 500
  // ms later becomes 1.0 − 0.5 = 0.5. With three keys, the raised 0.75 at 250 limits the key at
  // 500 to 0.5. A key outside the range is taken at the nearest bound, so 3.0 limits the next key
  // just as 1.0 would. A release time of zero or below changes nothing but still returns true.
  const ReleaseCase cases[] = {
      {"the Part's fall", 1000, {{0, 1.0}, {500, 0.0}}, {1.0, 0.5}},
      {"the Part's rise", 1000, {{0, 0.0}, {500, 1.0}}, {0.0, 1.0}},
      {"a raised key limits the next", 1000, {{0, 1.0}, {250, 0.0}, {500, 0.0}}, {1.0, 0.75, 0.5}},
      {"a fall slower than the limit", 1000, {{0, 1.0}, {500, 0.6}}, {1.0, 0.6}},
      {"past the release time", 1000, {{0, 1.0}, {2000, 0.0}}, {1.0, 0.0}},
      {"a key above the range counts as the maximum", 1000, {{0, 3.0}, {500, 0.0}}, {3.0, 0.5}},
      {"a key below the range counts as the minimum", 1000, {{0, 1.0}, {500, -2.0}}, {1.0, 0.5}},
      {"a single key", 1000, {{0, 0.5}}, {0.5}},
      {"zero width", 0, {{0, 1.0}, {500, 0.0}}, {1.0, 0.0}},
      {"zero width, neighbouring keys", 0, {{0, 1.0}, {1, 0.0}, {2, 1.0}}, {1.0, 0.0, 1.0}},
      {"a negative time", -1000, {{0, 1.0}, {500, 0.0}}, {1.0, 0.0}},
  };
  for (const ReleaseCase& c : cases) {
    Variable v = WithKeys(kUnit, c.keys);
    EXPECT_TRUE(ForwardRelease(v, c.release)) << c.what;
    ExpectValues(v, c.after, c.what);
  }
  // An empty variable makes ForwardRelease return false.
  Variable empty(kUnit);
  EXPECT_FALSE(ForwardRelease(empty, 1000));
}

TEST(EnvelopeRelease, BackwardLimitsHowFastValuesRiseBeforeAPeak) {
  // BackwardRelease raises each earlier key so that the rise to the next key is at most the range
  // per release time. So a 0 before a 1 reached 500 ms later becomes 1 − 0.5 = 0.5, and with a 0
  // at 250 the keys become 0.5, 0.75, 1. Falls are not limited.
  const ReleaseCase cases[] = {
      {"the Part's rise", 1000, {{0, 0.0}, {500, 1.0}}, {0.5, 1.0}},
      {"a fall", 1000, {{0, 1.0}, {500, 0.0}}, {1.0, 0.0}},
      {"a raised key limits the one before", 1000, {{0, 0.0}, {250, 0.0}, {500, 1.0}}, {0.5, 0.75, 1.0}},
      {"zero width", 0, {{0, 0.0}, {500, 1.0}}, {0.0, 1.0}},
      {"a single key", 1000, {{7, 0.25}}, {0.25}},
  };
  for (const ReleaseCase& c : cases) {
    Variable v = WithKeys(kUnit, c.keys);
    EXPECT_TRUE(BackwardRelease(v, c.release)) << c.what;
    ExpectValues(v, c.after, c.what);
  }
  // On −1 … 1 the limit falls by 2 per release time: 1 − 2 × 0.25 = 0.5.
  Variable opacity = WithKeys(kOpacity, {{0, -1.0}, {250, 1.0}});
  BackwardRelease(opacity, 1000);
  ExpectValues(opacity, {0.5, 1.0}, "opacity");
  Variable empty(kUnit);
  EXPECT_FALSE(BackwardRelease(empty, 1000));
}

TEST(EnvelopeRelease, ReleasesLeaveNoPendingMarks) {
  // The first ForwardRelease gives 1, 0.5, 0: the key at 1000 falls from the raised 0.5 by another
  // 0.5 to 0.
  Variable v = WithKeys(kUnit, {{0, 1.0}, {500, 0.0}, {1000, 0.0}});
  v.Commit();
  ForwardRelease(v, 1000);
  EXPECT_FALSE(v.Pending());
  // The released key is left with state 0, not marked as changed, which is why the Revert below
  // keeps 0.5.
  EXPECT_EQ(v.KeyAt(1).state, 0);
  v.Revert();  // Undo does not restore released keys
  ExpectValues(v, {1.0, 0.5, 0.0}, "after revert");
  // A key that was pending already still goes back to its committed value; the others keep the release.
  v.SetKey(1000, 1.0);
  v.SetKey(0, 0.0);
  BackwardRelease(v, 2000);
  ExpectValues(v, {0.5, 0.75, 1.0}, "backward");
  // Revert returns keys 0 and 1000 to their committed 1.0 and 0.0, while key 500 keeps the
  // released 0.75.
  v.Revert();
  ExpectValues(v, {1.0, 0.75, 0.0}, "reverted");
}

TEST(EnvelopeRelease, DragReleaseTimeIsTheDragAtTheStripsTimeScale) {
  // DragReleaseTime turns a drag of dx on a strip `width` wide showing `span` ms into |dx| × span
  // / width whole ms. For example, 1 × 10000 / 3 = 3333 and 1 × 7 / 1000 = 0. A width of zero or
  // below, or a span of 0, gives 0. Larger results are held at 2147483647, and that includes a
  // drag of INT64_MIN, whose magnitude does not fit in int64.
  struct Case {
    std::int32_t span;
    std::int64_t dx;
    std::int32_t width;
    std::int32_t release;
  } cases[] = {
      {10000, 100, 1000, 1000},
      {10000, -100, 1000, 1000},  // leftward drags count alike
      {10000, 0, 1000, 0},        // a drag of zero width
      {10000, 1, 3, 3333},        // integer arithmetic truncates
      {10000, 2, 3, 6666},
      {7, 1, 1000, 0},
      {10000, 100, 0, 0},  // a strip without width
      {10000, 100, -5, 0},
      {0, 100, 1000, 0},
      {2147483647, 2147483647, 1, 2147483647},  // held to the largest time
      {2147483647, std::numeric_limits<std::int64_t>::min(), 2, 2147483647},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DragReleaseTime(c.span, c.dx, c.width), c.release) << c.span << " " << c.dx << " " << c.width;
  }
}

// ---------------------------------------------------------------------------------------------------------
// CopyKeys

TEST(EnvelopeCopyKeys, ShiftsRescalesAndDropsKeysBeforeTimeZero) {
  // CopyKeys puts the source's keys into the destination, shifting each time by `offset` and
  // rescaling each value from a … b onto the destination's minimum … maximum. Keys −1 and 1 at 500
  // and 1500 with offset 2000 land at 2500 and 3500 as 0 and 1. With offset −2000, a key at 1000
  // would land at −1000 and is dropped, while one landing exactly on 0 stays. A shifted time past
  // 2147483647 is dropped too.
  struct Case {
    const char* what;
    std::vector<TimedValue> source;
    VariableDecl destination;
    std::int64_t offset;
    double a;
    double b;
    bool done;
    std::vector<std::int32_t> times;
    std::vector<double> values;
  } cases[] = {
      {"opacity onto the envelope", {{500, -1}, {1500, 1}}, kUnit, 2000, -1, 1, true, {2500, 3500}, {0, 1}},
      {"the envelope onto opacity", {{0, 0}, {100, 0.5}, {200, 1}}, kOpacity, 0, 0, 1, true, {0, 100, 200}, {-1, 0, 1}},
      {"keys before 0 dropped", {{1000, 0}, {2500, 0.5}, {4000, 1}}, kOpacity, -2000, 0, 1, true, {500, 2000}, {0, 1}},
      {"a key landing on 0 stays", {{2000, 0.25}}, kUnit, -2000, 0, 1, true, {0}, {0.25}},
      {"all keys dropped", {{100, 0.25}}, kUnit, -200, 0, 1, true, {}, {}},
      {"beyond the last time", {{100, 0.25}, {2147483000, 0.5}}, kUnit, 1000, 0, 1, true, {1100}, {0.25}},
      {"an empty range changes nothing", {{100, 0.25}}, kUnit, 0, 1, 1, false, {7}, {0.75}},
      {"no source keys change nothing", {}, kUnit, 0, 0, 1, false, {7}, {0.75}},
  };
  for (const Case& c : cases) {
    // The source's own bounds play no part: the range to rescale from is given.
    Variable source = WithKeys(kUnit, c.source);
    // The destination starts with one committed key at 7. A successful copy removes it, even when
    // every copied key is dropped. A refused copy, with an empty range or no source keys, leaves
    // it as it is.
    Variable destination = WithKeys(c.destination, {{7, 0.75}});
    destination.Commit();
    EXPECT_EQ(CopyKeys(source, destination, c.offset, c.a, c.b), c.done) << c.what;
    EXPECT_EQ(Times(destination), c.times) << c.what;
    ExpectValues(destination, c.values, c.what);
    if (c.done) {
      // The copied keys are new since the last commit: Revert removes them (the old key stays gone).
      destination.Revert();
      EXPECT_EQ(destination.KeyCount(), 0) << c.what;
    }
  }
}

// ---------------------------------------------------------------------------------------------------------
// The envelope of an arrangement

TEST(Envelope, EveryArrangementOwnsOneOutsideItsVariables) {
  test::TestEnv env;
  auto root = Clip::MakeDetachedRoot();
  const Variable& envelope = root->Envelope();
  EXPECT_EQ(envelope.Minimum(), 0);
  EXPECT_EQ(envelope.Maximum(), 1);
  EXPECT_EQ(envelope.Default(), 0);  // fresh
  EXPECT_EQ(envelope.ValueAt(1234), 0);
  // Find returns −1: the envelope's key is not among the arrangement's variables.
  EXPECT_EQ(root->Variables().Find(envelope.Key()), -1);
  auto sub = test::SubArrangement("inner");
  EXPECT_EQ(sub->Envelope().Default(), 0);
  root->Envelope().SetKey(100, 0.7);
  root->Reset();  // as "New Project" does
  EXPECT_EQ(root->Envelope().KeyCount(), 0);
  // After Reset the default is 0.5, not the 0 of a fresh root, and ValueAt with no keys returns
  // that default.
  EXPECT_EQ(root->Envelope().Default(), 0.5);
  EXPECT_EQ(root->Envelope().ValueAt(0), 0.5);
  EXPECT_EQ(root->Envelope().Minimum(), 0);
  EXPECT_EQ(root->Envelope().Maximum(), 1);
  EXPECT_FALSE(root->Envelope().Pending());
}

/// A source with sound (and no picture) for the offer of "Get Audio Envelope".
class SoundOnly : public MediaSource {
 public:
  // Reports sound only and a length of 1000 ms. That length is the end time ResetEnvelope gives
  // the time mapper below.
  bool HasVideo() const override { return false; }
  bool HasAudio() const override { return true; }
  std::int32_t LengthMs() const override { return 1000; }
};

/// An effect with one visible variable, "Opacity" (−1 … 1), as the catalogue's Opacity effect declares it.
std::unique_ptr<TimedObject> OpacityEffect() {
  // The effect declares a heading entry first and Opacity second, so Opacity is not the first
  // entry of its set.
  auto effect = std::make_unique<TimedObject>();
  effect->SetType(kEffectOpacity);
  effect->Variables().Declare(Decl("IDS_EFFECT_VARS", 0, 0, 0, 0, kVarHeading));
  effect->Variables().Declare(kOpacity);
  return effect;
}

/// A root arrangement (length 10 s) with a clip from 2000 to 7000 ms, its clip variables declared.
struct Arrangement {
  std::unique_ptr<Clip> root = Clip::MakeDetachedRoot();
  Clip* sub = nullptr;
  // Auto-adjust is switched off and make_start … make_end are set to the root's 0 … 10000 before
  // Apply. The root time 3000 lies inside the clip's 2000 … 7000.
  Arrangement() {
    root->SetRange(0, 10000);
    auto clip = test::PlainClip("clip", 2000, 5000);
    clip->DeclareClipVariables(true);
    sub = clip.get();
    root->AddSubClip(std::move(clip));
    root->SetAutoAdjust(false);
    root->Record().make_start = 0;
    root->Record().make_end = 10000;
    root->Apply();
    root->SetRootTime(3000);
  }
};

TEST(Envelope, InvertAndFullRangeAreUndoneWithTheArrangement) {
  test::TestEnv env;
  auto root = Clip::MakeDetachedRoot();
  root->Envelope().SetKey(0, 0.2);
  root->Envelope().SetKey(1000, 0.9);
  root->Apply();
  // Apply fixes the two keys, so nothing is pending before the command runs.
  EXPECT_FALSE(root->Pending());
  ASSERT_TRUE(RunEnvelopeCommand(*root, kCmdInvert));
  ExpectValues(root->Envelope(), {0.8, 0.1}, "inverted");
  EXPECT_TRUE(root->Pending());
  // Undo returns to the state of the last Apply.
  root->Undo();
  EXPECT_EQ(Values(root->Envelope()), (std::vector<double>{0.2, 0.9}));
  ASSERT_TRUE(RunEnvelopeCommand(*root, kCmdFullRange));
  ExpectValues(root->Envelope(), {0, 1}, "full range");
  root->Undo();
  EXPECT_EQ(Values(root->Envelope()), (std::vector<double>{0.2, 0.9}));
  // Apply keeps a change: a later Undo has nothing to restore.
  RunEnvelopeCommand(*root, kCmdInvert);
  root->Apply();
  root->Undo();
  ExpectValues(root->Envelope(), {0.8, 0.1}, "applied");
}

TEST(Envelope, ReleaseCommandsUseTheReleaseTimeAndSurviveUndo) {
  test::TestEnv env;
  // Every case starts from values 0, 1, 0, 0 at 0, 500, 1000, 1500. Forward with 1000 lets the
  // fall after the peak reach 0.5 at 1000 and 0 at 1500. Backward raises the key before the peak
  // to 0.5, and Bidirectional does both. With 2000 the limit is 0.25 per 500 ms, giving 0.75 on
  // both sides of the peak and 0.5 at 1500. A time of 0 changes nothing, yet the command still
  // succeeds.
  struct Case {
    StringId command;
    std::int32_t release;
    std::vector<double> after;
  } cases[] = {
      {kCmdForwardRelease, 1000, {0, 1, 0.5, 0}},
      {kCmdBackwardRelease, 1000, {0.5, 1, 0, 0}},
      {kCmdBidirectionalRelease, 1000, {0.5, 1, 0.5, 0}},
      {kCmdBidirectionalRelease, 2000, {0.75, 1, 0.75, 0.5}},
      {kCmdForwardRelease, 0, {0, 1, 0, 0}},
      {kCmdBackwardRelease, 0, {0, 1, 0, 0}},
      {kCmdBidirectionalRelease, 0, {0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    auto root = Clip::MakeDetachedRoot();
    for (const TimedValue k : {TimedValue{0, 0}, TimedValue{500, 1}, TimedValue{1000, 0}, TimedValue{1500, 0}}) {
      root->Envelope().SetKey(k.time, k.value);
    }
    root->Apply();
    EXPECT_TRUE(RunEnvelopeCommand(*root, c.command, c.release)) << c.command << " " << c.release;
    ExpectValues(root->Envelope(), c.after, std::to_string(c.command) + " R=" + std::to_string(c.release));
    // Released values leave no pending marks, so Undo does not bring the old values back.
    root->Undo();
    ExpectValues(root->Envelope(), c.after, std::to_string(c.command) + " after Undo");
  }
}

TEST(Envelope, ToClipStripCopiesTheSelectedVariableOntoTheArrangementsTimeLine) {
  test::TestEnv env;
  // The copy goes from the sub-clip's local time to the arrangement's by adding ArrangementOffset,
  // which is the start minus the clip's offset. So keys at 500 and 1500 land at 2500 and 3500, or
  // at 2200 and 3200 with offset 300. The values −1 and 1 become the envelope's 0 and 1.
  struct Case {
    const char* what;
    int panel;  // 0 own variables, 2 the current video effect's
    std::int32_t offset;
    std::vector<std::int32_t> envelope_times;
  } cases[] = {
      {"the effect's Opacity", 2, 0, {2500, 3500}},
      {"the clip's Pre Effect Opacity", 0, 0, {2500, 3500}},
      // With an offset the sub-clip's local time 0 lies before its start.
      {"an offset clip", 2, 300, {2200, 3200}},
  };
  for (const Case& c : cases) {
    Arrangement a;
    // The offset moves the start with it; the clip is put back at 2000.
    a.sub->SetOffset(c.offset);
    a.sub->SetStart(2000);
    a.root->SetRootTime(3000);
    const StringId id = c.panel == 2 ? kVarOpacity : kVarPreEffectOpacity;
    VariableSet* set = &a.sub->Variables();
    if (c.panel == 2) {
      a.sub->AppendEffect(true, OpacityEffect());
      a.sub->SelectEffect(true, 0);
      set = &a.sub->Effects(true).Current()->Variables();
    }
    set->SetKey(id, 500, -1);
    set->SetKey(id, 1500, 1);
    // The command copies from the variable SelectedVariable reports, so the test first checks that
    // this is the one just keyed.
    ASSERT_EQ(SelectedVariable(*a.sub), set->ById(id)) << c.what;
    EXPECT_EQ(ArrangementOffset(*a.root, *a.sub), 2000 - c.offset) << c.what;
    a.root->Envelope().SetKey(9000, 0.3);  // replaced
    ASSERT_TRUE(RunEnvelopeCommand(*a.root, kCmdToClipStrip)) << c.what;
    EXPECT_EQ(Times(a.root->Envelope()), c.envelope_times) << c.what;
    ExpectValues(a.root->Envelope(), {0, 1}, c.what);
    EXPECT_EQ(set->ById(id)->KeyCount(), 2) << c.what;  // the source keeps its keys
    // The copy is part of the undo step.
    a.root->Undo();
    EXPECT_EQ(a.root->Envelope().KeyCount(), 0) << c.what;
  }
}

TEST(Envelope, FromClipStripDropsKeysBeforeTheSubClipsTimeZero) {
  test::TestEnv env;
  Arrangement a;
  a.sub->AppendEffect(true, OpacityEffect());
  a.sub->SelectEffect(true, 0);
  Variable* opacity = a.sub->Effects(true).Current()->Variables().ById(kVarOpacity);
  opacity->SetKey(4000, 0.3);  // replaced by the copy
  a.root->Apply();
  // The envelope keys at 1000, 2500 and 4000 are set after Apply. The copy subtracts the
  // sub-clip's start 2000 and rescales 0 … 1 onto Opacity's −1 … 1, so 0.5 becomes 0 and 1 stays
  // 1.
  for (const TimedValue k : {TimedValue{1000, 0}, TimedValue{2500, 0.5}, TimedValue{4000, 1}}) {
    a.root->Envelope().SetKey(k.time, k.value);
  }
  ASSERT_TRUE(RunSubClipCommand(*a.root, *a.sub, kCmdFromClipStrip));
  // The sub-clip starts at 2000: the key at 1000 falls before its time 0.
  EXPECT_EQ(Times(*opacity), (std::vector<std::int32_t>{500, 2000}));
  ExpectValues(*opacity, {0, 1}, "opacity");
  // The envelope itself keeps all three keys.
  EXPECT_EQ(a.root->Envelope().KeyCount(), 3);
  EXPECT_TRUE(a.sub->Pending());
  // Undo removes the copied keys.
  a.root->Undo();
  EXPECT_EQ(opacity->KeyCount(), 0);
}

TEST(Envelope, ResetEnvelopeResetsTheTimeMapperOrClearsTheSelectedVariable) {
  test::TestEnv env;
  Arrangement a;
  // The time mapper as the selected variable: two keys, 0 at 0 and 1 at the source length.
  Clip* movie = nullptr;
  {
    auto clip = test::PlainClip("movie", 0, 4000);
    clip->DeclareClipVariables(true);
    clip->SetSources(nullptr, nullptr, std::make_unique<SoundOnly>());
    movie = clip.get();
    a.root->AddSubClip(std::move(clip));
  }
  // These three mapper keys are discarded by the reset.
  movie->Variables().SetKey(kVarClipTimeMapper, 100, 0.3);
  movie->Variables().SetKey(kVarClipTimeMapper, 200, 0.6);
  movie->Variables().SetKey(kVarClipTimeMapper, 300, 0.9);
  ASSERT_EQ(SelectedVariable(*movie)->Id(), kVarClipTimeMapper);
  ASSERT_TRUE(RunSubClipCommand(*a.root, *movie, kCmdResetEnvelope));
  const Variable* mapper = movie->Variables().ById(kVarClipTimeMapper);
  // The mapper is reset to two keys rather than emptied: 0 at time 0 and 1 at 1000, the SoundOnly
  // length.
  EXPECT_EQ(Times(*mapper), (std::vector<std::int32_t>{0, 1000}));
  EXPECT_EQ(Values(*mapper), (std::vector<double>{0, 1}));
  // Another variable loses all its keys.
  a.sub->Variables().SetKey(kVarPreEffectOpacity, 100, 0.3);
  a.sub->Variables().SetKey(kVarPreEffectOpacity, 900, 0.5);
  // The arrangement-level command acts on the current clip, which is set here to a.sub.
  a.root->SetCurrentClip(a.sub);
  ASSERT_TRUE(RunEnvelopeCommand(*a.root, kCmdResetEnvelope));
  EXPECT_EQ(a.sub->Variables().ById(kVarPreEffectOpacity)->KeyCount(), 0);
  // An effect's variable named like nothing of the clip is cleared too.
  a.sub->AppendEffect(true, OpacityEffect());
  a.sub->SelectEffect(true, 0);
  a.sub->Effects(true).Current()->Variables().SetKey(kVarOpacity, 10, 0.5);
  ASSERT_TRUE(RunSubClipCommand(*a.root, *a.sub, kCmdResetEnvelope));
  EXPECT_EQ(a.sub->Effects(true).Current()->Variables().ById(kVarOpacity)->KeyCount(), 0);
}

// ---------------------------------------------------------------------------------------------------------
// Offers

/// What an arrangement's state is for the offers.
struct Situation {
  // One row of the offer table: what the arrangement holds, and the commands expected to be
  // offered, listed in the order of `all`.
  const char* what;
  bool envelope_keys;
  bool current_has_sound;
  bool selected_keys;
  std::vector<StringId> offered;  // in the order 173, 174, 175, 176, 177, 178, 179, 180, 208
};

TEST(Envelope, CommandsAreOfferedUnderThePartsConditions) {
  test::TestEnv env;
  // The commands checked, in the order the offered list is built.
  const StringId all[] = {kCmdGetAudioEnvelope,     kCmdInvert,         kCmdToClipStrip,
                          kCmdFromClipStrip,        kCmdForwardRelease, kCmdBackwardRelease,
                          kCmdBidirectionalRelease, kCmdFullRange,      kCmdResetEnvelope};
  // ResetEnvelope is offered in every row. Keys on the envelope add Invert, FromClipStrip, the
  // three releases and FullRange. A clip with sound adds GetAudioEnvelope, and a key on the clip's
  // variable adds ToClipStrip.
  const Situation cases[] = {
      {"nothing", false, false, false, {kCmdResetEnvelope}},
      {"envelope keys",
       true,
       false,
       false,
       {kCmdInvert, kCmdFromClipStrip, kCmdForwardRelease, kCmdBackwardRelease, kCmdBidirectionalRelease, kCmdFullRange,
        kCmdResetEnvelope}},
      {"a clip with sound", false, true, false, {kCmdGetAudioEnvelope, kCmdResetEnvelope}},
      {"selected keys", false, false, true, {kCmdToClipStrip, kCmdResetEnvelope}},
      {"everything",
       true,
       true,
       true,
       {kCmdGetAudioEnvelope, kCmdInvert, kCmdToClipStrip, kCmdFromClipStrip, kCmdForwardRelease, kCmdBackwardRelease,
        kCmdBidirectionalRelease, kCmdFullRange, kCmdResetEnvelope}},
  };
  for (const Situation& s : cases) {
    auto root = Clip::MakeDetachedRoot();
    auto clip = test::PlainClip("c", 0, 1000);
    clip->DeclareClipVariables(false);
    if (s.current_has_sound) clip->SetSources(nullptr, nullptr, std::make_unique<SoundOnly>());
    if (s.selected_keys) clip->Variables().SetKey(kVarPreEffectOpacity, 0, 0.5);
    root->AddSubClip(std::move(clip));
    if (s.envelope_keys) root->Envelope().SetKey(0, 0.5);
    std::vector<StringId> offered;
    for (StringId c : all) {
      if (EnvelopeCommandOffered(*root, c)) offered.push_back(c);
    }
    EXPECT_EQ(offered, s.offered) << s.what;
    // Not offered: not run, nothing changes.
    for (StringId c : all) {
      // Each refused command gets a release time of 1000, so a release that did run would have a
      // non-zero time to act with. The key count must stay the same.
      if (EnvelopeCommandOffered(*root, c) || c == kCmdGetAudioEnvelope) continue;
      const int keys = root->Envelope().KeyCount();
      EXPECT_FALSE(RunEnvelopeCommand(*root, c, 1000)) << s.what << " " << c;
      EXPECT_EQ(root->Envelope().KeyCount(), keys);
    }
  }
}

TEST(Envelope, MenusListTheOfferedCommandsInTheirOrder) {
  test::TestEnv env;
  auto root = Clip::MakeDetachedRoot();
  auto clip = test::PlainClip("c", 0, 1000);
  clip->DeclareClipVariables(false);
  clip->SetSources(nullptr, nullptr, std::make_unique<SoundOnly>());
  Clip* c = clip.get();
  root->AddSubClip(std::move(clip));
  // With only a sound source, the envelope menu holds GetAudioEnvelope, the release menu is empty,
  // and the sub-clip menu holds only ResetEnvelope. Once the envelope and the clip's variable have
  // keys, the menus follow their own order, which differs from the offer table: Invert and
  // FullRange come before GetAudioEnvelope, and FromClipStrip comes before ToClipStrip.
  EXPECT_EQ(EnvelopeMenuCommands(*root), (std::vector<StringId>{kCmdGetAudioEnvelope}));
  EXPECT_TRUE(ReleaseMenuCommands(*root).empty());
  EXPECT_EQ(SubClipMenuCommands(*root, *c), (std::vector<StringId>{kCmdResetEnvelope}));
  root->Envelope().SetKey(0, 0.5);
  c->Variables().SetKey(kVarPreEffectOpacity, 0, 0.5);
  EXPECT_EQ(EnvelopeMenuCommands(*root), (std::vector<StringId>{kCmdInvert, kCmdFullRange, kCmdGetAudioEnvelope}));
  EXPECT_EQ(ReleaseMenuCommands(*root),
            (std::vector<StringId>{kCmdForwardRelease, kCmdBackwardRelease, kCmdBidirectionalRelease}));
  EXPECT_EQ(SubClipMenuCommands(*root, *c),
            (std::vector<StringId>{kCmdFromClipStrip, kCmdToClipStrip, kCmdResetEnvelope}));
}

TEST(Envelope, NoSelectedVariableNoSubClipCommands) {
  test::TestEnv env;
  // Each case prepares a clip for which SelectedVariable returns null: one with no variables, one
  // whose last-keyed variable is hidden, and one whose video panel lost its selected effect.
  struct Case {
    const char* what;
    void (*prepare)(Clip& clip);
  } cases[] = {
      {"a clip without variables", [](Clip&) {}},
      {"a hidden variable keyed last",
       [](Clip& c) {
         c.DeclareClipVariables(false);
         c.Variables().Declare(Decl("IDS_HIDDEN", 1000, 0, 1, 0, kVarHidden));
         c.Variables().SetKey("IDS_HIDDEN", 0, 0.5);
       }},
      {"the video panel after its effect was deleted",
       [](Clip& c) {
         c.DeclareClipVariables(false);
         c.AppendEffect(true, OpacityEffect());
         c.SelectEffect(true, 0);
         c.DeleteEffect(true, 0);
       }},
  };
  for (const Case& k : cases) {
    auto root = Clip::MakeDetachedRoot();
    auto clip = test::PlainClip("c", 0, 1000);
    k.prepare(*clip);
    Clip* c = clip.get();
    root->AddSubClip(std::move(clip));
    // The envelope has keys, so empty menus here come from the missing selection and not from an
    // empty envelope.
    root->Envelope().SetKey(0, 0.5);
    EXPECT_EQ(SelectedVariable(*c), nullptr) << k.what;
    EXPECT_TRUE(SubClipMenuCommands(*root, *c).empty()) << k.what;
    EXPECT_FALSE(RunSubClipCommand(*root, *c, kCmdResetEnvelope)) << k.what;
  }
  // A clip that is not a sub-clip of the arrangement, and an arrangement that is no container.
  auto root = Clip::MakeDetachedRoot();
  root->Envelope().SetKey(0, 0.5);
  auto stranger = test::PlainClip("s", 0, 1000);
  stranger->DeclareClipVariables(false);
  EXPECT_TRUE(SubClipMenuCommands(*root, *stranger).empty());
  EXPECT_FALSE(RunSubClipCommand(*root, *stranger, kCmdResetEnvelope));
  // A PlainClip is no container, so even with envelope keys it offers no envelope commands, and
  // Invert leaves its key at 0.5.
  stranger->Envelope().SetKey(0, 0.5);
  EXPECT_TRUE(EnvelopeMenuCommands(*stranger).empty());
  EXPECT_FALSE(RunEnvelopeCommand(*stranger, kCmdInvert));
  EXPECT_EQ(stranger->Envelope().KeyAt(0).value, 0.5);
  // Apply is not an envelope command: IsEnvelopeCommand says so, and RunEnvelopeCommand refuses
  // it.
  EXPECT_FALSE(IsEnvelopeCommand(kCmdApply));
  EXPECT_FALSE(RunEnvelopeCommand(*root, kCmdApply));
}

TEST(Envelope, GetAudioEnvelopeRunsThroughTheRenderersHook) {
  test::TestEnv env;
  auto root = Clip::MakeDetachedRoot();
  auto clip = test::PlainClip("c", 0, 1000);
  clip->SetSources(nullptr, nullptr, std::make_unique<SoundOnly>());
  root->AddSubClip(std::move(clip));
  root->Apply();
  ASSERT_TRUE(EnvelopeCommandOffered(*root, kCmdGetAudioEnvelope));
  // Without a renderer the sound cannot be heard: offered, but not done.
  Factories().audio_envelope = nullptr;
  EXPECT_FALSE(RunEnvelopeCommand(*root, kCmdGetAudioEnvelope));
  EXPECT_FALSE(root->Pending());
  // The hook receives the arrangement, and its return value becomes the command's result. Setting
  // a key at 15 leaves the arrangement pending.
  Factories().audio_envelope = [](Clip& arrangement) { return arrangement.Envelope().SetKey(15, 0.25); };
  EXPECT_TRUE(RunEnvelopeCommand(*root, kCmdGetAudioEnvelope));
  EXPECT_EQ(Times(root->Envelope()), (std::vector<std::int32_t>{15}));
  EXPECT_TRUE(root->Pending());
  // A hook that reports failure makes the command fail too.
  Factories().audio_envelope = [](Clip&) { return false; };
  EXPECT_FALSE(RunEnvelopeCommand(*root, kCmdGetAudioEnvelope));
  Factories().audio_envelope = nullptr;
}

}  // namespace
}  // namespace corvex
