#include "effects/colour.h"

#include <algorithm>

#include "app/ids.h"
#include "platform/row_slicer.h"

namespace corvex {

namespace {

inline int Clamp8(int x) {
  return x < 0 ? 0 : (x > 255 ? 255 : x);
}

// The per-pixel steps of the adjuster; `grey_weight` is 255 − saturation, computed once by the caller.
inline std::uint32_t AdjustPixel(std::uint32_t p, const AdjusterSettings& s, int grey_weight) {
  int r = Clamp8(static_cast<int>((p >> 16) & 0xFF) + s.red);
  int g = Clamp8(static_cast<int>((p >> 8) & 0xFF) + s.green);
  int b = Clamp8(static_cast<int>(p & 0xFF) + s.blue);
  // Saturation 254 counts as full: blending with a grey weight of 1 would only dim the colour by the >> 8.
  if (grey_weight > 1) {
    const int grey = (r + 2 * g + b) >> 2;
    r = (grey * grey_weight + r * s.saturation) >> 8;
    g = (grey * grey_weight + g * s.saturation) >> 8;
    b = (grey * grey_weight + b * s.saturation) >> 8;
  }
  const int a = Clamp8(static_cast<int>(p >> 24) + s.alpha);
  return PackPixel(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(g),
                   static_cast<std::uint32_t>(b));
}

// Replaces every pixel of the block by `transform` of it.
template <class Transform>
inline void TransformPixels(const PixelBlock& block, Transform transform) {
  for (int y = 0; y < block.height; ++y) {
    std::uint32_t* row = block.Row(y);
    for (int x = 0; x < block.width; ++x) row[x] = transform(row[x]);
  }
}

// Runs `kernel` over the area of the locked destination: 0 when it cannot be locked.
template <class Kernel>
int ProcessArea(Surface* destination, int left, int top, int right, int bottom, Kernel kernel) {
  SurfaceLock lock(destination);
  if (!lock) return 0;
  const PixelBlock block = AreaOf(lock, left, top, right, bottom);
  if (block.IsEmpty()) return 1;
  ForRowSlices(0, block.height, [&](int y0, int y1) { kernel(block.Rows(y0, y1)); });
  return 1;
}

}  // namespace

// Clamping before truncating gives the same numbers and keeps the conversion defined for any value.
int ShiftOf(double value) {
  return static_cast<int>(std::clamp(value * 255.0, -255.0, 255.0));
}

int LevelOf(double value) {
  return static_cast<int>(std::clamp(value * 255.0, 0.0, 255.0));
}

void ShiftAlpha(const PixelBlock& block, int shift) {
  TransformPixels(block, [shift](std::uint32_t p) { return WithShiftedAlpha(p, shift); });
}

AdjusterSettings ResolveAdjuster(const TimedObject& effect) {
  AdjusterSettings s;
  s.red = ShiftOf(effect.GetValue(kVarAdjustRed));
  s.green = ShiftOf(effect.GetValue(kVarAdjustGreen));
  s.blue = ShiftOf(effect.GetValue(kVarAdjustBlue));
  s.alpha = ShiftOf(effect.GetValue(kVarAdjustOpacity));
  s.saturation = LevelOf(effect.GetValue(kVarAdjustSaturation));
  return s;
}

void AdjustPixels(const PixelBlock& block, const AdjusterSettings& settings) {
  const int grey_weight = 255 - settings.saturation;
  TransformPixels(block, [&settings, grey_weight](std::uint32_t p) { return AdjustPixel(p, settings, grey_weight); });
}

void AdjustMaskedPixels(const PixelBlock& destination, const PixelBlock& mask, const AdjusterSettings& settings) {
  const int grey_weight = 255 - settings.saturation;
  const int width = std::min(destination.width, mask.width);
  const int height = std::min(destination.height, mask.height);
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = destination.Row(y);
    const std::uint32_t* mask_row = mask.Row(y);
    for (int x = 0; x < width; ++x) {
      if ((mask_row[x] >> 24) != 0) row[x] = AdjustPixel(row[x], settings, grey_weight);
    }
  }
}

int ProcessMaskedAdjuster(const TimedObject& effect, Surface* mask, Surface* destination, int left, int top, int right,
                          int bottom) {
  const AdjusterSettings settings = ResolveAdjuster(effect);
  SurfaceLock destination_lock(destination);
  if (!destination_lock) return 0;
  // One surface as both mask and destination: a second lock of it would only wait and fail.
  SurfaceLock mask_lock;
  const SurfaceLock* mask_view = &destination_lock;
  if (mask != destination) {
    if (!mask_lock.Lock(mask)) return 0;
    mask_view = &mask_lock;
  }
  right = std::min(right, mask_view->width);
  bottom = std::min(bottom, mask_view->height);
  const PixelBlock to = AreaOf(destination_lock, left, top, right, bottom);
  const PixelBlock through = AreaOf(*mask_view, left, top, right, bottom);
  if (to.IsEmpty() || through.IsEmpty()) return 1;
  ForRowSlices(0, std::min(to.height, through.height),
               [&](int y0, int y1) { AdjustMaskedPixels(to.Rows(y0, y1), through.Rows(y0, y1), settings); });
  return 1;
}

void BuildChannelTable(int at0, int at1, std::uint8_t (&table)[256]) {
  for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(((at1 - at0) * i) / 256 + at0);
}

MapperTables ResolveMapper(const TimedObject& effect) {
  MapperTables t;
  auto level = [&](StringId id) { return LevelOf(effect.GetValue(id)); };
  BuildChannelTable(level(kVarMapRed0), level(kVarMapRed1), t.red);
  BuildChannelTable(level(kVarMapGreen0), level(kVarMapGreen1), t.green);
  BuildChannelTable(level(kVarMapBlue0), level(kVarMapBlue1), t.blue);
  BuildChannelTable(level(kVarMapOpacity0), level(kVarMapOpacity1), t.alpha);
  return t;
}

void MapPixels(const PixelBlock& block, const MapperTables& tables) {
  TransformPixels(block, [&tables](std::uint32_t p) {
    return PackPixel(tables.alpha[p >> 24], tables.red[(p >> 16) & 0xFF], tables.green[(p >> 8) & 0xFF],
                     tables.blue[p & 0xFF]);
  });
}

int OpacityEffect::Process(Surface*, Surface* destination, int left, int top, int right, int bottom) {
  const int shift = ShiftOf(GetValue(kVarOpacity));
  if (shift == 0) return 1;
  return ProcessArea(destination, left, top, right, bottom, [shift](const PixelBlock& b) { ShiftAlpha(b, shift); });
}

int AdjusterEffect::Process(Surface*, Surface* destination, int left, int top, int right, int bottom) {
  const AdjusterSettings settings = ResolveAdjuster(*this);
  return ProcessArea(destination, left, top, right, bottom,
                     [&settings](const PixelBlock& b) { AdjustPixels(b, settings); });
}

int MapperEffect::Process(Surface*, Surface* destination, int left, int top, int right, int bottom) {
  const MapperTables tables = ResolveMapper(*this);
  return ProcessArea(destination, left, top, right, bottom, [&tables](const PixelBlock& b) { MapPixels(b, tables); });
}

}  // namespace corvex
