/*
 * Turns the grid settings into a step length in milliseconds and snaps times to it, and edits
 * those settings through the grid panel's commands. The settings have an undo copy: SetTempo and
 * Choose set the pending flag, Commit copies the settings into the backup and Revert copies the
 * backup back. OnCommand asks for a new value through the GridQuestions hook, then sends the grid
 * caption to the parent, which takes the grid from here.
 */
#include "model/time_grid.h"

#include <algorithm>
#include <cmath>

#include "app/global_settings.h"
#include "app/ids.h"

namespace corvex {

namespace {
constexpr StringId kGridCaption = kCmdMusicTimeChange;
constexpr StringId kControlCaptions[5] = {kCmdBeatsPerMinute, kCmdUnitSize, kCmdGridSlash, kCmdUnitsPerBar,
                                          kCmdQuantize};
constexpr int kUnitSizes[] = {1, 2, 4, 8, 16, 32, 64};
constexpr int kUnitsPerBar[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
}  // namespace

TimeGrid::TimeGrid() = default;

void TimeGrid::AttachTo(Element* owner, SurfaceManager* surfaces, Application* application) {
  Attach(owner, surfaces, application, kGridCaption, kGridCaption);
  // The grid is attached before its five controls so that they can be attached with it as their
  // parent.
  for (int i = 0; i < 5; ++i)
    controls_[i].Attach(this, surfaces, application, kControlCaptions[i], kControlCaptions[i]);
  RestoreDefaults();
}

// The backup is overwritten too, so a Revert after this does not bring back the earlier settings.
void TimeGrid::RestoreDefaults() {
  settings_ = GridSettings{};
  backup_ = settings_;
  grid_pending_ = false;
}

double TimeGrid::Step() const {
  // A tempo outside the dialog's range can only come from a damaged file; it counts as 60.
  const double bpm = settings_.beats_per_minute;
  // Any positive tempo counts, however slow (a file may hold one below 1: the step is then long, which is
  // harmless); none at all falls back to one beat a second.
  const double beat = std::isfinite(bpm) && bpm > 0.0 ? 60000.0 / bpm : 1000.0;
  // Worked example for the musical modes: at 120 beats per minute a beat is 500 ms, and a bar of 3
  // eighths is 500 * 3 * 4 / 8 = 750 ms.
  switch (settings_.quantize) {
    case kQuantizeSec100: return 10;
    case kQuantizeSec30: return 1000.0 / 30;
    case kQuantizeSec25: return 40;
    case kQuantizeSec24: return 1000.0 / 24;
    case kQuantizeSec20: return 50;
    case kQuantizeSec15: return 1000.0 / 15;
    case kQuantizeSec10: return 100;
    case kQuantizeSecond: return 1000;
    case kQuantizeBar:
      // A unit size of 0 can only come from a damaged file; the bar then counts as quarter notes.
      return beat * settings_.units_per_bar * 4 / (settings_.unit_size != 0 ? settings_.unit_size : 4);
    case kQuantizeHalf: return beat * 2;
    case kQuantizeQuarter: return beat;
    case kQuantizeEighth: return beat * 0.5;
    case kQuantizeSixteenth: return beat * 0.25;
    case kQuantize32nd: return beat * 0.125;
    case kQuantize64th: return beat * 0.0625;
    default: return 100;
  }
}

std::int32_t TimeGrid::Snap(std::int32_t t) const {
  if (settings_.quantize == kQuantizeOff) return t;
  const double step = Step();
  if (!(step > 0) || !std::isfinite(step)) return t;
  // Adding just under half a step before truncating rounds to the nearest step. With a step of
  // 250, t = 370 gives trunc(1.98) = 1, so 250, and t = 380 gives trunc(2.02) = 2, so 500. For t =
  // -370 the quotient is -0.98, which truncates to 0.
  const double snapped = step * std::trunc((t + step * 0.499999) / step);
  // The result is clamped to the int32 range before the cast, because a huge step can overflow it.
  if (snapped >= 2147483647.0) return 2147483647;
  if (snapped <= -2147483648.0) return -2147483647 - 1;
  return static_cast<std::int32_t>(snapped);
}

std::int32_t TimeGrid::StepLength() const {
  const double step = Step();
  // The step is truncated to whole ms and then snapped, so 30 per second gives 33, which snaps
  // back to 33.
  return Snap(std::isfinite(step) && step < 2147483647.0 ? static_cast<std::int32_t>(step) : 2147483647);
}

void TimeGrid::Commit() {
  backup_ = settings_;
  grid_pending_ = false;
}

void TimeGrid::Revert() {
  if (grid_pending_) settings_ = backup_;
  grid_pending_ = false;
}

std::span<const int> GridChoices(StringId command) {
  switch (command) {
    case kCmdUnitsPerBar: return kUnitsPerBar;
    case kCmdUnitSize: return kUnitSizes;
    case kCmdQuantize: return kQuantizeModes;
    default: return {};
  }
}

TimeGrid::Questions& TimeGrid::GridQuestions() {
  // This is a single function-local pointer for the whole program. It stays null until the window
  // layer sets it.
  static Questions questions = nullptr;
  return questions;
}

int TimeGrid::SetTempo(double beats_per_minute) {
  const double bpm = std::clamp(beats_per_minute, 10.0, 240.0);
  if (bpm == settings_.beats_per_minute) return 0;
  settings_.beats_per_minute = bpm;
  grid_pending_ = true;
  return kResultChanged;
}

std::int32_t* TimeGrid::FieldOf(StringId command) {
  switch (command) {
    case kCmdUnitsPerBar: return &settings_.units_per_bar;
    case kCmdUnitSize: return &settings_.unit_size;
    case kCmdQuantize: return &settings_.quantize;
    default: return nullptr;
  }
}

int TimeGrid::ChoiceOf(StringId command) const {
  // The const_cast only reuses the lookup; nothing is written through the pointer.
  const std::int32_t* field = const_cast<TimeGrid*>(this)->FieldOf(command);
  return field ? *field : 0;
}

int TimeGrid::Choose(StringId command, int value) {
  std::int32_t* field = FieldOf(command);
  const std::span<const int> choices = GridChoices(command);
  // A command without a field, a value that is not among the menu's choices, or the value already
  // set is rejected without setting the pending flag.
  if (!field || std::find(choices.begin(), choices.end(), value) == choices.end() || value == *field) return 0;
  *field = value;
  grid_pending_ = true;
  return kResultChanged;
}

bool TimeGrid::OnCommand(HostWindow* window, StringId command, int* out_flags) {
  int flags = 0;
  // Only the tempo command and the three menu commands are grid commands; every other command is
  // handled by the base control.
  if (command != kCmdBeatsPerMinute && GridChoices(command).empty()) {
    return Control::OnCommand(window, command, out_flags);
  }
  // With no hook set the flags stay 0, but the parent is still notified.
  if (GridQuestions()) flags = GridQuestions()(*this, command);
  // The owner spreads the grid over everything it holds.
  if (parent_) {
    int owner_flags = 0;
    parent_->OnCommand(window, kGridCaption, &owner_flags);
    flags |= owner_flags;
  }
  if (out_flags) *out_flags = flags;
  return true;
}

}  // namespace corvex
