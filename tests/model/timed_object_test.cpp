/*
 * Drives a timed object through its variable commands, value setting, switch toggling, key
 * deletion, key navigation, offset changes, apply and undo, and time clamping. Each test builds
 * either an Owner, whose constructor declares the rectangle variables, or a bare TimedObject given
 * its own declarations. It then sets the current time and calls a command. The test checks the
 * bits the command returns, the value at the current time and the keys the variable holds.
 * Commands that set keys write them at the current time set beforehand.
 */
#include "model/timed_object.h"

#include <gtest/gtest.h>

#include "model/clip_tables.h"

namespace corvex {
namespace {

/// A timed object with the rectangle variables, as the root of its own tree.
class Owner : public TimedObject {
 public:
  // Declares kRectangleVariables into the inherited variables_ member, so that ids 45 and 49 exist
  // with bounds of 0 to 1 and -20 to 20, as the tests below expect.
  Owner() { variables_.DeclareAll(kRectangleVariables); }
};

TEST(TimedObject, ContextCommandsActAtTheCurrentTime) {
  Owner o;
  o.SetCurrentTime(1000);
  struct Case {
    VariableCommand command;
    double value;
  };
  for (const Case c : {Case{VariableCommand::kMinimum, -20}, Case{VariableCommand::kMaximum, 20},
                       Case{VariableCommand::kDefault, 0}}) {
    // Each command writes a key of id 49 at time 1000 and sets bit 0x10 of the result. Minimum,
    // maximum and default read -20, 20 and 0.
    EXPECT_EQ(o.RunVariableCommand(49, c.command) & 0x10, 0x10);
    EXPECT_DOUBLE_EQ(o.GetValue(49), c.value);
    EXPECT_TRUE(o.HasKeyAt(49));
  }
  // All three commands write at the same time, so each replaces the key before it and one key
  // remains.
  EXPECT_EQ(o.Variables().ById(49)->KeyCount(), 1);
  // An undeclared id returns 0.
  EXPECT_EQ(o.RunVariableCommand(12345, VariableCommand::kDefault), 0);
}

TEST(TimedObject, SettingAValueNowKeysItWithinTheBounds) {
  Owner o;
  o.SetCurrentTime(1500);
  struct Case {
    StringId id;
    double asked;
    double kept;
  } cases[] = {{45, 0.25, 0.25}, {45, 1.5, 1.0}, {45, -0.5, 0.0}, {49, -25, -20}, {49, 7.5, 7.5}};
  // Values outside the bounds are limited before storing. For id 45, 1.5 becomes 1.0 and -0.5
  // becomes 0.0. For id 49, -25 becomes -20.
  for (const Case& c : cases) {
    EXPECT_EQ(o.SetValueNow(c.id, c.asked) & 0x10, 0x10) << c.id << " " << c.asked;
    const Variable& v = *o.Variables().ById(c.id);
    ASSERT_TRUE(v.HasKeyAt(1500));
    // The stored key itself holds the limited value, not only its evaluation.
    bool exact = false;
    EXPECT_DOUBLE_EQ(v.KeyAt(v.Lookup(1500, &exact)).value, c.kept) << c.id << " " << c.asked;
    // Setting a value also makes that id the set's current variable.
    EXPECT_EQ(o.Variables().CurrentVariable(), c.id);
  }
  // Three writes to id 45 at time 1500 leave one key, because each replaces the last.
  EXPECT_EQ(o.Variables().ById(45)->KeyCount(), 1);
  EXPECT_EQ(o.SetValueNow(12345, 1), 0);
}

TEST(TimedObject, ASwitchTurnsOverAtHalf) {
  // A single switch declaration: id 388, range 0 to 1, default 0, no colours.
  static constexpr VariableDecl kSwitch[] = {{"IDS_STR_ITALIC", 388, 0, 1, 0, -1, -1, kVarSwitch}};
  struct Case {
    double before;
    double after;
  } cases[] = {{0.0, 1.0}, {0.49, 1.0}, {0.5, 0.0}, {1.0, 0.0}};
  // A value below 0.5 turns to 1, and one at 0.5 or above turns to 0. The toggle adds a key at
  // time 700 and leaves the key at time 0 with its old value.
  for (const Case& c : cases) {
    TimedObject o;
    o.Variables().DeclareAll(kSwitch);
    o.SetCurrentTime(700);
    o.Variables().SetKey(388, 0, c.before);
    EXPECT_EQ(o.ToggleSwitch(388) & 0x10, 0x10);
    EXPECT_DOUBLE_EQ(o.GetValue(388), c.after) << c.before;
    EXPECT_TRUE(o.HasKeyAt(388));
    EXPECT_DOUBLE_EQ(o.GetValueAt(0, 388), c.before);
  }
  TimedObject none;
  // With nothing declared, the toggle returns 0.
  EXPECT_EQ(none.ToggleSwitch(388), 0);
}

TEST(TimedObject, DeletionsNeedAKeyAtTheCurrentTime) {
  Owner o;
  Variable* v = o.Variables().ById(45);
  // Keys at times 0, 1000, 2000 and 3000 carry the values 0, 0.25, 0.5 and 0.75.
  for (int t : {0, 1000, 2000, 3000}) v->SetKey(t, t / 4000.0);
  o.SetCurrentTime(1500);
  // No key sits at 1500, so both deletions return 0 and all four keys stay.
  EXPECT_EQ(o.RunVariableCommand(45, VariableCommand::kDelete), 0);
  EXPECT_EQ(o.RunVariableCommand(45, VariableCommand::kDeletePrevious), 0);
  EXPECT_EQ(v->KeyCount(), 4);
  o.SetCurrentTime(2000);
  // At 2000, deleting the following keys removes the key at 3000. Deleting the previous keys then
  // removes those at 0 and 1000, which leaves the key at 2000 for kDelete.
  EXPECT_NE(o.RunVariableCommand(45, VariableCommand::kDeleteFollowing), 0);
  EXPECT_EQ(v->KeyCount(), 3);
  EXPECT_NE(o.RunVariableCommand(45, VariableCommand::kDeletePrevious), 0);
  EXPECT_EQ(v->KeyCount(), 1);
  EXPECT_NE(o.RunVariableCommand(45, VariableCommand::kDelete), 0);
  EXPECT_EQ(v->KeyCount(), 0);
}

TEST(TimedObject, UseValueStartToEndAndKeyNavigation) {
  Owner o;
  o.Variables().SetKey(45, 1000, 0.2);
  o.Variables().SetKey(45, 3000, 0.6);
  o.Variables().SetKey(50, 5000, 0.5);
  o.SetCurrentTime(2000);
  // From time 2000 the next key of id 45 is at 3000. The command moves the current time there and
  // returns 0x80.
  EXPECT_EQ(o.RunVariableCommand(45, VariableCommand::kNextKeyValue), 0x80);
  EXPECT_EQ(o.CurrentTime(), 3000);
  EXPECT_EQ(o.GotoNextKeyFrame(), 0x80);  // over all visible variables
  EXPECT_EQ(o.CurrentTime(), 5000);
  // No key of any variable lies after 5000, so the call returns 0 and the time stays.
  EXPECT_EQ(o.GotoNextKeyFrame(), 0);
  EXPECT_EQ(o.GotoPreviousKeyFrame(), 0x80);
  EXPECT_EQ(o.CurrentTime(), 3000);
  EXPECT_EQ(o.RunVariableCommand(45, VariableCommand::kPreviousKeyValue), 0x80);
  EXPECT_EQ(o.CurrentTime(), 1000);
  // At 1000 id 45 has no earlier key, so the call returns 0.
  EXPECT_EQ(o.RunVariableCommand(45, VariableCommand::kPreviousKeyValue), 0);
  o.SetCurrentTime(2000);
  // At 2000 the value interpolated between 0.2 and 0.6 is 0.4. The command replaces all keys with
  // one key of that value, so the variable reads 0.4 at any time.
  o.RunVariableCommand(45, VariableCommand::kUseValueStartToEnd);
  const Variable* v = o.Variables().ById(45);
  ASSERT_EQ(v->KeyCount(), 1);
  EXPECT_NEAR(v->ValueAt(0), 0.4, 1e-12);
  EXPECT_NEAR(v->ValueAt(99999), 0.4, 1e-12);
}

TEST(TimedObject, SetOffsetKeepsTheEndAndApplyUndoGoThroughTheSet) {
  Owner o;
  o.SetRange(1000, 3000);
  // Moving the start 200 ms later shortens the length by 200, so the end stays at 4000: 1000 +
  // 3000 = 1200 + 2800.
  EXPECT_EQ(o.SetOffset(200), 0x10);
  EXPECT_EQ(o.GetStart(), 1200);
  EXPECT_EQ(o.GetLength(), 2800);
  o.Variables().SetKey(45, 0, 0.5);
  // Undo drops a key set since the last Apply. After Apply, the key survives Undo.
  o.Undo();
  EXPECT_EQ(o.Variables().ById(45)->KeyCount(), 0);
  o.Variables().SetKey(45, 0, 0.5);
  o.Apply();
  o.Undo();
  EXPECT_EQ(o.Variables().ById(45)->KeyCount(), 1);
  // Times held to the 32-bit range instead of overflowing.
  o.SetRange(2147483000, 1000);
  o.SetCurrentTime(-2147483000);
  // The range's end would lie past INT32_MAX. A current time of -2147483000 reads back as
  // INT32_MIN.
  EXPECT_EQ(o.CurrentTime(), -2147483647 - 1);
}

}  // namespace
}  // namespace corvex
