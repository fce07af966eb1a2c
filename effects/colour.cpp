/*
 * Implements the colour effects on 32-bit pixels that hold alpha in the top byte and red, green
 * and blue below it. These are an opacity shift, the adjuster (per-channel shifts plus a blend
 * toward grey), the adjuster limited by a mask's alpha, and the mapper, which maps each channel
 * linearly between two levels. Each effect first turns its variables into integer settings through
 * ShiftOf or LevelOf. ProcessArea then locks the destination, takes the requested area and hands
 * slices of rows to a pixel kernel. The kernels have a one-pixel form and four-lane or SSE2 forms
 * that give the same numbers.
 */
#include "effects/colour.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Four pixels side by side, one per lane, for the adjuster's arithmetic (every value fits a signed lane).
using Lanes = PixelLanes;

// The adjuster settings spread over the lanes.
struct AdjusterLanes {
  Lanes red, green, blue, alpha, saturation, grey_weight;
  bool blend;
};

// Broadcasts each setting into every lane by adding it to zero lanes. blend uses the same test as
// AdjustPixel's grey_weight > 1, so both forms agree on when to mix.
AdjusterLanes LanesOf(const AdjusterSettings& s) {
  const Lanes zero{};
  return AdjusterLanes{zero + s.red,          zero + s.green,      zero + s.blue,
                       zero + s.alpha,        zero + s.saturation, zero + (255 - s.saturation),
                       255 - s.saturation > 1};
}

// The lanewise twin of the scalar Clamp8: lanes below 0 become 0 and lanes above 255 become 255.
inline Lanes Clamp8(Lanes v) {
  v = v < 0 ? Lanes{} : v;
  return v > 255 ? Lanes{} + 255 : v;
}

// AdjustPixel on four pixels at once; whether the colours are blended toward grey is decided once per call.
template <bool kBlend>
inline Lanes AdjustFour(Lanes p, const AdjusterLanes& s) {
  Lanes r = Clamp8(((p >> 16) & 0xFF) + s.red);
  Lanes g = Clamp8(((p >> 8) & 0xFF) + s.green);
  Lanes b = Clamp8((p & 0xFF) + s.blue);
  if constexpr (kBlend) {
    const Lanes grey = (r + 2 * g + b) >> 2;
    const Lanes grey_part = grey * s.grey_weight;
    r = (grey_part + r * s.saturation) >> 8;
    g = (grey_part + g * s.saturation) >> 8;
    b = (grey_part + b * s.saturation) >> 8;
  }
  // The mask keeps only the alpha byte. In a signed lane, a pixel whose alpha is 128 or more would
  // otherwise shift down with its sign bit.
  const Lanes a = Clamp8(((p >> 24) & 0xFF) + s.alpha);
  return (a << 24) | (r << 16) | (g << 8) | b;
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
  // An empty area still counts as success and touches no pixel.
  if (block.IsEmpty()) return 1;
  // Each slice of rows becomes its own block, so the kernel sees only rows y0 up to y1.
  ForRowSlices(0, block.height, [&](int y0, int y1) { kernel(block.Rows(y0, y1)); });
  return 1;
}

}  // namespace

// Clamping before truncating gives the same numbers and keeps the conversion defined for any value.
int ShiftOf(double value) {
  // A value of 1 is a full step of 255. For example, 0.5 gives 127.5, truncated to 127, and -0.5
  // gives -127.
  return static_cast<int>(std::clamp(value * 255.0, -255.0, 255.0));
}

int LevelOf(double value) {
  // The same scale limited to 0..255, used for saturation and the mapper's two ends.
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

// The blend choice is made once here, outside the pixel loop. TransformFourAtATime receives both
// the four-lane form and the one-pixel form of the same steps.
void AdjustPixels(const PixelBlock& block, const AdjusterSettings& settings) {
  const int grey_weight = 255 - settings.saturation;
  const AdjusterLanes lanes = LanesOf(settings);
  const auto one = [&settings, grey_weight](std::uint32_t p) { return AdjustPixel(p, settings, grey_weight); };
  if (lanes.blend) {
    TransformFourAtATime(
        block, [&lanes](Lanes p) { return AdjustFour<true>(p, lanes); }, one);
  } else {
    TransformFourAtATime(
        block, [&lanes](Lanes p) { return AdjustFour<false>(p, lanes); }, one);
  }
}

// Adjusts only pixels whose mask alpha is nonzero, over the rows and columns that both blocks
// share.
void AdjustMaskedPixels(const PixelBlock& destination, const PixelBlock& mask, const AdjusterSettings& settings) {
  const int grey_weight = 255 - settings.saturation;
  const int width = std::min(destination.width, mask.width);
  const int height = std::min(destination.height, mask.height);
  const AdjusterLanes lanes = LanesOf(settings);
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = destination.Row(y);
    const std::uint32_t* mask_row = mask.Row(y);
    int x = 0;
    for (; x + 4 <= width; x += 4) {
      Lanes p, m;
      // memcpy loads four pixels into the lanes without requiring the row to be aligned.
      std::memcpy(&p, row + x, sizeof p);
      std::memcpy(&m, mask_row + x, sizeof m);
      // A lanewise select: each of the four pixels is either adjusted or left as read, according
      // to its own mask alpha. A mask alpha of 128 or more reads as negative in a signed lane but
      // is still nonzero.
      const Lanes out = (m >> 24) != 0 ? (lanes.blend ? AdjustFour<true>(p, lanes) : AdjustFour<false>(p, lanes)) : p;
      std::memcpy(row + x, &out, sizeof out);
    }
    for (; x < width; ++x) {
      if ((mask_row[x] >> 24) != 0) row[x] = AdjustPixel(row[x], settings, grey_weight);
    }
  }
}

// Locks the destination and, when the mask is another surface, the mask too. A failed lock returns
// 0.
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
  // Cuts the area to the mask's size so that no mask row or column beyond its surface is read.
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
  // Fills the table with the line from at0 toward at1, dividing with truncation toward zero. With
  // at0 0 and at1 255, index 128 gives 127 and index 255 gives 254. With at0 255 and at1 0, index
  // 255 gives 255 - 254 = 1.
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
  // Looks each byte up in its own channel's table.
  TransformPixels(block, [&tables](std::uint32_t p) {
    return PackPixel(tables.alpha[p >> 24], tables.red[(p >> 16) & 0xFF], tables.green[(p >> 8) & 0xFF],
                     tables.blue[p & 0xFF]);
  });
}

MapperLines ResolveMapperLines(const TimedObject& effect) {
  MapperLines lines{};
  // Starts and slopes are stored in byte order from the low byte up (blue, green, red, opacity),
  // so index i maps byte i of a pixel. Each slope is end minus start, within -255..255.
  const StringId levels[4][2] = {{kVarMapBlue0, kVarMapBlue1},
                                 {kVarMapGreen0, kVarMapGreen1},
                                 {kVarMapRed0, kVarMapRed1},
                                 {kVarMapOpacity0, kVarMapOpacity1}};
  for (int i = 0; i < 4; ++i) {
    lines.start[i] = LevelOf(effect.GetValue(levels[i][0]));
    lines.slope[i] = LevelOf(effect.GetValue(levels[i][1])) - lines.start[i];
  }
  return lines;
}

void MapPixelsByLines(const PixelBlock& block, const MapperLines& lines) {
  // (slope · c) / 256 truncated toward zero is ±((|slope| · c) >> 8): an unsigned 16-bit product, a shift
  // and a sign, the same in every lane.
  int magnitude[4];
  bool negative[4];
  for (int i = 0; i < 4; ++i) {
    negative[i] = lines.slope[i] < 0;
    magnitude[i] = negative[i] ? -lines.slope[i] : lines.slope[i];
  }
  const auto map_byte = [&](int i, std::uint32_t c) {
    // magnitude and c are both at most 255, so the product is at most 65025 and fits 16 bits,
    // which lets the SSE2 path use the same arithmetic. The result lies between start and end, so
    // it fits a byte.
    const int step = static_cast<int>((static_cast<std::uint32_t>(magnitude[i]) * c) >> 8);
    return static_cast<std::uint32_t>(lines.start[i] + (negative[i] ? -step : step));
  };
  const auto map_pixel = [&](std::uint32_t p) {
    return map_byte(0, p & 0xFF) | map_byte(1, (p >> 8) & 0xFF) << 8 | map_byte(2, (p >> 16) & 0xFF) << 16 |
           map_byte(3, p >> 24) << 24;
  };
#if defined(__SSE2__)
  // Repeats the four per-byte values twice over eight 16-bit lanes, with v[0] in the lowest lane.
  // This matches two pixels unpacked byte by byte.
  const auto lanes = [](const int(&v)[4]) {
    return _mm_set_epi16(static_cast<short>(v[3]), static_cast<short>(v[2]), static_cast<short>(v[1]),
                         static_cast<short>(v[0]), static_cast<short>(v[3]), static_cast<short>(v[2]),
                         static_cast<short>(v[1]), static_cast<short>(v[0]));
  };
  const int signs[4] = {negative[0] ? -1 : 0, negative[1] ? -1 : 0, negative[2] ? -1 : 0, negative[3] ? -1 : 0};
  const __m128i mul = lanes(magnitude);
  const __m128i sign = lanes(signs);
  const __m128i start = lanes(lines.start);
  const __m128i zero = _mm_setzero_si128();
  const auto map_half = [&](__m128i c) {
    const __m128i step = _mm_srli_epi16(_mm_mullo_epi16(c, mul), 8);
    // Xor with sign, then subtracting sign, negates step where sign is -1 (two's complement: ~step
    // + 1) and leaves it unchanged where sign is 0.
    return _mm_add_epi16(start, _mm_sub_epi16(_mm_xor_si128(step, sign), sign));
  };
  for (int y = 0; y < block.height; ++y) {
    std::uint32_t* row = block.Row(y);
    int x = 0;
    for (; x + 4 <= block.width; x += 4) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
      // Each load holds four pixels. The low and high halves widen two pixels each to 16-bit
      // lanes, and packus narrows them back, with every value already within 0..255.
      const __m128i low = map_half(_mm_unpacklo_epi8(p, zero));
      const __m128i high = map_half(_mm_unpackhi_epi8(p, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(low, high));
    }
    for (; x < block.width; ++x) row[x] = map_pixel(row[x]);
  }
#else
  TransformPixels(block, map_pixel);
#endif
}

int OpacityEffect::Process(Surface*, Surface* destination, int left, int top, int right, int bottom) {
  const int shift = ShiftOf(GetValue(kVarOpacity));
  // A shift of 0 returns success at once without locking the destination.
  if (shift == 0) return 1;
  return ProcessArea(destination, left, top, right, bottom, [shift](const PixelBlock& b) { ShiftAlpha(b, shift); });
}

int AdjusterEffect::Process(Surface*, Surface* destination, int left, int top, int right, int bottom) {
  const AdjusterSettings settings = ResolveAdjuster(*this);
  return ProcessArea(destination, left, top, right, bottom,
                     [&settings](const PixelBlock& b) { AdjustPixels(b, settings); });
}

int MapperEffect::Process(Surface*, Surface* destination, int left, int top, int right, int bottom) {
  // Uses the line form rather than the tables of ResolveMapper and MapPixels. Both truncate toward
  // zero the same way, so they give the same bytes.
  const MapperLines lines = ResolveMapperLines(*this);
  return ProcessArea(destination, left, top, right, bottom,
                     [&lines](const PixelBlock& b) { MapPixelsByLines(b, lines); });
}

}  // namespace corvex
