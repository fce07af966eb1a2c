/*
 * Geometric and pattern effects that rewrite a rectangle of a destination surface, either in place
 * or by reading a locked source surface, plus the rotator's centre marker. Most Process methods
 * follow one order: check the area's size, read the effect's variables, lock the source and then
 * the destination (returning 0 if a lock fails), check or clip the area against the surfaces, then
 * fill rows through ForRowSlices, which hands out ranges of rows. Tables that every row shares
 * (column ramp terms, loop steps, scroll columns, square-root maps) are filled before the row loop
 * starts, and the row work only reads them. Each method returns 1 once done, or when the area
 * leaves nothing to do.
 */
#include "effects/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/ids.h"
#include "platform/page_painter.h"
#include "platform/row_slicer.h"

namespace corvex {

namespace {

// A filled disc out of one-pixel rows, so it lands on exactly the same pixels on every painter.
void FillDisc(PagePainter& painter, Point centre, int radius, std::uint32_t argb) {
  // Each row's half-width is floor(sqrt(radius² − dy²)). With radius 6, dy = 0 gives half 6, a row
  // 13 pixels wide (the right edge is exclusive, hence the + 1), while dy = ±6 gives a single
  // pixel.
  for (int dy = -radius; dy <= radius; ++dy) {
    const int half = static_cast<int>(std::sqrt(static_cast<double>(radius * radius - dy * dy)));
    painter.FillRect(Rect{centre.x - half, centre.y + dy, centre.x + half + 1, centre.y + dy + 1}, argb);
  }
}

/// Reverses `count` pixels in place, four at a time from both ends where the processor allows.
void ReversePixels(std::uint32_t* first, int count) {
  std::uint32_t* last = first + count;
#if defined(__SSE2__)
  // The loop needs at least eight pixels between the pointers so that the two four-pixel blocks
  // never overlap. Shuffle order (0,1,2,3) reverses the four lanes, and each reversed block is
  // stored at the other end. With count 10, one pass swaps pixels 0–3 with 6–9, and std::reverse
  // then handles the middle two.
  while (last - first >= 8) {
    last -= 4;
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(first), _mm_shuffle_epi32(b, _MM_SHUFFLE(0, 1, 2, 3)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(last), _mm_shuffle_epi32(a, _MM_SHUFFLE(0, 1, 2, 3)));
    first += 4;
  }
#endif
  std::reverse(first, last);
}

/// Each colour channel of `p` times q / 256; the alpha stays.
inline std::uint32_t Darkened(std::uint32_t p, std::uint32_t q) {
  // Red and blue share one multiply. With q ≤ 256, blue times q stays below bit 16, so it never
  // carries into red. Example: q = 128 turns a channel of 200 into 100.
  const std::uint32_t rb = ((p & 0x00FF00FFu) * q >> 8) & 0x00FF00FFu;
  const std::uint32_t g = ((p & 0x0000FF00u) * q >> 8) & 0x0000FF00u;
  return (p & 0xFF000000u) | rb | g;
}

}  // namespace

// "Left Side Right" reverses every row. Otherwise rows i and height − 1 − i are swapped for the
// first height / 2 rows, so an odd height leaves its middle row alone. Each slice swaps only its
// own pairs of rows.
int MirrorEffect::Process(Surface*, Surface* destination, int left, int top, int right, int bottom) {
  SurfaceLock lock(destination);
  if (!lock) return 0;
  const PixelBlock block = AreaOf(lock, left, top, right, bottom);
  if (block.IsEmpty()) return 1;
  if (Type() == kEffectLeftSideRight) {
    ForRowSlices(0, block.height, [&block](int y0, int y1) {
      for (int y = y0; y < y1; ++y) ReversePixels(block.Row(y), block.width);
    });
  } else {
    ForRowSlices(0, block.height / 2, [&block](int i0, int i1) {
      for (int i = i0; i < i1; ++i)
        std::swap_ranges(block.Row(i), block.Row(i) + block.width, block.Row(block.height - 1 - i));
    });
  }
  return 1;
}

int SinkShadowEffect::Process(Surface*, Surface* destination, int left, int top, int right, int bottom) {
  const std::int64_t w = right - left;
  const std::int64_t h = bottom - top;
  const double size = GetValue(kVarShadowSize);
  const double span = static_cast<double>(w + h) * size;
  // The band count n is trunc((w + h) · size), clamped to int; a non-finite product gives 0.
  // Example: w = 200, h = 100 and size 0.25 give n = 75.
  const int n = std::isfinite(span) ? static_cast<int>(std::clamp(std::trunc(span), 0.0, 2147483647.0)) : 0;
  if (n == 0) return 1;
  SurfaceLock lock(destination);
  if (!lock) return 0;
  const PixelBlock block = AreaOf(lock, left, top, right, bottom);
  if (block.IsEmpty()) return 1;
  // Band i: the rest of row i from column i, and the rest of column i below row i, each channel × (i·256)/n.
  const int bands = std::min(n, std::max(block.width, block.height));
  for (int i = 0; i < bands; ++i) {
    // With i < n, q runs from 0, which blacks out the edge band's colour, up to just under 256.
    // Example: n = 75 gives q = 252 for band 74.
    const auto q = static_cast<std::uint32_t>(static_cast<std::int64_t>(i) * 256 / n);
    if (i < block.height && i < block.width) {
      std::uint32_t* row = block.Row(i);
      for (int x = i; x < block.width; ++x) row[x] = Darkened(row[x], q);
    }
    if (i < block.width) {
      // The column part starts one row below i, so the corner pixel (i, i) is darkened only once,
      // by the row part.
      for (int y = i + 1; y < block.height; ++y) block.Row(y)[i] = Darkened(block.Row(y)[i], q);
    }
  }
  return 1;
}

int WipeEffect::Process(Surface*, Surface* destination, int left, int top, int right, int bottom) {
  const int w = right - left;
  const int h = bottom - top;
  if (w <= 0 || h <= 0) return 1;  // no area: the divisions below would have nothing to divide by
  // The angle is negated and turned into radians. k is the steepness of the ramp: smoothing 0.7
  // gives 19.2 and 0.99 gives 0.64. The clamp keeps k from going below 0.
  const double phi = -GetValue(kVarWipeAngle) * std::numbers::pi / 180.0;
  const double sn = std::sin(phi);
  const double cs = std::cos(phi);
  const double k = std::max(64.0 * (1.0 - GetValue(kVarSmoothing)), 0.0);
  const double progress = GetValue(kVarProgress);
  // The edge's centre starts at the middle of the area. It moves by progress times w·cos along x
  // and by progress times h·sin along y, so progress ±1 carries it half the area past the middle
  // in either direction.
  const std::int64_t cx = left + w / 2 + static_cast<std::int64_t>(std::trunc(w * cs * progress));
  const std::int64_t cy = top + h / 2 + static_cast<std::int64_t>(std::trunc(progress * (h * sn)));
  SurfaceLock lock(destination);
  if (!lock) return 0;
  const PixelBlock block = AreaOf(lock, left, top, right, bottom);
  if (block.IsEmpty()) return 1;
  // The block's column c is taken as surface column x0 + c, and its row r as surface row y0 + r.
  const int x0 = std::max(left, 0);
  const int y0 = std::max(top, 0);
  // The column's term of the ramp is the same on every row: worked out once, in the same order of operations.
  if (column_parts_.size() < static_cast<std::size_t>(block.width))
    column_parts_.resize(static_cast<std::size_t>(block.width));
  double* column_parts = column_parts_.data();
  for (int c = 0; c < block.width; ++c) column_parts[c] = k * cs * static_cast<double>(cx - (x0 + c)) * 2 / w;
  ForRowSlices(0, block.height, [&](int r0, int r1) {
    for (int r = r0; r < r1; ++r) {
      // The ramp is k·cos·(cx − x)·2/w + k·sin·(cy − y)·2/h. That sum goes through ChannelByte to
      // give the pixel's new alpha bound.
      const double row_part = sn * k * static_cast<double>(cy - (y0 + r)) * 2 / h;
      std::uint32_t* row = block.Row(r);
      for (int c = 0; c < block.width; ++c) {
        const auto a = static_cast<std::uint32_t>(ChannelByte(row_part + column_parts[c]));
        // Alpha can only go down: each pixel keeps the lower of its own alpha and the ramp's.
        // Example: alpha 255 under a ramp of 100 becomes 100, while alpha 50 stays 50.
        if (a < (row[c] >> 24)) row[c] = (row[c] & 0x00FFFFFFu) | (a << 24);
      }
    }
  });
  return 1;
}

namespace {
/// The two source positions and the weight of position `at` along an area of `begin` … `end`.
struct LoopStep {
  int first;
  int second;
  std::uint32_t weight;
};
// `at` is an absolute coordinate, so first = begin + (offset + at) % length. Second lies half the
// length further on, wrapping around the area. The weight is |mid − first|·255/half, which is 0 at
// the middle and 255 at the ends. Example: begin 0, end 100, offset 0. At 0 this gives first 0,
// second 50 and weight 255. At 50 it gives first 50, second 0 and weight 0.
inline LoopStep LoopStepAt(int at, int begin, int end, std::int64_t offset) {
  const std::int64_t length = end - begin;
  const std::int64_t mid = (static_cast<std::int64_t>(begin) + end) / 2;
  const std::int64_t half = length / 2;
  const auto first = static_cast<int>(begin + (offset + at) % length);
  const auto second = static_cast<int>(begin + (offset + at + half) % length);
  // half is at least 1, because the caller returns early when the length is below 2.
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
  // The offset is trunc(length · displacement), and a non-finite product gives 0. Example: length
  // 100 with displacement 0.5 gives offset 50.
  const std::int64_t offset = std::isfinite(span) ? static_cast<std::int64_t>(std::trunc(span)) : 0;
  SurfaceLock src(source);
  if (!src) return 0;
  SurfaceLock dst(destination);
  if (!dst) return 0;
  if (!AreaLiesOnBoth(src, dst, left, top, right, bottom)) return 1;
  if (horizontal) {
    // One pair of source columns and one weight per column, then plain rows.
    if (steps_.size() < static_cast<std::size_t>(length)) steps_.resize(static_cast<std::size_t>(length));
    // The steps hold absolute source columns, which is why the rows below index `in` without
    // adding left, while `out` is offset by left.
    for (int x = left; x < right; ++x) {
      const LoopStep s = LoopStepAt(x, left, right, offset);
      steps_[static_cast<std::size_t>(x - left)] = LoopColumn{s.first, s.second, s.weight};
    }
    const LoopColumn* steps = steps_.data();
    ForRowSlices(top, bottom, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) {
        const std::uint32_t* in = src.Row(y);
        std::uint32_t* out = dst.Row(y) + left;
        for (int c = 0; c < length; ++c)
          out[c] = BlendColours(in[steps[c].first], in[steps[c].second], steps[c].weight);
      }
    });
  } else {
    ForRowSlices(top, bottom, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) {
        // Vertically, one step per row picks two whole source rows and one weight for the row.
        const LoopStep s = LoopStepAt(y, top, bottom, offset);
        const std::uint32_t* row1 = src.Row(s.first);
        const std::uint32_t* row2 = src.Row(s.second);
        std::uint32_t* out = dst.Row(y);
        for (int x = left; x < right; ++x) out[x] = BlendColours(row1[x], row2[x], s.weight);
      }
    });
  }
  return 1;
}

namespace {
/// One square-root map of `length` entries from the distortion `d`, each entry clamped into the area.
void SquareRootMap(std::int32_t* map, int length, double d) {
  for (int i = 0; i < length; ++i) {
    double v = i;
    if (d > 0) {
      // For d > 0, u counts down from the far end, m = sqrt(u)·d + (1 − d)·u, and the source index
      // is trunc(length − length·m). Example: length 100 and d = 1 map i = 0 to 0, i = 75 to 50
      // and i = 99 to 90. d = 0 leaves the identity.
      const double u = std::clamp(static_cast<double>(length - i) / length, 0.0, 1.0);
      const double m = std::sqrt(u) * d + (1 - d) * u;
      v = std::trunc(length - length * m);
    } else if (d < 0) {
      const double a = -d;
      // For d < 0, the same curve is mirrored, using a = −d. Example: length 100 and d = −1 map i
      // = 25 to 50.
      const double u = std::clamp(static_cast<double>(i) / length, 0.0, 1.0);
      const double m = std::sqrt(u) * a + (1 - a) * u;
      v = std::trunc(length * m);
    }
    // Each entry is clamped to 0 … length − 1, so every index stays inside the area.
    map[i] = static_cast<std::int32_t>(std::clamp(v, 0.0, static_cast<double>(length - 1)));
  }
}
}  // namespace

int SquareRootEffect::Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) {
  const int w = right - left;
  const int h = bottom - top;
  // The maps live in fixed arrays of 1024 entries, so a side of 1025 or more returns before
  // anything is written.
  if (w <= 0 || w >= 1025 || h <= 0 || h >= 1025) return 1;
  SquareRootMap(columns_.data(), w, GetValue(kVarDistortX));
  SquareRootMap(rows_.data(), h, GetValue(kVarDistortY));
  SurfaceLock src(source);
  if (!src) return 0;
  SurfaceLock dst(destination);
  if (!dst) return 0;
  if (!AreaLiesOnBoth(src, dst, left, top, right, bottom)) return 1;
  ForRowSlices(0, h, [&](int r0, int r1) {
    for (int y = r0; y < r1; ++y) {
      // Destination row top + y reads source row top + rows_[y], and within that row it reads
      // column left + columns_[x].
      const std::uint32_t* from = src.Row(top + rows_[static_cast<std::size_t>(y)]) + left;
      std::uint32_t* to = dst.Row(top + y) + left;
      for (int x = 0; x < w; ++x) to[x] = from[columns_[static_cast<std::size_t>(x)]];
    }
  });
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
    // The source row uses fy, the mean of the two frequencies, while pos and freq move linearly
    // from the top values at r = 0 to the bottom values at r = h (bottom − y equals h − r).
    const double fy = (top_freq + bottom_freq) / 2;
    ForRowSlices(top, bottom, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) {
        const std::int64_t r = y - top;
        // The added 1000·h (and 1000·w in ox) keeps the dividend non-negative across the declared
        // ranges (frequency 0.1 … 10, position ±10), so % always picks a row or column inside the
        // area. Example: h = 100, fy = 1 and r = 0 give sy = top. With frequency 1 and position 0
        // everywhere, each row copies itself.
        const std::int64_t sy = top + (trunc(fy * r) + h / 2 - trunc(h * fy / 2) + 1000 * h) % h;
        const double pos = (r * bottom_pos + (bottom - y) * top_pos) / h;
        const double freq = (r * bottom_freq + (bottom - y) * top_freq) / h;
        const std::int64_t ox = w / 2 - trunc(w * freq / 2) + 1000 * w - trunc(w * pos / 2);
        const std::uint32_t* from = src.Row(static_cast<int>(sy));
        std::uint32_t* to = dst.Row(y);
        for (int x = left; x < right; ++x) to[x] = from[left + (trunc((x - left) * freq) + ox) % w];
      }
    });
  } else {
    const double left_pos = GetValue(kVarLeftPosition), left_freq = GetValue(kVarLeftFrequency);
    const double right_pos = GetValue(kVarRightPosition), right_freq = GetValue(kVarRightFrequency);
    const double fx = (left_freq + right_freq) / 2;
    // Each column's source column, frequency and offset once, then the picture row by row.
    if (columns_.size() < static_cast<std::size_t>(w)) columns_.resize(static_cast<std::size_t>(w));
    for (int x = left; x < right; ++x) {
      const std::int64_t r = x - left;
      // Same scheme across columns: freq and pos run from the left edge's values to the right
      // edge's. The source column uses fx, the mean of the two frequencies.
      const double pos = (r * right_pos + (right - x) * left_pos) / w;
      const double freq = (r * right_freq + (right - x) * left_freq) / w;
      columns_[static_cast<std::size_t>(r)] =
          ScrollColumn{left + (trunc(fx * r) + w / 2 - trunc(w * fx / 2) + 1000 * w) % w, freq,
                       h / 2 - trunc(h * freq / 2) + 1000 * h - trunc(h * pos / 2)};
    }
    const ScrollColumn* columns = columns_.data();
    ForRowSlices(top, bottom, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) {
        const double along = y - top;
        std::uint32_t* to = dst.Row(y) + left;
        for (std::int64_t c = 0; c < w; ++c) {
          const ScrollColumn& col = columns[c];
          // Each pixel reads source row top + (trunc(row · frequency) + offset) % h of its
          // column's source column.
          to[c] = src.Row(static_cast<int>(top + (trunc(along * col.frequency) + col.offset) % h))[col.source];
        }
      }
    });
  }
  return 1;
}

Point RotatorMarkerCentre(const Rect& r, double centre_x, double centre_y) {
  // The casts truncate toward zero. Example: a rect 200 wide with centre_x 0.5 puts the marker at
  // left + 100.
  return Point{r.left + static_cast<int>(r.Width() * centre_x), r.top + static_cast<int>(r.Height() * centre_y)};
}

bool RotatorEffect::DrawOverlay(PagePainter& painter, const Rect& r) {
  const Point centre = RotatorMarkerCentre(r, GetValue(kVarCenterX), GetValue(kVarCenterY));
  // The discs are painted largest first, so each smaller one covers the middle of the last. The
  // result is a black outer ring from radius 4 to 6, a white ring from 2 to 4 and a black centre.
  FillDisc(painter, centre, 6, 0xFF000000u);
  FillDisc(painter, centre, 4, 0xFFFFFFFFu);
  FillDisc(painter, centre, 2, 0xFF000000u);
  return false;
}

}  // namespace corvex

namespace corvex {

namespace {
/// sin and cos of the turn by `degrees`, exact for whole quarter turns so that those move pixels by whole
/// steps instead of landing a rounding error short of them.
std::pair<double, double> TurnOf(double degrees) {
  // fmod keeps the sign of `degrees`, so the remainder lies in (−360, 360), and each quarter turn
  // is checked in both signs. Example: 450 reduces to 90 and gives exactly (1, 0).
  const double reduced = std::fmod(degrees, 360.0);
  if (reduced == 0) return {0.0, 1.0};
  if (reduced == 90 || reduced == -270) return {1.0, 0.0};
  if (reduced == 180 || reduced == -180) return {0.0, -1.0};
  if (reduced == 270 || reduced == -90) return {-1.0, 0.0};
  const double radians = reduced * std::numbers::pi / 180.0;
  return {std::sin(radians), std::cos(radians)};
}

/// A value that fits an int after truncation toward zero; non-finite values count as 0.
std::int64_t TruncatedInt(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int64_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}
}  // namespace

int RotatorEffect::Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) {
  const std::int64_t w = right - left;
  const std::int64_t h = bottom - top;
  // The centre is measured from the surface's origin with the area's size, as saved projects expect.
  const std::int64_t px = TruncatedInt(static_cast<double>(w) * GetValue(kVarCenterX));
  const std::int64_t py = TruncatedInt(static_cast<double>(h) * GetValue(kVarCenterY));
  // Example: one rotation plus an angle of 90 gives 450, so TurnOf returns (1, 0), making sn = −1
  // and cs = 0 with no rounding error.
  const double turn = GetValue(kVarRotations) * 360.0 + GetValue(kVarAngle);
  // Turning the vector's angle by φ = −turn is the rotation matrix of φ: the same numbers without a
  // per-pixel atan2, cos and sin.
  const auto [sin_turn, cos_turn] = TurnOf(std::isfinite(turn) ? turn : 0.0);
  const double sn = -sin_turn;
  const double cs = cos_turn;
  SurfaceLock src(source);
  if (!src) return 0;
  SurfaceLock dst(destination);
  if (!dst) return 0;
  // The whole destination is cleared, not just the area, so every pixel outside the area ends up
  // 0.
  ForRowSlices(0, dst.height, [&dst](int y0, int y1) {
    for (int y = y0; y < y1; ++y) std::fill_n(dst.Row(y), dst.width, 0u);
  });
  const PixelBlock area = AreaOf(dst, left, top, right, bottom);
  if (area.IsEmpty()) return 1;
  const int x0 = std::max(left, 0);
  const int y0 = std::max(top, 0);
  const std::int64_t sw = src.width;
  const std::int64_t sh = src.height;
  ForRowSlices(0, area.height, [&](int r0, int r1) {
    for (int r = r0; r < r1; ++r) {
      // vy is measured upward from the centre (py − y). Each destination pixel reads source (u,
      // v), the vector (vx, vy) turned and moved back to the centre, with the casts truncating
      // toward zero. At turn 0 (sn = 0, cs = 1) this gives u = x and v = y, a plain copy.
      const double vy = static_cast<double>(py - (y0 + r));
      const double vy_sn = vy * sn;
      const double vy_cs = vy * cs;
      std::uint32_t* out = area.Row(r);
      for (int c = 0; c < area.width; ++c) {
        const double vx = static_cast<double>(x0 + c - px);
        const std::int64_t u = static_cast<std::int64_t>(vx * cs - vy_sn) + px;
        const std::int64_t v = py - static_cast<std::int64_t>(vx * sn + vy_cs);
        out[c] = (u >= 0 && u < sw && v >= 0 && v < sh) ? src.Row(static_cast<int>(v))[u] : 0u;
      }
    }
  });
  return 1;
}

int BubbleEffect::Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) {
  const int w = right - left;
  const int h = bottom - top;
  // Half the height divides every row's distance from the middle: fewer than two rows leave nothing to divide.
  if (w <= 0 || h < 2) return 1;
  // The fill is the key colour with its alpha bits cleared.
  const std::uint32_t fill = KeyColour() & 0x00FFFFFFu;
  SurfaceLock src(source);
  if (!src) return 0;
  SurfaceLock dst(destination);
  if (!dst) return 0;
  if (!AreaLiesOnBoth(src, dst, left, top, right, bottom)) return 1;
  const int hw = w / 2;
  const int hh = h / 2;
  const int cx = (left + right) / 2;
  const int cy = (top + bottom) / 2;
  ForRowSlices(top, bottom, [&](int r0, int r1) {
    for (int y = r0; y < r1; ++y) {
      std::uint32_t* out = dst.Row(y);
      const std::uint32_t* in = src.Row(y);
      std::fill(out + left, out + right, fill);
      // A row at distance d from the middle gets half = trunc(hw · sqrt(1 − (d/hh)²)). Example: a
      // 100 × 100 area gives half 50 on the middle row and half 30 at d = 40. On that row, pixels
      // 20 … 79 then read source columns (x − 20)·100/60, so x = 79 reads 98.
      const double rr = std::clamp(static_cast<double>(std::abs(cy - y)) / hh, 0.0, 1.0);
      const double s = std::clamp(std::sqrt(1 - rr * rr), 0.0, 1.0);
      const int half = static_cast<int>(hw * s);
      if (half <= 0) continue;
      // The row's [cx − half, cx + half] onto [left, right]: whole numbers, so the quotient truncates exactly.
      const int from = cx - half;
      const std::int64_t span = 2 * static_cast<std::int64_t>(half);
      for (int x = from; x < cx + half; ++x) {
        // The min keeps the last column at right − 1.
        const auto sx = static_cast<int>(std::min<std::int64_t>(left + (x - from) * std::int64_t{w} / span, right - 1));
        // Pixels inside the ellipse are made opaque; the rest of the row keeps the fill's alpha of
        // 0.
        out[x] = in[sx] | 0xFF000000u;
      }
    }
  });
  return 1;
}

int FrameStyleEffect::Process(Surface*, Surface* destination, int left, int top, int right, int bottom) {
  const std::int64_t w = right - left;
  const std::int64_t h = bottom - top;
  if (w <= 0 || h <= 0) return 1;
  const std::uint32_t frame =
      ColourGroupAt(Variables(), kVarFrameRed, kVarFrameGreen, kVarFrameBlue, kVarFrameAlpha, current_time_);
  const double shading = GetValue(kVarFrameShading);
  // k is the blend strength from |shading|. Shading of 0 or above darkens the top-left edges and
  // lightens the bottom-right; negative shading swaps the two, and k = 0 leaves the plain frame
  // colour.
  const auto k = static_cast<std::uint32_t>(ChannelByte(std::abs(shading)));
  const std::uint32_t light = 0x00FFFFFFu;
  const std::uint32_t dark = 0x00000000u;
  const std::uint32_t top_left_edge = shading >= 0 ? dark : light;
  const std::uint32_t bottom_right_edge = shading >= 0 ? light : dark;
  const std::uint32_t top_left = k != 0 ? BlendColours(frame, top_left_edge, k) : frame;
  const std::uint32_t bottom_right = k != 0 ? BlendColours(frame, bottom_right_edge, k) : frame;
  // The ring count is trunc((w + h) · size), capped at a third of each side. Example: w = 300, h =
  // 200 and size 0.1 give 50, which is below both caps of 100 and 66.
  std::int64_t n = TruncatedInt(static_cast<double>(w + h) * GetValue(kVarFrameSize));
  if (n <= 0) return 1;
  n = std::min({n, w / 3, h / 3});
  SurfaceLock lock(destination);
  if (!lock) return 0;
  // The rings are drawn only when the whole area lies on the surface; otherwise the destination is
  // left unchanged.
  if (left < 0 || top < 0 || right > lock.width || bottom > lock.height) return 1;
  for (int i = 0; i < n; ++i) {
    // Ring i covers row top + i and row bottom − 1 − i, from column left + i up to but not
    // including right − i. The side loop below then fills its columns.
    std::fill(lock.Row(top + i) + left + i, lock.Row(top + i) + right - i, top_left);
    std::fill(lock.Row(bottom - 1 - i) + left + i, lock.Row(bottom - 1 - i) + right - i, bottom_right);
    // The sides run down to the bottom ring's row inclusive, so its left end takes the top-left shade.
    for (int y = top + i + 1; y <= bottom - i - 1; ++y) {
      lock.Row(y)[left + i] = top_left;
      lock.Row(y)[right - 1 - i] = bottom_right;
    }
  }
  return 1;
}

}  // namespace corvex
