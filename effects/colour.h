// Colour effects: per-pixel shifts of alpha and colour (Opacity, Adjuster, and the masked adjuster that the
// "Adjust With" keys use) and the channel tables of the mapper (Mapper, Extra Output).
#pragma once

#include <cstdint>
#include <span>

#include "effects/effect.h"
#include "effects/variables.h"
#include "model/clip_tables.h"

namespace corvex {

/// What "Opacity" declares after its effect rectangle.
inline constexpr VariableDecl kOpacityVariables[] = {
    kEffectVariablesHeading,
    {"IDS_OPACITY", kVarOpacity, -1, 1, 0, -1, -1, kVarOrdinary},
};

/// The mapper group: the level each channel's table starts at (0) and runs toward (1).
inline constexpr VariableDecl kMapperVariables[] = {
    {"IDS_MAPVARS_01", kHeadingMapperVariables, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_MAP_RED_1", kVarMapRed1, 0, 1, 1, kPanelRed, -1, kVarOrdinary},
    {"IDS_MAP_RED_0", kVarMapRed0, 0, 1, 0, kPanelRed, -1, kVarOrdinary},
    {"IDS_MAP_GREEN_1", kVarMapGreen1, 0, 1, 1, kPanelGreen, -1, kVarOrdinary},
    {"IDS_MAP_GREEN_0", kVarMapGreen0, 0, 1, 0, kPanelGreen, -1, kVarOrdinary},
    {"IDS_MAP_BLUE_1", kVarMapBlue1, 0, 1, 1, kPanelBlue, -1, kVarOrdinary},
    {"IDS_MAP_BLUE_0", kVarMapBlue0, 0, 1, 0, kPanelBlue, -1, kVarOrdinary},
    {"IDS_MAP_OPACITY_1", kVarMapOpacity1, 0, 1, 1, -1, -1, kVarOrdinary},
    {"IDS_MAP_OPACITY_0", kVarMapOpacity0, 0, 1, 0, -1, -1, kVarOrdinary},
};

/// The destination rectangle group of clips, which "Extra Output" declares for its second picture.
inline constexpr std::span<const VariableDecl> kDestinationRectangleVariables =
    std::span<const VariableDecl>(kRectangleVariables).subspan(5, 5);

/// A shift from a variable in −1 … 1: trunc(v × 255) clamped to [−255, 255].
int ShiftOf(double value);
/// A level from a variable in 0 … 1: trunc(v × 255) clamped to [0, 255].
int LevelOf(double value);

/// `p` with `shift` added to its alpha, clamped to 0 … 255; the colour stays.
inline std::uint32_t WithShiftedAlpha(std::uint32_t p, int shift) {
  const int a = static_cast<int>(p >> 24) + shift;
  return (p & 0x00FFFFFFu) | (static_cast<std::uint32_t>(a < 0 ? 0 : (a > 255 ? 255 : a)) << 24);
}
/// Adds `shift` to the alpha of every pixel of the block, clamped to 0 … 255; colours stay.
void ShiftAlpha(const PixelBlock& block, int shift);

/// What the adjuster does to every pixel, resolved from its variables.
struct AdjusterSettings {
  int red = 0;  ///< channel shifts, −255 … 255
  int green = 0;
  int blue = 0;
  int alpha = 0;
  int saturation = 255;  ///< weight of the shifted colour in the blend toward grey, 0 … 255
};
/// The adjuster settings of `effect` at its current time (the adjuster group's variables).
AdjusterSettings ResolveAdjuster(const TimedObject& effect);
/// Adjusts every pixel of the block, whatever its alpha.
void AdjustPixels(const PixelBlock& block, const AdjusterSettings& settings);
/// Adjusts the pixels of `destination` whose counterpart in `mask` (a block of the same size) has alpha.
void AdjustMaskedPixels(const PixelBlock& destination, const PixelBlock& mask, const AdjusterSettings& settings);
/// The masked adjuster of the "Adjust With" effects over an area: `effect`'s adjuster variables applied to
/// `destination` where `mask` is not transparent. 0 when a surface cannot be locked.
int ProcessMaskedAdjuster(const TimedObject& effect, Surface* mask, Surface* destination, int left, int top, int right,
                          int bottom);

/// The four channel tables of the mapper.
struct MapperTables {
  std::uint8_t red[256];
  std::uint8_t green[256];
  std::uint8_t blue[256];
  std::uint8_t alpha[256];
};
/// Fills `table` with the line from level `at0` (value 0) toward level `at1` (reached at 256).
void BuildChannelTable(int at0, int at1, std::uint8_t (&table)[256]);
/// The mapper tables of `effect` at its current time (the mapper group's variables).
MapperTables ResolveMapper(const TimedObject& effect);
/// Looks every channel of every pixel of the block up in its table.
void MapPixels(const PixelBlock& block, const MapperTables& tables);

/// The mapper's four lines, in the order of a pixel's bytes in memory (blue, green, red, alpha): channel value
/// c maps to start + (slope · c) / 256, the quotient truncated toward zero, which is what each table holds.
struct MapperLines {
  int start[4];
  int slope[4];
};
/// The mapper lines of `effect` at its current time.
MapperLines ResolveMapperLines(const TimedObject& effect);
/// MapPixels computed from the lines, four pixels at a time where the processor allows: the same pixels.
void MapPixelsByLines(const PixelBlock& block, const MapperLines& lines);

/// "Opacity": shifts the alpha of the area.
class OpacityEffect : public Effect {
 public:
  using Effect::Effect;
  int Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) override;
};

/// "Adjuster": shifts the channels and the alpha of the area and blends its colours toward grey.
class AdjusterEffect : public Effect {
 public:
  using Effect::Effect;
  int Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) override;
};

/// "Mapper", and "Extra Output" (which also declares where the compositor draws its second picture): maps
/// each channel of the area through a linear table.
class MapperEffect : public Effect {
 public:
  using Effect::Effect;
  int Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) override;
};

}  // namespace corvex
