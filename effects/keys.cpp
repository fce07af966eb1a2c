#include "effects/keys.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "app/global_settings.h"
#include "app/ids.h"
#include "app/result_flags.h"
#include "effects/colour.h"
#include "platform/page_painter.h"
#include "platform/row_slicer.h"

namespace corvex {

namespace {

bool IsMouseMessage(std::uint32_t message) {
  return message >= WM_MOUSEMOVE && message <= WM_RBUTTONUP;
}

// A variable of the key colour and where its channel lies in a pixel.
struct KeyChannel {
  StringId id;
  int shift;
};
constexpr KeyChannel kKeyChannels[] = {{kVarKeyRed, 16}, {kVarKeyGreen, 8}, {kVarKeyBlue, 0}};

}  // namespace

std::uint32_t KeyColourEffect::KeyColour() const {
  std::uint32_t colour = PackPixel(255, 0, 0, 0);
  for (const KeyChannel& c : kKeyChannels) {
    colour |= static_cast<std::uint32_t>(ChannelByte(GetValue(c.id))) << c.shift;
  }
  return colour;
}

Rect KeyColourEffect::LayoutControl(const Rect& r) {
  control_rect_ = Rect{r.left, r.top, r.right, std::min(r.bottom, r.top + kColourPickerHeight)};
  return Rect{r.left, control_rect_.bottom, r.right, r.bottom};
}

void KeyColourEffect::PaintControl(PagePainter& painter) {
  const std::uint32_t colour = KeyColour();
  painter.FillRect(control_rect_, colour);
  painter.DrawText(control_rect_, Text(kTextColourPicker), 0xFF000000u | (~colour & 0x00FFFFFFu), TextAlign::kCenter);
}

int KeyColourEffect::PickAt(HostWindow* window, int x, int y) {
  if (!window) return 0;
  const std::uint32_t p = window->Page().PixelAt(x, y);
  const std::int32_t t = current_time_;
  for (const KeyChannel& c : kKeyChannels) {
    variables_.SetKey(c.id, t, static_cast<double>((p >> c.shift) & 0xFF) / 255.0);
  }
  return kResultChanged | kResultInvalidate;
}

int KeyColourEffect::MouseControl(HostWindow* window, std::uint32_t message, int x, int y, WParam keys) {
  HostWindow* host = HostFor(window);
  if (control_captured_) {
    if (!IsMouseMessage(message)) return 0;
    int flags = PickAt(host, x, y);
    if (message == WM_LBUTTONUP) {
      control_captured_ = false;
      if (host) host->ReleaseCapture();
      flags |= kResultRelease;
    }
    return ProcessResult(flags);
  }
  if (!control_rect_.Contains(x, y)) return 0;
  switch (message) {
    case WM_LBUTTONDOWN:
      control_captured_ = true;
      // The drag leaves the swatch to reach the colour it picks; the window must keep sending the mouse here.
      if (host) host->SetCapture();
      return ProcessResult(kResultCapture);
    case WM_MOUSEMOVE:
      if (host) host->SetCursor(CursorShape::kPick);
      ShowTooltip(kTextColourPickerTip, control_rect_.left, control_rect_.top, control_rect_.right,
                  control_rect_.bottom);
      return 0;
    case WM_KEYUP:
      if (keys != VK_F1) return 0;
      ShowHelp(kTextColourPicker);
      return kResultRedraw;
    default: return 0;
  }
}

}  // namespace corvex

namespace corvex {

namespace {

constexpr std::uint32_t kAlphaBits = 0xFF000000u;
constexpr std::uint32_t kColourBits = 0x00FFFFFFu;

// The per-pixel keys first find whether a pixel matches: `inside` is kAlphaBits when it does, 0 when not. The
// pixel is then ANDed with inside ^ flip. For a plain key the flip is all ones, so a match loses its alpha and
// anything else keeps every bit; for an inverted key the flip is kColourBits, so a match keeps every bit and
// anything else loses its alpha. Either way the colour bits survive and alpha only drops to 0, which also
// leaves transparent pixels exactly as they were without a test of their own.
constexpr std::uint32_t FlipOf(bool inverted) {
  return inverted ? kColourBits : 0xFFFFFFFFu;
}

/// One channel's window as a table: entry v is kAlphaBits when v lies in low … high, else 0.
using WindowTable = std::array<std::uint32_t, 256>;

WindowTable WindowBetween(int low, int high) {
  WindowTable table;
  for (int v = 0; v < 256; ++v) table[v] = (low <= v && v <= high) ? kAlphaBits : 0;
  return table;
}

/// The tolerance window of a key byte: key ± tolerance, cut to 0 … 255.
WindowTable WindowAround(int key, int tolerance) {
  return WindowBetween(std::max(0, key - tolerance), std::min(255, key + tolerance));
}

// Locks `surface` and hands `rows(block, x, y)` slices of the area's rows, (x, y) being where the slice's first
// pixel lies on the surface; the row slicer decides how many slices run at once. 0 when the lock fails.
template <class Rows>
int KeyRows(Surface* surface, const Rect& area, const Rows& rows) {
  SurfaceLock lock(surface);
  if (!lock) return 0;
  const PixelBlock block = AreaOf(lock, area.left, area.top, area.right, area.bottom);
  if (block.IsEmpty()) return 1;
  const int x = std::max(area.left, 0);
  const int y = std::max(area.top, 0);
  ForRowSlices(0, block.height, [&](int y0, int y1) { rows(block.Rows(y0, y1), x, y + y0); });
  return 1;
}

// ---- RGB key

struct RgbKeyTables {
  WindowTable red;
  WindowTable green;
  WindowTable blue;
  std::uint32_t flip;
};

RgbKeyTables ResolveRgbKey(const TimedObject& effect, bool inverted) {
  auto window = [&](StringId key, StringId tolerance) {
    return WindowAround(ChannelByte(effect.GetValue(key)), ChannelByte(effect.GetValue(tolerance)));
  };
  return RgbKeyTables{window(kVarKeyRed, kVarRedTolerance), window(kVarKeyGreen, kVarGreenTolerance),
                      window(kVarKeyBlue, kVarBlueTolerance), FlipOf(inverted)};
}

void RgbKeyPixels(const PixelBlock& block, const RgbKeyTables& t) {
  const std::uint32_t* red = t.red.data();
  const std::uint32_t* green = t.green.data();
  const std::uint32_t* blue = t.blue.data();
  const std::uint32_t flip = t.flip;
  for (int y = 0; y < block.height; ++y) {
    std::uint32_t* row = block.Row(y);
    for (int x = 0; x < block.width; ++x) {
      const std::uint32_t p = row[x];
      row[x] = p & ((red[(p >> 16) & 0xFF] & green[(p >> 8) & 0xFF] & blue[p & 0xFF]) ^ flip);
    }
  }
}

int RunRgbKey(const TimedObject& effect, bool inverted, Surface* surface, const Rect& area) {
  const RgbKeyTables tables = ResolveRgbKey(effect, inverted);
  return KeyRows(surface, area, [&tables](const PixelBlock& block, int, int) { RgbKeyPixels(block, tables); });
}

// ---- Chroma key

// The chroma key's integer YUV: Y = (17·R)/64 + G/2 + (3·B)/32 + 16, U = (−5·R)/32 + (−9·G)/32 + (7·B)/16 + 128,
// V = (7·R)/16 + (−3·G)/8 + (−B)/16 + 128. Every term is truncated on its own, as saved projects were keyed
// with; the terms of one channel therefore do not depend on the others and can be looked up.
struct Yuv {
  int y, u, v;
};
constexpr Yuv RedTerms(int r) {
  return {(17 * r) / 64, (-5 * r) / 32, (7 * r) / 16};
}
constexpr Yuv GreenTerms(int g) {
  return {g / 2, (-9 * g) / 32, (-3 * g) / 8};
}
constexpr Yuv BlueTerms(int b) {
  return {(3 * b) / 32, (7 * b) / 16, -b / 16};
}
constexpr Yuv kYuvOffsets = {16, 128, 128};

constexpr Yuv YuvOf(int r, int g, int b) {
  const Yuv tr = RedTerms(r), tg = GreenTerms(g), tb = BlueTerms(b);
  return {tr.y + tg.y + tb.y + kYuvOffsets.y, tr.u + tg.u + tb.u + kYuvOffsets.u, tr.v + tg.v + tb.v + kYuvOffsets.v};
}

// In the loop the three terms of a channel come packed in one word, Y | U << 8 | V << 16, so that two additions
// give all of Y, U and V. Each channel's terms carry a share of the offsets that keeps them from going negative;
// as no sum passes 255 either, no byte ever carries into the next (checked below).
struct ChannelTerms {
  Yuv (*terms)(int);
  Yuv share;
};
constexpr ChannelTerms kRedChannel = {RedTerms, {16, 40, 16}};
constexpr ChannelTerms kGreenChannel = {GreenTerms, {0, 72, 96}};
constexpr ChannelTerms kBlueChannel = {BlueTerms, {0, 16, 16}};
using TermTable = std::array<std::uint32_t, 256>;

constexpr Yuv SharedTerms(const ChannelTerms& c, int v) {
  const Yuv t = c.terms(v);
  return {t.y + c.share.y, t.u + c.share.u, t.v + c.share.v};
}

constexpr TermTable PackedTerms(const ChannelTerms& c) {
  TermTable table{};
  for (int v = 0; v < 256; ++v) {
    const Yuv t = SharedTerms(c, v);
    table[static_cast<std::size_t>(v)] =
        static_cast<std::uint32_t>(t.y) | static_cast<std::uint32_t>(t.u) << 8 | static_cast<std::uint32_t>(t.v) << 16;
  }
  return table;
}
constexpr TermTable kRedTerms = PackedTerms(kRedChannel);
constexpr TermTable kGreenTerms = PackedTerms(kGreenChannel);
constexpr TermTable kBlueTerms = PackedTerms(kBlueChannel);

constexpr bool PackedTermsAddUpExactly() {
  const ChannelTerms channels[] = {kRedChannel, kGreenChannel, kBlueChannel};
  int offsets[3] = {0, 0, 0};
  int largest[3] = {0, 0, 0};
  for (const ChannelTerms& c : channels) {
    offsets[0] += c.share.y;
    offsets[1] += c.share.u;
    offsets[2] += c.share.v;
    int most[3] = {0, 0, 0};
    for (int v = 0; v < 256; ++v) {
      const Yuv t = SharedTerms(c, v);
      const int bytes[3] = {t.y, t.u, t.v};
      for (int i = 0; i < 3; ++i) {
        if (bytes[i] < 0) return false;
        most[i] = std::max(most[i], bytes[i]);
      }
    }
    for (int i = 0; i < 3; ++i) largest[i] += most[i];
  }
  return offsets[0] == kYuvOffsets.y && offsets[1] == kYuvOffsets.u && offsets[2] == kYuvOffsets.v &&
         largest[0] <= 255 && largest[1] <= 255 && largest[2] <= 255;
}
static_assert(PackedTermsAddUpExactly(), "the packed YUV terms would not add up to Y, U and V byte by byte");

struct ChromaKeyTables {
  WindowTable y;
  WindowTable u;
  WindowTable v;
  std::uint32_t flip;
};

ChromaKeyTables ResolveChromaKey(const TimedObject& effect, bool inverted) {
  const Yuv key = YuvOf(ChannelByte(effect.GetValue(kVarKeyRed)), ChannelByte(effect.GetValue(kVarKeyGreen)),
                        ChannelByte(effect.GetValue(kVarKeyBlue)));
  const int chroma = ChannelByte(effect.GetValue(kVarChromaTolerance));
  const int luma = ChannelByte(effect.GetValue(kVarLumaTolerance));
  return ChromaKeyTables{WindowAround(key.y, luma), WindowAround(key.u, chroma), WindowAround(key.v, chroma),
                         FlipOf(inverted)};
}

void ChromaKeyPixels(const PixelBlock& block, const ChromaKeyTables& t) {
  const std::uint32_t* red = kRedTerms.data();
  const std::uint32_t* green = kGreenTerms.data();
  const std::uint32_t* blue = kBlueTerms.data();
  const std::uint32_t* in_y = t.y.data();
  const std::uint32_t* in_u = t.u.data();
  const std::uint32_t* in_v = t.v.data();
  const std::uint32_t flip = t.flip;
  for (int y = 0; y < block.height; ++y) {
    std::uint32_t* row = block.Row(y);
    for (int x = 0; x < block.width; ++x) {
      const std::uint32_t p = row[x];
      const std::uint32_t yuv = red[(p >> 16) & 0xFF] + green[(p >> 8) & 0xFF] + blue[p & 0xFF];
      row[x] = p & ((in_y[yuv & 0xFF] & in_u[(yuv >> 8) & 0xFF] & in_v[yuv >> 16]) ^ flip);
    }
  }
}

int RunChromaKey(const TimedObject& effect, bool inverted, Surface* surface, const Rect& area) {
  const ChromaKeyTables tables = ResolveChromaKey(effect, inverted);
  return KeyRows(surface, area, [&tables](const PixelBlock& block, int, int) { ChromaKeyPixels(block, tables); });
}

// ---- Brightness keys: brightness L = (R + 2·G + B) >> 2 in a range, and for the colour ones a dominant channel

/// Where the red, green and blue keys find their channel in a pixel; the plain brightness key has none.
enum DominantChannel : int { kRedDominates = 16, kGreenDominates = 8, kBlueDominates = 0, kNoneDominates = -1 };

struct BrightnessKeySettings {
  std::uint32_t low;  // the range is low … low + span
  std::uint32_t span;
  int shift;          // where the dominant channel lies
  std::uint32_t any;  // 0xFF when no channel has to dominate: the channel then reads as 255, above every other
  std::uint32_t flip;
};

BrightnessKeySettings ResolveBrightnessKey(const TimedObject& effect, DominantChannel channel, bool inverted) {
  const int a = ChannelByte(effect.GetValue(kVarBrightness1));
  const int b = ChannelByte(effect.GetValue(kVarBrightness2));
  const int low = std::min(a, b);
  const int high = std::max(a, b);
  return BrightnessKeySettings{static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(high - low),
                               channel == kNoneDominates ? 0 : static_cast<int>(channel),
                               channel == kNoneDominates ? 0xFFu : 0u, FlipOf(inverted)};
}

void BrightnessKeyPixels(const PixelBlock& block, const BrightnessKeySettings& s) {
  const std::uint32_t low = s.low;
  const std::uint32_t span = s.span;
  const int shift = s.shift;
  const std::uint32_t any = s.any;
  const std::uint32_t flip = s.flip;
  const auto key = [&](std::uint32_t p) {
    const std::uint32_t r = (p >> 16) & 0xFF;
    const std::uint32_t g = (p >> 8) & 0xFF;
    const std::uint32_t b = p & 0xFF;
    const std::uint32_t l = (r + 2 * g + b) >> 2;
    // Ties count as dominant: a channel dominates when no other is above it.
    const std::uint32_t dominant = ((p >> shift) & 0xFF) | any;
    // Below `low` the unsigned difference wraps past every span.
    const std::uint32_t match = static_cast<std::uint32_t>(l - low <= span) &
                                static_cast<std::uint32_t>(dominant >= std::max(r, std::max(g, b)));
    return p & (((0u - match) & kAlphaBits) ^ flip);
  };
  // Four pixels at a time: the same tests as whole-lane masks (every value is small, so signed compares do).
  using Lanes = PixelLanes;
  const Lanes v_low = Lanes{} + static_cast<std::int32_t>(low);
  const Lanes v_high = Lanes{} + static_cast<std::int32_t>(low + span);
  const Lanes v_any = Lanes{} + static_cast<std::int32_t>(any);
  const Lanes v_alpha = Lanes{} + static_cast<std::int32_t>(kAlphaBits);
  const Lanes v_flip = Lanes{} + static_cast<std::int32_t>(flip);
  const auto four = [&](Lanes p) {
    const Lanes r = (p >> 16) & 0xFF;
    const Lanes g = (p >> 8) & 0xFF;
    const Lanes b = p & 0xFF;
    const Lanes l = (r + 2 * g + b) >> 2;
    const Lanes dominant = ((p >> shift) & 0xFF) | v_any;
    const Lanes match = (l >= v_low) & (l <= v_high) & (r <= dominant) & (g <= dominant) & (b <= dominant);
    return p & ((match & v_alpha) ^ v_flip);
  };
  TransformFourAtATime(block, four, key);
}

template <DominantChannel kChannel>
int RunBrightnessKey(const TimedObject& effect, bool inverted, Surface* surface, const Rect& area) {
  const BrightnessKeySettings settings = ResolveBrightnessKey(effect, kChannel, inverted);
  return KeyRows(surface, area,
                 [&settings](const PixelBlock& block, int, int) { BrightnessKeyPixels(block, settings); });
}

// ---- Shape keys

enum class Shape { kCircle, kOval, kRectangle };

// The shape keys are defined on 32-bit integers: the centre, the measure m (a squared distance, or the larger of
// the two distances for the rectangle), outer, inner, band and the band's ((outer − m)·255)/band. Here they are
// 64 bits wide. That is safe: on every area up to 16384 pixels a side (the largest surface) each of them fits
// 32 bits, so both widths give the same numbers. The one exception is ((outer − m)·255) on circles and ovals
// wider than about 4,100 pixels, where 32 bits would overflow and 64 bits still give the alpha the formula means.
// Sides beyond this limit belong to no surface; up to it every product stays far below 2^63.
constexpr std::int64_t kLongestShapeSide = std::int64_t{1} << 24;

struct ShapeKeySettings {
  std::int64_t cx, cy;  // the area's centre
  std::int64_t w, h;    // the area's size, for the oval's and rectangle's dy = ((y − cy)·w)/h
  bool scale_rows;
  bool round;  // m = dx² + dy² (circle, oval), else m = max(|dx|, |dy|)
  bool keep_outside;
  std::int64_t outer, inner, band;
  bool narrow_band;  // band × 255 fits 32 bits
};

ShapeKeySettings ResolveShapeKey(const TimedObject& effect, Shape shape, bool keep_outside, std::int64_t w,
                                 std::int64_t h, const Rect& area) {
  ShapeKeySettings s;
  s.cx = area.left + w / 2;
  s.cy = area.top + h / 2;
  s.w = w;
  s.h = h;
  s.scale_rows = shape != Shape::kCircle;
  s.round = shape != Shape::kRectangle;
  s.keep_outside = keep_outside;
  const bool sized = shape == Shape::kRectangle;
  const double p1 = effect.GetValue(sized ? kVarSize1 : kVarRadius1);
  const double p2 = effect.GetValue(sized ? kVarSize2 : kVarRadius2);
  std::int64_t scale = w / 2;
  if (shape != Shape::kRectangle) {
    // 0.5 marks the circle of radius R, two pixels inside the area's half-side.
    const std::int64_t r = (shape == Shape::kCircle ? std::max(w, h) : w) / 2 - 2;
    scale = 2 * r * r;
  }
  // The values are bounded to 0 … 1, so these stay within 0 … scale.
  s.outer = static_cast<std::int64_t>(static_cast<double>(scale) * std::max(p1, p2));
  s.inner = static_cast<std::int64_t>(static_cast<double>(scale) * std::min(p1, p2));
  s.band = s.outer - s.inner;
  s.narrow_band = s.band <= std::int64_t{0xFFFFFFFF} / 255;
  return s;
}

/// `part` × 255 / band for 0 < part < band: the alpha at that depth into the band.
inline std::uint32_t BandAlpha(std::int64_t part, const ShapeKeySettings& s) {
  // A 32-bit division costs a fraction of a 64-bit one, and it is exact whenever the product fits.
  if (s.narrow_band) return static_cast<std::uint32_t>(part * 255) / static_cast<std::uint32_t>(s.band);
  return static_cast<std::uint32_t>((part * 255) / s.band);
}

/// The most alpha a pixel of measure m may keep: 0 cuts it, 255 leaves it, the band lies between.
inline std::uint32_t ShapeAlphaLimit(std::int64_t m, const ShapeKeySettings& s) {
  // With an empty band inner equals outer and one of the first two tests always holds: no division by 0.
  if (s.keep_outside) {
    if (m <= s.inner) return 0;
    if (m >= s.outer) return 255;
    return BandAlpha(m - s.inner, s);
  }
  if (m >= s.outer) return 0;
  if (m <= s.inner) return 255;
  return BandAlpha(s.outer - m, s);
}

// `kRound` is `s.round`, fixed at compile time: the measure is the inner loop's one step that differs by shape.
template <bool kRound>
void ShapeKeyPixels(const PixelBlock& block, int left, int top, const ShapeKeySettings& s) {
  for (int r = 0; r < block.height; ++r) {
    std::int64_t dy = top + r - s.cy;
    if (s.scale_rows) dy = dy * s.w / s.h;
    const std::int64_t row_part = kRound ? dy * dy : std::abs(dy);
    std::uint32_t* row = block.Row(r);
    std::int64_t dx = left - s.cx;
    for (int c = 0; c < block.width; ++c, ++dx) {
      const std::int64_t m = kRound ? dx * dx + row_part : std::max(std::abs(dx), row_part);
      const std::uint32_t limit = ShapeAlphaLimit(m, s);
      const std::uint32_t p = row[c];
      if (limit < (p >> 24)) row[c] = (p & kColourBits) | (limit << 24);
    }
  }
}

template <Shape kShape>
int RunShapeKey(const TimedObject& effect, bool keep_outside, Surface* surface, const Rect& area) {
  const std::int64_t w = std::int64_t{area.right} - area.left;
  const std::int64_t h = std::int64_t{area.bottom} - area.top;
  // An empty area has no centre to measure from (and h divides every row).
  if (w <= 0 || h <= 0 || w > kLongestShapeSide || h > kLongestShapeSide) return 1;
  const ShapeKeySettings settings = ResolveShapeKey(effect, kShape, keep_outside, w, h, area);
  return KeyRows(surface, area, [&settings](const PixelBlock& block, int x, int y) {
    ShapeKeyPixels<kShape != Shape::kRectangle>(block, x, y, settings);
  });
}

// ---- Which key each type runs

/// Runs a key on a surface over an area; `inverted` picks the twin (for shapes the keep-outside rule). 0 when the
/// surface cannot be locked.
using KeyRunner = int (*)(const TimedObject& effect, bool inverted, Surface* surface, const Rect& area);

struct KeyUse {
  StringId type;
  KeyRunner run;
  bool inverted;
};

constexpr bool kPlain = false;
constexpr bool kInverted = true;
constexpr bool kKeepInside = false;
constexpr bool kKeepOutside = true;

// clang-format off
constexpr KeyUse kKeyUses[] = {
    // type                              key                                    twin
    {kEffectRgbKey,                      &RunRgbKey,                            kPlain},
    {kEffectRgbKeyInverted,              &RunRgbKey,                            kInverted},
    {kEffectChromaKey,                   &RunChromaKey,                         kPlain},
    {kEffectChromaKeyInverted,           &RunChromaKey,                         kInverted},
    {kEffectBrightnessKey,               &RunBrightnessKey<kNoneDominates>,     kPlain},
    {kEffectBrightnessKeyInverted,       &RunBrightnessKey<kNoneDominates>,     kInverted},
    {kEffectRedKey,                      &RunBrightnessKey<kRedDominates>,      kPlain},
    {kEffectRedKeyInverted,              &RunBrightnessKey<kRedDominates>,      kInverted},
    {kEffectGreenKey,                    &RunBrightnessKey<kGreenDominates>,    kPlain},
    {kEffectGreenKeyInverted,            &RunBrightnessKey<kGreenDominates>,    kInverted},
    {kEffectBlueKey,                     &RunBrightnessKey<kBlueDominates>,     kPlain},
    {kEffectBlueKeyInverted,             &RunBrightnessKey<kBlueDominates>,     kInverted},
    {kEffectRectangleKeyOutside,         &RunShapeKey<Shape::kRectangle>,       kKeepInside},
    {kEffectRectangleKeyInside,          &RunShapeKey<Shape::kRectangle>,       kKeepOutside},
    {kEffectCircleKey,                   &RunShapeKey<Shape::kCircle>,          kKeepInside},
    {kEffectCircleKeyInside,             &RunShapeKey<Shape::kCircle>,          kKeepOutside},
    {kEffectOvalKeyOutside,              &RunShapeKey<Shape::kOval>,            kKeepInside},
    {kEffectOvalKeyInside,               &RunShapeKey<Shape::kOval>,            kKeepOutside},
    // "Adjust With": the key decides what stays visible, and that is what gets adjusted.
    {kEffectRgbKeyColour,                &RunRgbKey,                            kPlain},
    {kEffectRgbKeyColourExcluded,        &RunRgbKey,                            kInverted},
    {kEffectChromaKeyColour,             &RunChromaKey,                         kPlain},
    // Not the inverted key: projects saved with this effect were made with it adjusting like the one above.
    {kEffectChromaKeyColourExcluded,     &RunChromaKey,                         kPlain},
    {kEffectRedColourKey,                &RunBrightnessKey<kRedDominates>,      kPlain},
    {kEffectRedColourExcludedKey,        &RunBrightnessKey<kRedDominates>,      kInverted},
    {kEffectGreenColourKey,              &RunBrightnessKey<kGreenDominates>,    kPlain},
    {kEffectGreenColourExcluded,         &RunBrightnessKey<kGreenDominates>,    kInverted},
    {kEffectBlueColourKey,               &RunBrightnessKey<kBlueDominates>,     kPlain},
    {kEffectBlueColourExcludedKey,       &RunBrightnessKey<kBlueDominates>,     kInverted},
    {kEffectAdjustBrightnessKey,         &RunBrightnessKey<kNoneDominates>,     kPlain},
    {kEffectAdjustBrightnessKeyInverted, &RunBrightnessKey<kNoneDominates>,     kInverted},
    {kEffectRectangleInside,             &RunShapeKey<Shape::kRectangle>,       kKeepInside},
    {kEffectRectangleOutside,            &RunShapeKey<Shape::kRectangle>,       kKeepOutside},
    {kEffectCircleInside,                &RunShapeKey<Shape::kCircle>,          kKeepInside},
    {kEffectCircleOutside,               &RunShapeKey<Shape::kCircle>,          kKeepOutside},
    {kEffectOvalInside,                  &RunShapeKey<Shape::kOval>,            kKeepInside},
    {kEffectOvalOutside,                 &RunShapeKey<Shape::kOval>,            kKeepOutside},
};
// clang-format on

/// Runs the key of `effect`'s type on `surface` over the area: 0 when the surface cannot be locked.
int ApplyKey(const Effect& effect, Surface* surface, int left, int top, int right, int bottom) {
  const Rect area{left, top, right, bottom};
  for (const KeyUse& use : kKeyUses) {
    if (use.type == effect.Type()) return use.run(effect, use.inverted, surface, area);
  }
  return 1;  // only the catalogue makes these classes, and every type it gives them has a row above
}

/// The "Adjust With" algorithm: the key cuts `source`, which is scratch, and what it leaves visible is adjusted
/// in `destination`; nothing is cut there.
int AdjustWhereKeyKeeps(const Effect& effect, Surface* source, Surface* destination, int left, int top, int right,
                        int bottom) {
  if (!ApplyKey(effect, source, left, top, right, bottom)) return 0;
  return ProcessMaskedAdjuster(effect, source, destination, left, top, right, bottom);
}

}  // namespace

int ColourKeyEffect::Process(Surface*, Surface* destination, int left, int top, int right, int bottom) {
  return ApplyKey(*this, destination, left, top, right, bottom);
}

int BrightnessKeyEffect::Process(Surface*, Surface* destination, int left, int top, int right, int bottom) {
  return ApplyKey(*this, destination, left, top, right, bottom);
}

int ShapeKeyEffect::Process(Surface*, Surface* destination, int left, int top, int right, int bottom) {
  return ApplyKey(*this, destination, left, top, right, bottom);
}

int ColourKeyAdjusterEffect::Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) {
  return AdjustWhereKeyKeeps(*this, source, destination, left, top, right, bottom);
}

int KeyAdjusterEffect::Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) {
  return AdjustWhereKeyKeeps(*this, source, destination, left, top, right, bottom);
}

}  // namespace corvex
