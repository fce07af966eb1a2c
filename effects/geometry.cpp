#include "effects/geometry.h"

#include <algorithm>
#include <cmath>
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
