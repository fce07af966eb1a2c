#include "render/compositor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "app/global_settings.h"
#include "app/ids.h"
#include "effects/colour.h"
#include "effects/effect.h"
#include "model/clip.h"
#include "render/row_slicer.h"

namespace corvex {

namespace {

constexpr StringId kProcessing = 211;
constexpr StringId kReadingFrame = 212;
constexpr StringId kDrawingFrame = 213;
constexpr StringId kAddingToDestination = 214;
constexpr StringId kMakingOpaque = 215;

std::int32_t TruncToInt(double v) {
  if (!(v == v)) return 0;  // NaN: no edge at all
  const double t = std::trunc(v);
  if (t >= 2147483647.0) return 2147483647;
  if (t <= -2147483648.0) return -2147483647 - 1;
  return static_cast<std::int32_t>(t);
}

UnitRect RectOf(const TimedObject& owner, StringId left, StringId top, StringId right, StringId bottom) {
  return UnitRect{owner.GetValue(left), owner.GetValue(top), owner.GetValue(right), owner.GetValue(bottom)};
}

UnitRect IntersectUnit(const UnitRect& r) {
  return UnitRect{std::max(r.left, 0.0), std::max(r.top, 0.0), std::min(r.right, 1.0), std::min(r.bottom, 1.0)};
}

bool WellFormed(const UnitRect& r) {
  return r.left < r.right && r.top < r.bottom && r.left < 1 && r.top < 1 && r.right > 0 && r.bottom > 0;
}

PixelRect FrameRectOf(const Clip& clip) {
  const Rect& f = clip.FrameRect();
  return PixelRect{f.left, f.top, f.right, f.bottom};
}

/// Progress lines go to the arrangement's status line only while the status display is on, so that an
/// ordinary composition formats nothing.
class Progress {
 public:
  explicit Progress(Clip& arrangement) : arrangement_(arrangement), on_(Settings().Flag(335)) {}
  void ForClip(const corvex::Clip& clip) {
    if (!on_) return;
    std::snprintf(buffer_, sizeof buffer_, "%s: %s", Text(kProcessing).c_str(), clip.Name().c_str());
    arrangement_.SetStatusText(buffer_);
  }
  void Step(StringId step, const corvex::Clip& clip) {
    if (!on_) return;
    std::snprintf(buffer_, sizeof buffer_, "%s: %s %s", Text(kProcessing).c_str(), Text(step).c_str(),
                  clip.Name().c_str());
    arrangement_.SetStatusText(buffer_);
  }
  void Master(StringId effect_type) {
    if (!on_) return;
    std::snprintf(buffer_, sizeof buffer_, "%s: -> Master -> %s", Text(kProcessing).c_str(), Text(effect_type).c_str());
    arrangement_.SetStatusText(buffer_);
  }

 private:
  corvex::Clip& arrangement_;
  bool on_;
  char buffer_[600] = {};
};

/// Copies rows `r` of `source` to `destination` (both locked by the caller's surfaces being the same size).
void CopyRect(Surface* source, Surface* destination, const PixelRect& r) {
  SurfaceLock s(source);
  SurfaceLock d(destination);
  if (!s || !d) return;
  const int left = std::max(r.left, 0);
  const int right = std::min({r.right, s.width, d.width});
  const int bottom = std::min({r.bottom, s.height, d.height});
  if (right <= left) return;
  for (int y = std::max(r.top, 0); y < bottom; ++y) {
    std::memcpy(d.Row(y) + left, s.Row(y) + left, static_cast<std::size_t>(right - left) * 4);
  }
}

/// ShiftAlpha limited to a rectangle: what lies outside the work rectangle is never read. The kernel is the
/// opacity effect's own.
void ShiftAlphaRect(Surface* surface, int k, const PixelRect& r) {
  if (k == 0) return;
  SurfaceLock l(surface);
  if (!l) return;
  ShiftAlpha(AreaOf(l, r.left, r.top, r.right, r.bottom), k);
}

/// One blended pixel: each byte (s × a + d × (255 − a)) >> 8, two bytes per multiply (the 16-bit lanes
/// hold at most 255 × 255, so nothing carries between them).
inline std::uint32_t BlendPixel(std::uint32_t s, std::uint32_t d) {
  const std::uint32_t a = s >> 24;
  const std::uint32_t na = 255 - a;
  const std::uint32_t rb = (((s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * na) >> 8) & 0x00FF00FFu;
  const std::uint32_t ag = ((((s >> 8) & 0x00FF00FFu) * a + ((d >> 8) & 0x00FF00FFu) * na)) & 0xFF00FF00u;
  return rb | ag;
}

inline std::uint32_t ShiftedAlpha(std::uint32_t s, int k) {
  const int a = std::clamp(static_cast<int>(s >> 24) + k, 0, 255);
  return (s & 0x00FFFFFFu) | (static_cast<std::uint32_t>(a) << 24);
}

#if defined(__x86_64__)
/// The same span with 256-bit vectors, eight pixels a step; chosen at run time where the processor has them.
__attribute__((target("avx2"))) int BlendSpanAvx2(const std::uint32_t* s, std::uint32_t* d, int n, bool blend, int k) {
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
    const __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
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
                                                                  bool blend, int k) {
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
    const __m512i dp = _mm512_loadu_si512(d + x);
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
/// The vector paths compute exactly the byte formula of BlendPixel: the 16-bit lanes hold
/// s × a + d × (255 − a) ≤ 255 × 255 without overflow.
void BlendSpan(const std::uint32_t* s, std::uint32_t* d, int n, bool blend, int k) {
  int x = 0;
#if defined(__x86_64__)
  if (g_blend_level >= 3) {
    x = BlendSpanAvx512(s, d, n, blend, k);
  } else if (g_blend_level == 2) {
    x = BlendSpanAvx2(s, d, n, blend, k);
  }
#endif
#if defined(__SSE2__)
  if (g_blend_level >= 1) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i v255 = _mm_set1_epi16(255);
  const __m128i alpha_step = _mm_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(std::min(k < 0 ? -k : k, 255)) << 24));
  for (; x + 4 <= n; x += 4) {
    __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
    if (k > 0) sp = _mm_adds_epu8(sp, alpha_step);
    if (k < 0) sp = _mm_subs_epu8(sp, alpha_step);
    if (!blend) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), sp);
      continue;
    }
    const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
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
    const std::uint32_t p = k != 0 ? ShiftedAlpha(s[x], k) : s[x];
    d[x] = blend ? BlendPixel(p, d[x]) : p;
  }
}

/// One destination row of a stretch: columns mapped by the running quotient of (x − left) × sw / dw.
void StretchRow(const std::uint32_t* src_row, std::uint32_t* dst_row, int x0, int x1, const PixelRect& sr,
                const PixelRect& dr, bool blend, int k) {
  const std::int64_t sw = sr.Width();
  const std::int64_t dw = dr.Width();
  if (sw == dw) {
    // Same width: the column map is the identity shifted by the rectangles' left edges.
    const std::uint32_t* s = src_row + (sr.left - dr.left);
    if (!blend && k == 0) {
      std::memcpy(dst_row + x0, s + x0, static_cast<std::size_t>(x1 - x0) * 4);
    } else {
      BlendSpan(s + x0, dst_row + x0, x1 - x0, blend, k);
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
    BlendSpan(gathered, dst_row + x, n, blend, k);
  }
}

}  // namespace

int BlendLevel() { return kDetectedBlendLevel; }

void SetBlendLevelForTesting(int level) {
  g_blend_level = level < 0 ? kDetectedBlendLevel : std::min(level, kDetectedBlendLevel);
}

PixelRect ToPixelRect(const UnitRect& r, int w, int h, bool* valid) {
  PixelRect p{TruncToInt(w * r.left), TruncToInt(h * r.top), TruncToInt(w * r.right), TruncToInt(h * r.bottom)};
  if (valid) *valid = p.left < p.right && p.top < p.bottom && p.left >= 0 && p.top >= 0 && p.right >= 0 && p.bottom >= 0;
  return p;
}

PixelRect FitCentered(int cw, int ch, const PixelRect& r) {
  const int rw = r.Width();
  const int rh = r.Height();
  const double fw = static_cast<double>(cw) / rw;
  const double fh = static_cast<double>(ch) / rh;
  if (fw > 1 || fh > 1) {
    const double s = fw > fh ? fw : fh;
    cw = TruncToInt(cw / s);
    ch = TruncToInt(ch / s);
  }
  PixelRect out;
  out.left = r.left + (rw - cw) / 2;
  out.top = r.top + (rh - ch) / 2;
  out.right = out.left + cw;
  out.bottom = out.top + ch;
  return out;
}

bool ClipUnitRectPair(UnitRect& a, UnitRect& b) {
  if (!WellFormed(a) || !WellFormed(b)) return false;
  if (a.left < 0) {
    b.left += (b.right - b.left) * (-a.left / (a.right - a.left));
    a.left = 0;
  }
  if (a.top < 0) {
    b.top += (b.bottom - b.top) * (-a.top / (a.bottom - a.top));
    a.top = 0;
  }
  if (!WellFormed(a) || !WellFormed(b)) return false;
  if (a.right > 1) {
    const double aw = a.right - a.left;
    const double bw = b.right - b.left;
    b.right = b.left + bw * ((1 - a.left) / aw);
    a.right = 1;
  }
  if (a.bottom > 1) {
    const double ah = a.bottom - a.top;
    const double bh = b.bottom - b.top;
    b.bottom = b.top + bh * ((1 - a.top) / ah);
    a.bottom = 1;
  }
  return WellFormed(a) && WellFormed(b);
}

int AlphaShiftOf(double amount) {
  const double k = std::trunc(amount * 256.1);
  if (!(k == k)) return 0;
  return static_cast<int>(std::clamp(k, -256.0, 256.0));
}

void BlendStretch(Surface* source, const PixelRect& sr, Surface* destination, const PixelRect& dr, bool blend,
                  int alpha_shift) {
  const std::int64_t sw = sr.Width();
  const std::int64_t sh = sr.Height();
  const std::int64_t dw = dr.Width();
  const std::int64_t dh = dr.Height();
  if (sw <= 1 || sh <= 1 || dw <= 1 || dh <= 1) return;
  SurfaceLock s(source);
  SurfaceLock d(destination);
  if (!s || !d) return;
  // Only what lies on both surfaces is touched; the mapping itself stays that of the whole rectangles.
  if (sr.left < 0 || sr.top < 0 || sr.right > s.width || sr.bottom > s.height) return;
  const int x0 = std::max(dr.left, 0);
  const int x1 = std::min(dr.right, d.width);
  const int y0 = std::max(dr.top, 0);
  const int y1 = std::min(dr.bottom, d.height);
  if (x0 >= x1 || y0 >= y1) return;
  struct Job {
    const SurfaceLock* s;
    const SurfaceLock* d;
    const PixelRect* sr;
    const PixelRect* dr;
    std::int64_t sh, dh;
    int x0, x1;
    bool blend;
    int k;
  } job{&s, &d, &sr, &dr, sh, dh, x0, x1, blend, alpha_shift};
  RunRows(
      y0, y1,
      [](void* context, int from, int to) {
        const Job& j = *static_cast<const Job*>(context);
        for (int y = from; y < to; ++y) {
          const std::int64_t sy = j.sr->top + (y - j.dr->top) * j.sh / j.dh;
          StretchRow(j.s->Row(static_cast<int>(sy)), j.d->Row(y), j.x0, j.x1, *j.sr, *j.dr, j.blend, j.k);
        }
      },
      &job);
}

void ShiftAlpha(Surface* surface, double amount) {
  if (!surface) return;
  ShiftAlphaRect(surface, AlphaShiftOf(amount), PixelRect{0, 0, surface->Width(), surface->Height()});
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

std::int32_t MapClipTime(const Clip& clip) { return clip.SourceTime(clip.CurrentTime()); }

namespace {

/// Draws `picture` (its region `s`, in fractions of the clip's work rectangle) at `d` of the parent frame.
void PlaceClipPicture(Clip& clip, Surface* picture, UnitRect s, UnitRect d, Clip& parent, bool blend, int k = 0) {
  if (!clip.Picture() || !picture) return;
  if (!ClipUnitRectPair(s, d) || !ClipUnitRectPair(d, s)) return;
  const Rect& work = clip.WorkRect();
  const PixelRect frame = FrameRectOf(parent);
  bool src_ok = false;
  bool dst_ok = false;
  const PixelRect src = ToPixelRect(s, work.Width(), work.Height(), &src_ok);
  const PixelRect dst = ToPixelRect(d, frame.Width(), frame.Height(), &dst_ok);
  if (!src_ok || !dst_ok) return;
  BlendStretch(picture, src, parent.FrameBuffer(kCompositeSurface), dst, blend, k);
}

bool HasActiveContent(const Clip& clip);

bool IsActiveClip(const Clip& clip) {
  if (clip.Record().video_mute) return false;
  return clip.IsContainer() ? HasActiveContent(clip) : clip.Picture() != nullptr;
}

bool HasActiveContent(const Clip& clip) {
  for (int i = 0; i < clip.SubClipCount(); ++i) {
    if (IsActiveClip(*clip.SubClip(i))) return true;
  }
  return false;
}

}  // namespace

int DrawClip(Clip& clip, Clip& parent, int flags) {
  if (!IsActiveClip(clip) || !clip.ActiveAt(parent.CurrentTime())) return 0;
  const UnitRect S = RectOf(clip, 45, 46, 47, 48);
  const UnitRect D = RectOf(clip, 49, 50, 51, 52);
  Progress progress(parent);

  // Refresh the source frame.
  if (clip.IsContainer()) {
    if (clip.Picture()) ComposeArrangement(clip, flags);
  } else if (clip.AviSource() || clip.MovieSource()) {
    const std::int32_t s = MapClipTime(clip);
    if (s != clip.LastSourceTime()) {
      progress.Step(kReadingFrame, clip);
      // The readers arrive with the media layer; the time is remembered whether or not a frame came.
      clip.SetLastSourceTime(s);
    }
  } else if (ClipGenerator* generator = clip.Generator()) {
    generator->Redraw();
  }
  Surface* picture = clip.Picture();
  if (!picture) return 0;

  if (clip.VideoEffectCount() == 0) {
    progress.Step(kDrawingFrame, clip);
    clip.SetWorkRect(clip.FrameRect());
    // The opacity shift applies to this frame's drawing only; the source frame keeps its own alpha.
    const int k = clip.IsContainer() ? 0 : AlphaShiftOf(clip.GetValue(kVarPreEffectOpacity));
    PlaceClipPicture(clip, picture, S, D, parent, true, k);
    if (flags & kComposePreview) FillCheckerboard(parent.FrameBuffer(kPreviewSurface), 6);
    return 1;
  }

  const UnitRect s_cut = IntersectUnit(S);
  const PixelRect clip_frame = FrameRectOf(clip);
  bool src_ok = false;
  const PixelRect src = ToPixelRect(s_cut, clip_frame.Width(), clip_frame.Height(), &src_ok);
  if (!src_ok) return 1;
  const PixelRect parent_frame = FrameRectOf(parent);
  PixelRect work = FitCentered(src.Width(), src.Height(), parent_frame);
  work = PixelRect{0, 0, work.Width(), work.Height()};
  clip.SetWorkRect(Rect{work.left, work.top, work.right, work.bottom});
  Surface* cur = parent.FrameBuffer(kWorkSurfaceB);
  Surface* spare = parent.FrameBuffer(kWorkSurfaceA);
  BlendStretch(picture, src, cur, work, false);
  progress.Step(kMakingOpaque, clip);
  ShiftAlphaRect(cur, AlphaShiftOf(clip.GetValue(kVarPreEffectOpacity)), work);

  bool preview_done = false;
  bool extra_drawn = false;
  const int count = clip.VideoEffectCount();
  for (int i = 0; i < count; ++i) {
    auto* effect = static_cast<Effect*>(clip.VideoEffect(i));
    const UnitRect evaluated = RectOf(*effect, 53, 54, 55, 56);
    bool area_ok = false;
    const PixelRect area = ToPixelRect(IntersectUnit(evaluated), work.Width(), work.Height(), &area_ok);
    if (area_ok) {
      progress.Step(effect->Type(), clip);
      CopyRect(cur, spare, work);
      effect->Process(cur, spare, area.left, area.top, area.right, area.bottom);
      if (effect->Type() == kEffectExtraOutput) {
        PlaceClipPicture(clip, spare, evaluated, RectOf(*effect, 49, 50, 51, 52), parent, true);
        extra_drawn = true;
      } else {
        std::swap(cur, spare);
      }
    }
    const bool last = i == count - 1;
    if ((flags & kComposePreview) && (effect == clip.CurrentVideoEffect() || (!preview_done && last))) {
      FillCheckerboard(spare, 6);
      bool q_ok = false;
      const PixelRect q = ToPixelRect(s_cut, parent_frame.Width(), parent_frame.Height(), &q_ok);
      if (q_ok) BlendStretch(cur, work, spare, q, true);
      CopySurface(spare, parent.FrameBuffer(kPreviewSurface));
      preview_done = true;
    }
  }
  progress.Step(kAddingToDestination, clip);
  if (!extra_drawn) PlaceClipPicture(clip, cur, UnitRect{}, D, parent, true);
  return 1;
}

int ComposeArrangement(Clip& a, int flags) {
  if (!a.IsContainer() || !a.FrameBuffer(kCompositeSurface)) return 0;
  Surface* composite = a.FrameBuffer(kCompositeSurface);
  ClearSurface(composite);
  int m = -1;
  for (int i = 0; i < a.SubClipCount(); ++i) m = std::max(m, a.SubClip(i)->Record().track);
  a.SetTrackCount(m + 1);
  Progress progress(a);
  const std::int32_t now = a.CurrentTime();
  for (int lane = m + 1; lane >= 0; --lane) {
    for (int i = 0; i < a.SubClipCount(); ++i) {
      Clip& c = *a.SubClip(i);
      if (c.Record().track != lane || !c.ActiveAt(now)) continue;
      progress.ForClip(c);
      DrawClip(c, a, &c == a.CurrentClip() ? flags : flags & ~kComposePreview);
    }
  }
  const PixelRect frame = FrameRectOf(a);
  if (a.IsRoot()) {
    SetAlpha(composite, 255);
    Surface* cur = composite;
    Surface* spare = a.FrameBuffer(kWorkSurfaceB);
    for (int i = 0; i < a.VideoEffectCount(); ++i) {
      auto* effect = static_cast<Effect*>(a.VideoEffect(i));
      if (effect->Type() == kEffectExtraOutput) continue;
      progress.Master(effect->Type());
      CopySurface(cur, spare);
      effect->Process(cur, spare, frame.left, frame.top, frame.right, frame.bottom);
      std::swap(cur, spare);
    }
    CopyRect(cur, a.FrameBuffer(kOutputSurface), frame);
  } else {
    CopyRect(composite, a.FrameBuffer(kOutputSurface), frame);
  }
  return 1;
}

}  // namespace corvex
