#include "render/blend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "effects/colour.h"
#include "platform/row_slicer.h"

namespace corvex {

namespace {

/// One blended pixel: each byte (s × a + d × (255 − a)) >> 8, two bytes per multiply (the 16-bit lanes
/// hold at most 255 × 255, so nothing carries between them).
inline std::uint32_t BlendPixel(std::uint32_t s, std::uint32_t d) {
  const std::uint32_t a = s >> 24;
  const std::uint32_t na = 255 - a;
  const std::uint32_t rb = (((s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * na) >> 8) & 0x00FF00FFu;
  const std::uint32_t ag = ((((s >> 8) & 0x00FF00FFu) * a + ((d >> 8) & 0x00FF00FFu) * na)) & 0xFF00FF00u;
  return rb | ag;
}

#if defined(__x86_64__)
/// The same span with 256-bit vectors, eight pixels a step; chosen at run time where the processor has them.
__attribute__((target("avx2"))) int BlendSpanAvx2(const std::uint32_t* s, std::uint32_t* d, int n, bool blend, int k,
                                                  bool clear) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i v255 = _mm256_set1_epi16(255);
  const __m256i alpha_step =
      _mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(std::min(k < 0 ? -k : k, 255)) << 24));
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
    if (k > 0) sp = _mm256_adds_epu8(sp, alpha_step);
    if (k < 0) sp = _mm256_subs_epu8(sp, alpha_step);
    if (!blend) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), sp);
      continue;
    }
    const __m256i dp = clear ? zero : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
    const __m256i a32 = _mm256_srli_epi32(sp, 24);
    const __m256i a16 = _mm256_or_si256(a32, _mm256_slli_epi32(a32, 16));
    const __m256i a_lo = _mm256_unpacklo_epi32(a16, a16);
    const __m256i a_hi = _mm256_unpackhi_epi32(a16, a16);
    const __m256i r_lo = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(sp, zero), a_lo),
                         _mm256_mullo_epi16(_mm256_unpacklo_epi8(dp, zero), _mm256_sub_epi16(v255, a_lo))),
        8);
    const __m256i r_hi = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(sp, zero), a_hi),
                         _mm256_mullo_epi16(_mm256_unpackhi_epi8(dp, zero), _mm256_sub_epi16(v255, a_hi))),
        8);
    // The unpacks and the pack work within each 128-bit half alike, so the pixel order is kept.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_packus_epi16(r_lo, r_hi));
  }
  return x;
}

// GCC 12's 512-bit shift intrinsics trip its own maybe-uninitialized warning inside the header.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
/// Sixteen pixels a step with 512-bit vectors (byte and word instructions needed).
__attribute__((target("avx512f,avx512bw"))) int BlendSpanAvx512(const std::uint32_t* s, std::uint32_t* d, int n,
                                                                bool blend, int k, bool clear) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i v255 = _mm512_set1_epi16(255);
  const __m512i alpha_step =
      _mm512_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(std::min(k < 0 ? -k : k, 255)) << 24));
  int x = 0;
  for (; x + 16 <= n; x += 16) {
    __m512i sp = _mm512_loadu_si512(s + x);
    if (k > 0) sp = _mm512_adds_epu8(sp, alpha_step);
    if (k < 0) sp = _mm512_subs_epu8(sp, alpha_step);
    if (!blend) {
      _mm512_storeu_si512(d + x, sp);
      continue;
    }
    const __m512i dp = clear ? zero : _mm512_loadu_si512(d + x);
    const __m512i a32 = _mm512_srli_epi32(sp, 24);
    const __m512i a16 = _mm512_or_si512(a32, _mm512_slli_epi32(a32, 16));
    const __m512i a_lo = _mm512_unpacklo_epi32(a16, a16);
    const __m512i a_hi = _mm512_unpackhi_epi32(a16, a16);
    const __m512i r_lo = _mm512_srli_epi16(
        _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpacklo_epi8(sp, zero), a_lo),
                         _mm512_mullo_epi16(_mm512_unpacklo_epi8(dp, zero), _mm512_sub_epi16(v255, a_lo))),
        8);
    const __m512i r_hi = _mm512_srli_epi16(
        _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpackhi_epi8(sp, zero), a_hi),
                         _mm512_mullo_epi16(_mm512_unpackhi_epi8(dp, zero), _mm512_sub_epi16(v255, a_hi))),
        8);
    _mm512_storeu_si512(d + x, _mm512_packus_epi16(r_lo, r_hi));
  }
  return x;
}

#pragma GCC diagnostic pop

int DetectBlendLevel() {
  if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512f")) return 3;
  if (__builtin_cpu_supports("avx2")) return 2;
  return 1;
}
const int kDetectedBlendLevel = DetectBlendLevel();
#else
const int kDetectedBlendLevel = 0;
#endif
int g_blend_level = kDetectedBlendLevel;

/// Blends (or, without `blend`, copies) `n` source pixels onto `d`, each source alpha first moved by `k`.
/// With `clear` the destination counts as all zeros and is written without being read. The vector paths
/// compute exactly the byte formula of BlendPixel: the 16-bit lanes hold s × a + d × (255 − a) ≤ 255 × 255
/// without overflow.
void BlendSpan(const std::uint32_t* s, std::uint32_t* d, int n, bool blend, int k, bool clear) {
  int x = 0;
#if defined(__x86_64__)
  if (g_blend_level >= 3) {
    x = BlendSpanAvx512(s, d, n, blend, k, clear);
  } else if (g_blend_level == 2) {
    x = BlendSpanAvx2(s, d, n, blend, k, clear);
  }
#endif
#if defined(__SSE2__)
  if (g_blend_level >= 1) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i v255 = _mm_set1_epi16(255);
    const __m128i alpha_step =
        _mm_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(std::min(k < 0 ? -k : k, 255)) << 24));
    for (; x + 4 <= n; x += 4) {
      __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
      if (k > 0) sp = _mm_adds_epu8(sp, alpha_step);
      if (k < 0) sp = _mm_subs_epu8(sp, alpha_step);
      if (!blend) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), sp);
        continue;
      }
      const __m128i dp = clear ? zero : _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
      const __m128i a32 = _mm_srli_epi32(sp, 24);
      const __m128i a16 = _mm_or_si128(a32, _mm_slli_epi32(a32, 16));
      const __m128i a_lo = _mm_unpacklo_epi32(a16, a16);
      const __m128i a_hi = _mm_unpackhi_epi32(a16, a16);
      const __m128i s_lo = _mm_unpacklo_epi8(sp, zero);
      const __m128i s_hi = _mm_unpackhi_epi8(sp, zero);
      const __m128i d_lo = _mm_unpacklo_epi8(dp, zero);
      const __m128i d_hi = _mm_unpackhi_epi8(dp, zero);
      const __m128i r_lo = _mm_srli_epi16(
          _mm_add_epi16(_mm_mullo_epi16(s_lo, a_lo), _mm_mullo_epi16(d_lo, _mm_sub_epi16(v255, a_lo))), 8);
      const __m128i r_hi = _mm_srli_epi16(
          _mm_add_epi16(_mm_mullo_epi16(s_hi, a_hi), _mm_mullo_epi16(d_hi, _mm_sub_epi16(v255, a_hi))), 8);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(r_lo, r_hi));
    }
  }
#endif
  for (; x < n; ++x) {
    const std::uint32_t p = k != 0 ? WithShiftedAlpha(s[x], k) : s[x];
    d[x] = blend ? BlendPixel(p, clear ? 0u : d[x]) : p;
  }
}

/// One destination row of a stretch: columns mapped by the running quotient of (x − left) × sw / dw.
void StretchRow(const std::uint32_t* src_row, std::uint32_t* dst_row, int x0, int x1, const Rect& sr, const Rect& dr,
                bool blend, int k, bool clear) {
  const std::int64_t sw = sr.Width();
  const std::int64_t dw = dr.Width();
  if (sw == dw) {
    // Same width: the column map is the identity shifted by the rectangles' left edges.
    const std::uint32_t* s = src_row + (sr.left - dr.left);
    if (!blend && k == 0) {
      std::memcpy(dst_row + x0, s + x0, static_cast<std::size_t>(x1 - x0) * 4);
    } else {
      BlendSpan(s + x0, dst_row + x0, x1 - x0, blend, k, clear);
    }
    return;
  }
  // Running quotient and remainder of (x − dr.left) × sw / dw.
  std::int64_t n = (x0 - dr.left) * sw;
  std::int64_t q = n / dw;
  std::int64_t rem = n % dw;
  const std::int64_t step_q = sw / dw;
  const std::int64_t step_r = sw % dw;
  // Gather the mapped source pixels a chunk at a time, then blend the chunk as a span.
  constexpr int kChunk = 256;
  std::uint32_t gathered[kChunk];
  for (int x = x0; x < x1; x += kChunk) {
    const int n = std::min(kChunk, x1 - x);
    for (int i = 0; i < n; ++i) {
      gathered[i] = src_row[sr.left + q];
      q += step_q;
      rem += step_r;
      if (rem >= dw) {
        rem -= dw;
        ++q;
      }
    }
    BlendSpan(gathered, dst_row + x, n, blend, k, clear);
  }
}

}  // namespace

int BlendLevel() {
  return kDetectedBlendLevel;
}

void SetBlendLevelForTesting(int level) {
  g_blend_level = level < 0 ? kDetectedBlendLevel : std::min(level, kDetectedBlendLevel);
}

int AlphaShiftOf(double amount) {
  const double k = std::trunc(amount * 256.1);
  if (!(k == k)) return 0;
  return static_cast<int>(std::clamp(k, -256.0, 256.0));
}

namespace {

/// The part of `r` that lies inside both surfaces; empty when none does.
Rect InsideBoth(const Rect& r, const SurfaceLock& s, const SurfaceLock& d) {
  return Rect{std::max(r.left, 0), std::max(r.top, 0), std::min({r.right, s.width, d.width}),
              std::min({r.bottom, s.height, d.height})};
}

}  // namespace

void CopyRect(Surface* source, Surface* destination, const Rect& r) {
  SurfaceLock s(source);
  SurfaceLock d(destination);
  if (!s || !d) return;
  const Rect inside = InsideBoth(r, s, d);
  const int left = inside.left, right = inside.right;
  if (right <= left) return;
  for (int y = inside.top; y < inside.bottom; ++y) {
    std::memcpy(d.Row(y) + left, s.Row(y) + left, static_cast<std::size_t>(right - left) * 4);
  }
}

void CopyRectWithAlpha(Surface* source, Surface* destination, const Rect& r, std::uint8_t alpha) {
  SurfaceLock s(source);
  SurfaceLock d(destination);
  if (!s || !d) return;
  const Rect inside = InsideBoth(r, s, d);
  const int left = inside.left, right = inside.right;
  if (right <= left) return;
  const std::uint32_t a = static_cast<std::uint32_t>(alpha) << 24;
  for (int y = inside.top; y < inside.bottom; ++y) {
    const std::uint32_t* from = s.Row(y);
    std::uint32_t* to = d.Row(y);
    int x = left;
#if defined(__SSE2__)
    const __m128i colours = _mm_set1_epi32(0x00FFFFFF);
    const __m128i alphas = _mm_set1_epi32(static_cast<int>(a));
    for (; x + 4 <= right; x += 4) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_or_si128(_mm_and_si128(p, colours), alphas));
    }
#endif
    for (; x < right; ++x) to[x] = (from[x] & 0x00FFFFFFu) | a;
  }
}

void ShiftAlphaRect(Surface* surface, int k, const Rect& r) {
  if (k == 0) return;
  SurfaceLock l(surface);
  if (!l) return;
  ShiftAlpha(AreaOf(l, r.left, r.top, r.right, r.bottom), k);
}

void BlendStretch(Surface* source, const Rect& sr, Surface* destination, const Rect& dr, bool blend, int alpha_shift,
                  bool destination_clear) {
  const std::int64_t sw = sr.Width();
  const std::int64_t sh = sr.Height();
  const std::int64_t dw = dr.Width();
  const std::int64_t dh = dr.Height();
  // A destination still to be cleared is cleared whole unless the stretch writes every byte of it.
  const auto clear_whole = [&] {
    if (destination_clear) ClearSurface(destination);
  };
  if (sw <= 1 || sh <= 1 || dw <= 1 || dh <= 1) return clear_whole();
  SurfaceLock s(source);
  SurfaceLock d(destination);
  if (!s || !d) {
    d.Unlock();
    return clear_whole();
  }
  // Only what lies on both surfaces is touched; the mapping itself stays that of the whole rectangles.
  const int x0 = std::max(dr.left, 0);
  const int x1 = std::min(dr.right, d.width);
  const int y0 = std::max(dr.top, 0);
  const int y1 = std::min(dr.bottom, d.height);
  const bool drawn = sr.left >= 0 && sr.top >= 0 && sr.right <= s.width && sr.bottom <= s.height && x0 < x1 && y0 < y1;
  const bool whole = drawn && x0 == 0 && y0 == 0 && x1 == d.pixel_pitch && y1 == d.height;
  if (destination_clear && !whole) {
    std::memset(d.pixels, 0, static_cast<std::size_t>(d.pixel_pitch) * static_cast<std::size_t>(d.height) * 4);
  }
  if (!drawn) return;
  struct Job {
    const SurfaceLock* s;
    const SurfaceLock* d;
    const Rect* sr;
    const Rect* dr;
    std::int64_t sh, dh;
    int x0, x1;
    bool blend;
    int k;
    bool clear;
  } job{&s, &d, &sr, &dr, sh, dh, x0, x1, blend, alpha_shift, destination_clear && whole};
  RunRows(
      y0, y1,
      [](void* context, int from, int to) {
        const Job& j = *static_cast<const Job*>(context);
        for (int y = from; y < to; ++y) {
          const std::int64_t sy = j.sr->top + (y - j.dr->top) * j.sh / j.dh;
          StretchRow(j.s->Row(static_cast<int>(sy)), j.d->Row(y), j.x0, j.x1, *j.sr, *j.dr, j.blend, j.k, j.clear);
        }
      },
      &job);
}

void ShiftSurfaceAlpha(Surface* surface, double amount) {
  if (!surface) return;
  ShiftAlphaRect(surface, AlphaShiftOf(amount), Rect{0, 0, surface->Width(), surface->Height()});
}

void FillCheckerboard(Surface* surface, int shift) {
  SurfaceLock l(surface);
  if (!l) return;
  const std::uint32_t s = 1u << std::clamp(shift, 0, 16);
  for (int y = 0; y < l.height; ++y) {
    std::uint32_t* row = l.Row(y);
    const bool row_bit = (static_cast<std::uint32_t>(y) & s) != 0;
    for (int x = 0; x < l.width; ++x) {
      const bool col_bit = (static_cast<std::uint32_t>(x) & s) != 0;
      row[x] = row_bit != col_bit ? 0x00FFFFFFu : 0u;
    }
  }
}

}  // namespace corvex
