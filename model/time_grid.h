// The musical or clock grid of a timed object: step length, snapping and the grid panel's commands.
#pragma once

#include <cstdint>
#include <span>

#include "app/element.h"
#include "app/ids.h"

namespace corvex {

/// The 24 bytes of grid settings as the clip record stores them.
struct GridSettings {
  double beats_per_minute = 60.0;        ///< 10 … 240
  std::int32_t unit_size = 4;            ///< note value of one unit: 1, 2, 4 … 64
  std::int32_t units_per_bar = 4;        ///< 1 … 16
  std::int32_t quantize = kQuantizeOff;  ///< StringId of the snap mode
  std::int32_t reserved = 0;
};
static_assert(sizeof(GridSettings) == 24);
static_assert(offsetof(GridSettings, unit_size) == 8);
static_assert(offsetof(GridSettings, units_per_bar) == 12);
static_assert(offsetof(GridSettings, quantize) == 16);

/// Quantize modes in menu order.
inline constexpr StringId kQuantizeModes[] = {kQuantizeOff,    kQuantizeSec100,    kQuantizeSec30, kQuantizeSec25,
                                              kQuantizeSec24,  kQuantizeSec20,     kQuantizeSec15, kQuantizeSec10,
                                              kQuantizeSecond, kQuantizeBar,       kQuantizeHalf,  kQuantizeQuarter,
                                              kQuantizeEighth, kQuantizeSixteenth, kQuantize32nd,  kQuantize64th};

/// The values the grid's menus offer in menu order: units per bar (337), unit size (338) and quantize mode
/// (339); empty for other commands.
std::span<const int> GridChoices(StringId command);

/// The grid of one timed object, with its undo copy; also the panel that edits it.
class TimeGrid : public Panel {
 public:
  TimeGrid();
  /// Attaches the grid (caption 636) and its five controls to `owner`, and restores the defaults.
  void AttachTo(Element* owner, SurfaceManager* surfaces, Application* application);

  const GridSettings& Settings() const { return settings_; }
  /// Replaces the settings (loading, propagation); not an edit.
  void SetSettings(const GridSettings& s) { settings_ = s; }
  void RestoreDefaults();
  /// Step of the quantize mode in ms (100 when snapping is off or the mode is unknown).
  double Step() const;
  /// `t` unchanged when snapping is off; otherwise the nearest multiple of the step, truncated toward zero.
  std::int32_t Snap(std::int32_t t) const;
  /// The step in whole ms.
  std::int32_t StepLength() const;

  bool GridPending() const { return grid_pending_; }
  /// Copies the settings into the backup and clears the pending flag.
  void Commit();
  /// Copies the backup back when there are pending changes.
  void Revert();

  /// Sets the tempo, clamped to 10 … 240 beats per minute; 0x10 when it changed, 0 otherwise.
  int SetTempo(double beats_per_minute);
  /// Sets the field of a grid menu to `value` when the menu offers it; 0x10 when it changed, 0 otherwise.
  int Choose(StringId command, int value);
  /// The value of a grid menu's field now; 0 for other commands.
  int ChoiceOf(StringId command) const;

  /// What the grid's commands ask and set: given by the window layer; without it they change nothing.
  using Questions = int (*)(TimeGrid& grid, StringId command);
  static Questions& GridQuestions();

  /// 336 tempo, 337 units per bar, 338 unit size, 339 quantize (each asked through GridQuestions); each then
  /// sends 636 to the owner.
  bool OnCommand(HostWindow* window, StringId command, int* out_flags) override;

 private:
  std::int32_t* FieldOf(StringId command);

  GridSettings settings_;
  GridSettings backup_;
  bool grid_pending_ = false;
  PushButton controls_[5];
};

}  // namespace corvex
