// TimedObject: everything that lives on a time line and owns key-framed variables (clips and effects).
#pragma once

#include <cstdint>

#include "app/element.h"
#include "model/time_grid.h"
#include "model/variable.h"

namespace corvex {

/// The commands of one variable's context menu in the variables panel; each acts at the current time.
enum class VariableCommand {
  kDefault,             ///< a key holding the default
  kMinimum,             ///< a key holding the minimum
  kMaximum,             ///< a key holding the maximum
  kDelete,              ///< the key at the current time
  kDeletePrevious,      ///< the keys before the one at the current time
  kDeleteFollowing,     ///< the keys after the one at the current time
  kUseValueStartToEnd,  ///< one key with the current value: constant over the whole time line
  kNextKeyValue,        ///< move the root time to this variable's next key
  kPreviousKeyValue,    ///< … to its previous key
};

/// A control with a type, a time grid and a set of variables evaluated at its local time.
class TimedObject : public Control {
 public:
  TimedObject() = default;
  ~TimedObject() override = default;

  StringId Type() const { return type_; }
  void SetType(StringId type) { type_ = type; }
  TimeGrid& Grid() { return grid_; }
  const TimeGrid& Grid() const { return grid_; }
  VariableSet& Variables() { return variables_; }
  const VariableSet& Variables() const { return variables_; }

  /// Local time = parent time + offset − start; the variables follow.
  int SetCurrentTime(std::int32_t parent_time) override;

  /// Moves the local time at the start to `o` while the end stays: start and length change by the same
  /// amount; the root time is sent again. Returns 0x10.
  virtual int SetOffset(std::int32_t o);
  virtual std::int32_t GetOffset() const { return offset_; }
  /// The value of `id` at the current time with its bounds; 0 when there is no such variable.
  virtual int GetVariableParts(StringId id, double* value, double* minimum, double* maximum) const;
  virtual double GetValueAt(std::int32_t t, StringId id) const;
  /// Value of `id` at the current time (0.0 when not declared).
  virtual double GetValue(StringId id) const;
  virtual bool HasKeyAt(StringId id) const;
  /// Deletes the key at the current time; 0x10 through ProcessResult, 0 when there is none.
  virtual int DeleteKey(StringId id);
  virtual int DeletePreviousKeys(StringId id);
  virtual int DeleteFollowingKeys(StringId id);
  /// Moves the root time to the next (previous) key of `id`; 0 when there is none.
  virtual int GotoNextKey(StringId id);
  virtual int GotoPreviousKey(StringId id);
  /// Sets a key of `id` at the current time holding `value` limited to the variable's bounds (what a drag
  /// on its slider does); 0x10 through ProcessResult, 0 when there is no such variable.
  int SetValueNow(StringId id, double value);
  /// Turns switch `id` over at the current time: a key of 0 when it is on (0.5 or more), of 1 when it is off;
  /// 0x10 through ProcessResult, 0 when there is no such variable.
  int ToggleSwitch(StringId id);
  virtual bool Reserved() { return false; }
  /// Runs a context command of variable `id`; 0 when there is no such variable or nothing to do,
  /// otherwise the result flags.
  int RunVariableCommand(StringId id, VariableCommand command);
  /// Moves the root time to the nearest key after (before) the current time over all visible variables;
  /// 0 when there is none.
  int GotoNextKeyFrame();
  int GotoPreviousKeyFrame();

  /// Commits pending changes; returns 0x80.
  virtual int Apply();
  /// Drops pending changes; returns 0x80.
  virtual int Undo();
  /// Back to the defaults; returns 1.
  virtual int Reset();

 protected:
  StringId type_ = 0;
  TimeGrid grid_;
  VariableSet variables_;
};

}  // namespace corvex
