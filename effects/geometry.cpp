#include "effects/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "app/ids.h"
#include "platform/page_painter.h"

namespace corvex {

namespace {

// A filled disc out of one-pixel rows, so it lands on exactly the same pixels on every painter.
void FillDisc(PagePainter& painter, Point centre, int radius, std::uint32_t argb) {
  for (int dy = -radius; dy <= radius; ++dy) {
    const int half = static_cast<int>(std::sqrt(static_cast<double>(radius * radius - dy * dy)));
    painter.FillRect(Rect{centre.x - half, centre.y + dy, centre.x + half + 1, centre.y + dy + 1}, argb);
  }
}

/// Each colour channel of `p` times q / 256; the alpha stays.
inline std::uint32_t Darkened(std::uint32_t p, std::uint32_t q) {
  const std::uint32_t rb = ((p & 0x00FF00FFu) * q >> 8) & 0x00FF00FFu;
  const std::uint32_t g = ((p & 0x0000FF00u) * q >> 8) & 0x0000FF00u;
  return (p & 0xFF000000u) | rb | g;
}

}  // namespace

int MirrorEffect::Process(Surface*, Surface* destination, int left, int top, int right, int bottom) {
  SurfaceLock lock(destination);
  if (!lock) return 0;
  const PixelBlock block = AreaOf(lock, left, top, right, bottom);
  if (block.IsEmpty()) return 1;
  if (Type() == kEffectLeftSideRight) {
    for (int y = 0; y < block.height; ++y) std::reverse(block.Row(y), block.Row(y) + block.width);
  } else {
    for (int i = 0; i < block.height / 2; ++i)
      std::swap_ranges(block.Row(i), block.Row(i) + block.width, block.Row(block.height - 1 - i));
  }
  return 1;
}

int SinkShadowEffect::Process(Surface*, Surface* destination, int left, int top, int right, int bottom) {
  const std::int64_t w = right - left;
  const std::int64_t h = bottom - top;
  const double size = GetValue(kVarShadowSize);
  const double span = static_cast<double>(w + h) * size;
  const int n = std::isfinite(span) ? static_cast<int>(std::clamp(std::trunc(span), 0.0, 2147483647.0)) : 0;
  if (n == 0) return 1;
  SurfaceLock lock(destination);
  if (!lock) return 0;
  const PixelBlock block = AreaOf(lock, left, top, right, bottom);
  if (block.IsEmpty()) return 1;
  // Band i: the rest of row i from column i, and the rest of column i below row i, each channel × (i·256)/n.
  const int bands = std::min(n, std::max(block.width, block.height));
  for (int i = 0; i < bands; ++i) {
    const auto q = static_cast<std::uint32_t>(static_cast<std::int64_t>(i) * 256 / n);
    if (i < block.height && i < block.width) {
      std::uint32_t* row = block.Row(i);
      for (int x = i; x < block.width; ++x) row[x] = Darkened(row[x], q);
    }
    if (i < block.width) {
      for (int y = i + 1; y < block.height; ++y) block.Row(y)[i] = Darkened(block.Row(y)[i], q);
    }
  }
  return 1;
}

int WipeEffect::Process(Surface*, Surface* destination, int left, int top, int right, int bottom) {
  const int w = right - left;
  const int h = bottom - top;
  if (w <= 0 || h <= 0) return 1;  // no area: the divisions below would have nothing to divide by
  const double phi = -GetValue(kVarWipeAngle) * std::numbers::pi / 180.0;
  const double sn = std::sin(phi);
  const double cs = std::cos(phi);
  const double k = std::max(64.0 * (1.0 - GetValue(kVarSmoothing)), 0.0);
  const double progress = GetValue(kVarProgress);
  const std::int64_t cx = left + w / 2 + static_cast<std::int64_t>(std::trunc(w * cs * progress));
  const std::int64_t cy = top + h / 2 + static_cast<std::int64_t>(std::trunc(progress * (h * sn)));
  SurfaceLock lock(destination);
  if (!lock) return 0;
  const PixelBlock block = AreaOf(lock, left, top, right, bottom);
  if (block.IsEmpty()) return 1;
  const int x0 = std::max(left, 0);
  const int y0 = std::max(top, 0);
  for (int r = 0; r < block.height; ++r) {
    const int y = y0 + r;
    const double row_part = sn * k * static_cast<double>(cy - y) * 2 / h;
    std::uint32_t* row = block.Row(r);
    for (int c = 0; c < block.width; ++c) {
      const int x = x0 + c;
      const double t = row_part + k * cs * static_cast<double>(cx - x) * 2 / w;
      const auto a = static_cast<std::uint32_t>(ChannelByte(t));
      if (a < (row[c] >> 24)) row[c] = (row[c] & 0x00FFFFFFu) | (a << 24);
    }
  }
  return 1;
}

namespace {
/// The two source positions and the weight of position `at` along an area of `begin` … `end`.
struct LoopStep {
  int first;
  int second;
  std::uint32_t weight;
};
inline LoopStep LoopStepAt(int at, int begin, int end, std::int64_t offset) {
  const std::int64_t length = end - begin;
  const std::int64_t mid = (static_cast<std::int64_t>(begin) + end) / 2;
  const std::int64_t half = length / 2;
  const auto first = static_cast<int>(begin + (offset + at) % length);
  const auto second = static_cast<int>(begin + (offset + at + half) % length);
  const std::int64_t q = std::clamp<std::int64_t>(std::abs(mid - first) * 255 / half, 0, 255);
  return LoopStep{first, second, static_cast<std::uint32_t>(q)};
}
}  // namespace

int BlendLoopEffect::Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) {
  const bool horizontal = Type() == kEffectBlendLoopHorizontal;
  const int length = horizontal ? right - left : bottom - top;
  // Fewer than two pixels along the loop leave no half to blend with: the area stays as it is.
  if (length < 2 || right <= left || bottom <= top) return 1;
  const double span = length * GetValue(kVarPatternDisplacement);
  const std::int64_t offset = std::isfinite(span) ? static_cast<std::int64_t>(std::trunc(span)) : 0;
  SurfaceLock src(source);
  if (!src) return 0;
  SurfaceLock dst(destination);
  if (!dst) return 0;
  if (!AreaLiesOnBoth(src, dst, left, top, right, bottom)) return 1;
  if (horizontal) {
    for (int x = left; x < right; ++x) {
      const LoopStep s = LoopStepAt(x, left, right, offset);
      for (int y = top; y < bottom; ++y)
        dst.Row(y)[x] = BlendColours(src.Row(y)[s.first], src.Row(y)[s.second], s.weight);
    }
  } else {
    for (int y = top; y < bottom; ++y) {
      const LoopStep s = LoopStepAt(y, top, bottom, offset);
      const std::uint32_t* row1 = src.Row(s.first);
      const std::uint32_t* row2 = src.Row(s.second);
      std::uint32_t* out = dst.Row(y);
      for (int x = left; x < right; ++x) out[x] = BlendColours(row1[x], row2[x], s.weight);
    }
  }
  return 1;
}

namespace {
/// One square-root map of `length` entries from the distortion `d`, each entry clamped into the area.
void SquareRootMap(std::int32_t* map, int length, double d) {
  for (int i = 0; i < length; ++i) {
    double v = i;
    if (d > 0) {
      const double u = std::clamp(static_cast<double>(length - i) / length, 0.0, 1.0);
      const double m = std::sqrt(u) * d + (1 - d) * u;
      v = std::trunc(length - length * m);
    } else if (d < 0) {
      const double a = -d;
      const double u = std::clamp(static_cast<double>(i) / length, 0.0, 1.0);
      const double m = std::sqrt(u) * a + (1 - a) * u;
      v = std::trunc(length * m);
    }
    map[i] = static_cast<std::int32_t>(std::clamp(v, 0.0, static_cast<double>(length - 1)));
  }
}
}  // namespace

int SquareRootEffect::Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) {
  const int w = right - left;
  const int h = bottom - top;
  if (w <= 0 || w >= 1025 || h <= 0 || h >= 1025) return 1;
  SquareRootMap(columns_.data(), w, GetValue(kVarDistortX));
  SquareRootMap(rows_.data(), h, GetValue(kVarDistortY));
  SurfaceLock src(source);
  if (!src) return 0;
  SurfaceLock dst(destination);
  if (!dst) return 0;
  if (!AreaLiesOnBoth(src, dst, left, top, right, bottom)) return 1;
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* from = src.Row(top + rows_[static_cast<std::size_t>(y)]) + left;
    std::uint32_t* to = dst.Row(top + y) + left;
    for (int x = 0; x < w; ++x) to[x] = from[columns_[static_cast<std::size_t>(x)]];
  }
  return 1;
}

int RotateScrollEffect::Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) {
  const std::int64_t w = right - left;
  const std::int64_t h = bottom - top;
  if (w <= 0 || h <= 0) return 1;
  SurfaceLock src(source);
  if (!src) return 0;
  SurfaceLock dst(destination);
  if (!dst) return 0;
  if (!AreaLiesOnBoth(src, dst, left, top, right, bottom)) return 1;
  const auto trunc = [](double v) { return static_cast<std::int64_t>(std::trunc(v)); };
  if (Type() == kEffectRotateX) {
    const double top_pos = GetValue(kVarTopPosition), top_freq = GetValue(kVarTopFrequency);
    const double bottom_pos = GetValue(kVarBottomPosition), bottom_freq = GetValue(kVarBottomFrequency);
    const double fy = (top_freq + bottom_freq) / 2;
    for (int y = top; y < bottom; ++y) {
      const std::int64_t r = y - top;
      const std::int64_t sy = top + (trunc(fy * r) + h / 2 - trunc(h * fy / 2) + 1000 * h) % h;
      const double pos = (r * bottom_pos + (bottom - y) * top_pos) / h;
      const double freq = (r * bottom_freq + (bottom - y) * top_freq) / h;
      const std::int64_t ox = w / 2 - trunc(w * freq / 2) + 1000 * w - trunc(w * pos / 2);
      const std::uint32_t* from = src.Row(static_cast<int>(sy));
      std::uint32_t* to = dst.Row(y);
      for (int x = left; x < right; ++x) to[x] = from[left + (trunc((x - left) * freq) + ox) % w];
    }
  } else {
    const double left_pos = GetValue(kVarLeftPosition), left_freq = GetValue(kVarLeftFrequency);
    const double right_pos = GetValue(kVarRightPosition), right_freq = GetValue(kVarRightFrequency);
    const double fx = (left_freq + right_freq) / 2;
    for (int x = left; x < right; ++x) {
      const std::int64_t r = x - left;
      const std::int64_t sx = left + (trunc(fx * r) + w / 2 - trunc(w * fx / 2) + 1000 * w) % w;
      const double pos = (r * right_pos + (right - x) * left_pos) / w;
      const double freq = (r * right_freq + (right - x) * left_freq) / w;
      const std::int64_t oy = h / 2 - trunc(h * freq / 2) + 1000 * h - trunc(h * pos / 2);
      for (int y = top; y < bottom; ++y) {
        dst.Row(y)[x] = src.Row(static_cast<int>(top + (trunc((y - top) * freq) + oy) % h))[sx];
      }
    }
  }
  return 1;
}

Point RotatorMarkerCentre(const Rect& r, double centre_x, double centre_y) {
  return Point{r.left + static_cast<int>(r.Width() * centre_x), r.top + static_cast<int>(r.Height() * centre_y)};
}

bool RotatorEffect::DrawOverlay(PagePainter& painter, const Rect& r) {
  const Point centre = RotatorMarkerCentre(r, GetValue(kVarCenterX), GetValue(kVarCenterY));
  FillDisc(painter, centre, 6, 0xFF000000u);
  FillDisc(painter, centre, 4, 0xFFFFFFFFu);
  FillDisc(painter, centre, 2, 0xFF000000u);
  return false;
}

}  // namespace corvex
