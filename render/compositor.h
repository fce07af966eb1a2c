// The video compositor: builds one output frame of an arrangement from its clips, their source
// rectangles, effect chains and destination rectangles, bit for bit.
#pragma once

#include <cstdint>

#include "platform/surface.h"

namespace corvex {

class Clip;

/// A rectangle in fractions of a frame: 0 the left or top edge, 1 the right or bottom edge.
struct UnitRect {
  double left = 0;
  double top = 0;
  double right = 1;
  double bottom = 1;
};

/// A rectangle in pixels; right and bottom exclusive.
struct PixelRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  std::int32_t Width() const { return right - left; }
  std::int32_t Height() const { return bottom - top; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

/// Roles of an arrangement's frame buffers.
inline constexpr int kOutputSurface = 0;
inline constexpr int kPreviewSurface = 1;
inline constexpr int kWorkSurfaceA = 2;
inline constexpr int kWorkSurfaceB = 3;
inline constexpr int kCompositeSurface = 4;

/// Compose flag: also make the preview picture of the current clip.
inline constexpr int kComposePreview = 1;
/// Compose flag used by the make.
inline constexpr int kComposeMake = 2;

/// `r` over `w` × `h` pixels, each edge truncated toward zero. `valid` tells whether left < right,
/// top < bottom and all four are ≥ 0.
PixelRect ToPixelRect(const UnitRect& r, int w, int h, bool* valid);
/// `cw` × `ch` shrunk (aspect kept) to fit `r` when larger, and centred in it.
PixelRect FitCentered(int cw, int ch, const PixelRect& r);
/// Cuts `a` to the unit square and moves `b`'s edges so the mapping from `a` onto `b` stays; false when
/// either rectangle is not well formed before or after.
bool ClipUnitRectPair(UnitRect& a, UnitRect& b);
/// The alpha step of an opacity value: trunc(amount × 256.1).
int AlphaShiftOf(double amount);
/// Nearest-neighbour stretch of `sr` of `source` onto `dr` of `destination`, copying or alpha-blending
/// (each byte (s × a + d × (255 − a)) >> 8). Draws nothing when a width or height is 1 or less.
/// `alpha_shift` is added to each source alpha (clamped) before use, as ShiftAlpha would.
void BlendStretch(Surface* source, const PixelRect& sr, Surface* destination, const PixelRect& dr, bool blend,
                  int alpha_shift = 0);
/// Moves every alpha byte by trunc(amount × 256.1), clamped to 0 … 255.
void ShiftAlpha(Surface* surface, double amount);
/// The checkerboard of squares of 2^shift pixels: white with alpha 0 and black with alpha 0.
void FillCheckerboard(Surface* surface, int shift);

/// The widest vector blend this processor runs: 0 plain code, 1 SSE2, 2 AVX2, 3 AVX-512.
int BlendLevel();
/// Limits the blend to a vector width (tests run every path they can); −1 goes back to the widest.
void SetBlendLevelForTesting(int level);

/// Composes one frame of `arrangement` into its output surface; 0 when it is not an arrangement.
int ComposeArrangement(Clip& arrangement, int flags);
/// Draws one clip into its parent's composite; 0 when it is inactive or not at this time.
int DrawClip(Clip& clip, Clip& parent, int flags);
/// The source time of a clip's frame at its current time (through its clip time mapper).
std::int32_t MapClipTime(const Clip& clip);

}  // namespace corvex
