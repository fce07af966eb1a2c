/*
 * Evaluates and edits the key-framed variables of an object at its current time, and moves that
 * time between key frames. Edits return ProcessResult(kResultChanged) and jumps return what
 * MoveRootTime gives. Apply and Undo commit or revert the grid and every variable together and
 * clear the pending state.
 */
#include "model/timed_object.h"

#include <algorithm>

#include "app/time_math.h"

namespace corvex {

int TimedObject::SetCurrentTime(std::int32_t parent_time) {
  const int r = Element::SetCurrentTime(parent_time);
  // The base class computes current_time_ first, and the variables then take that local time.
  variables_.SetCurrentTime(current_time_);
  return r;
}

int TimedObject::SetOffset(std::int32_t o) {
  // The delta is taken against the old offset, so start and length are adjusted before offset_ is
  // replaced.
  const std::int32_t delta = TimeSum(o, 0, offset_);
  SetStart(TimeSum(start_, delta));
  SetLength(TimeSum(length_, 0, delta));
  offset_ = o;
  MoveRootTime(0);
  return kResultChanged;
}

int TimedObject::GetVariableParts(StringId id, double* value, double* minimum, double* maximum) const {
  double v = 0, lo = 0, hi = 0;
  // When the variable is unknown the function returns 0 and the outputs are left as they were.
  // Null output pointers are skipped.
  if (!variables_.ValueAndBounds(id, current_time_, &v, &lo, &hi)) return 0;
  if (value) *value = v;
  if (minimum) *minimum = lo;
  if (maximum) *maximum = hi;
  return 1;
}

double TimedObject::GetValueAt(std::int32_t t, StringId id) const {
  return variables_.ValueAt(id, t);
}

double TimedObject::GetValue(StringId id) const {
  return variables_.ValueAt(id, current_time_);
}

bool TimedObject::HasKeyAt(StringId id) const {
  const Variable* v = variables_.ById(id);
  return v && v->HasKeyAt(current_time_);
}

int TimedObject::DeleteKey(StringId id) {
  Variable* v = variables_.ById(id);
  // The function does nothing unless a key sits exactly at the current time.
  if (!v || !v->HasKeyAt(current_time_)) return 0;
  v->DeleteKeyAt(current_time_);
  return ProcessResult(kResultChanged);
}

int TimedObject::DeletePreviousKeys(StringId id) {
  Variable* v = variables_.ById(id);
  if (!v) return 0;
  // This reports a change even when there were no earlier keys to delete.
  v->DeletePreviousValues(current_time_);
  return ProcessResult(kResultChanged);
}

int TimedObject::DeleteFollowingKeys(StringId id) {
  Variable* v = variables_.ById(id);
  if (!v) return 0;
  v->DeleteFollowingValues(current_time_);
  return ProcessResult(kResultChanged);
}

int TimedObject::GotoNextKey(StringId id) {
  const Variable* v = variables_.ById(id);
  if (!v) return 0;
  const auto next = v->NextKeyTime(current_time_);
  if (!next) return 0;
  // The root time is moved by the distance from the current time to the key.
  return MoveRootTime(TimeSum(*next, 0, current_time_));
}

int TimedObject::GotoPreviousKey(StringId id) {
  const Variable* v = variables_.ById(id);
  if (!v) return 0;
  const auto previous = v->PreviousKeyTime(current_time_);
  if (!previous) return 0;
  return MoveRootTime(TimeSum(*previous, 0, current_time_));
}

int TimedObject::SetValueNow(StringId id, double value) {
  const Variable* v = variables_.ById(id);
  if (!v) return 0;
  // The key holds what the panel shows: a value outside the bounds would be stored but never evaluated.
  const double kept = std::clamp(value, std::min(v->Minimum(), v->Maximum()), std::max(v->Minimum(), v->Maximum()));
  return variables_.SetKey(id, current_time_, kept) ? ProcessResult(kResultChanged) : 0;
}

int TimedObject::ToggleSwitch(StringId id) {
  const Variable* v = variables_.ById(id);
  if (!v) return 0;
  // A value of 0.5 or above counts as on. For example, 0.7 writes a key of 0.0.
  const bool on = v->ValueAt(current_time_) >= 0.5;
  return variables_.SetKey(id, current_time_, on ? 0.0 : 1.0) ? ProcessResult(kResultChanged) : 0;
}

int TimedObject::RunVariableCommand(StringId id, VariableCommand command) {
  Variable* v = variables_.ById(id);
  if (!v) return 0;
  switch (command) {
    case VariableCommand::kDefault:
      return variables_.SetKey(id, current_time_, v->Default()) ? ProcessResult(kResultChanged) : 0;
    case VariableCommand::kMinimum:
      return variables_.SetKey(id, current_time_, v->Minimum()) ? ProcessResult(kResultChanged) : 0;
    case VariableCommand::kMaximum:
      return variables_.SetKey(id, current_time_, v->Maximum()) ? ProcessResult(kResultChanged) : 0;
    case VariableCommand::kDelete: return DeleteKey(id);
    // Unlike calling DeletePreviousKeys directly, the menu form needs a key at the current time.
    case VariableCommand::kDeletePrevious: return v->HasKeyAt(current_time_) ? DeletePreviousKeys(id) : 0;
    case VariableCommand::kDeleteFollowing: return v->HasKeyAt(current_time_) ? DeleteFollowingKeys(id) : 0;
    case VariableCommand::kUseValueStartToEnd:
      v->UseValueStartToEnd(current_time_);
      return ProcessResult(kResultChanged);
    case VariableCommand::kNextKeyValue: return GotoNextKey(id);
    case VariableCommand::kPreviousKeyValue: return GotoPreviousKey(id);
  }
  return 0;
}

int TimedObject::GotoNextKeyFrame() {
  const auto next = variables_.NextKeyTime();
  return next ? MoveRootTime(TimeSum(*next, 0, current_time_)) : 0;
}

int TimedObject::GotoPreviousKeyFrame() {
  const auto previous = variables_.PreviousKeyTime();
  return previous ? MoveRootTime(TimeSum(*previous, 0, current_time_)) : 0;
}

int TimedObject::Apply() {
  grid_.Commit();
  variables_.CommitAll();
  pending_ = 0;
  return kResultRedraw;
}

int TimedObject::Undo() {
  grid_.Revert();
  variables_.RevertAll();
  pending_ = 0;
  return kResultRedraw;
}

// Only the grid returns to its defaults, and the variables are untouched. Because RestoreDefaults
// also overwrites the grid's backup, a later Undo does not bring back the earlier grid.
int TimedObject::Reset() {
  grid_.RestoreDefaults();
  pending_ = 1;
  return 1;
}

}  // namespace corvex
