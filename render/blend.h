// The pixel loops of the compositor: nearest-neighbour stretching with alpha blending (plain code and SSE2,
// AVX2 and AVX-512 paths chosen at run time), alpha shifts of a rectangle, copies and the checkerboard.
#pragma once

#include "platform/geometry.h"
#include "platform/surface.h"

namespace corvex {

/// The alpha step of an opacity value: trunc(amount × 256.1), clamped to −256 … 256.
int AlphaShiftOf(double amount);

/// Nearest-neighbour stretch of `sr` of `source` onto `dr` of `destination`, copying or alpha-blending
/// (each byte (s × a + d × (255 − a)) >> 8). Draws nothing when a width or height is 1 or less.
/// `alpha_shift` is added to each source alpha (clamped) before use, as ShiftSurfaceAlpha would. With
/// `destination_clear` the destination is to be cleared first: the result is that of ClearSurface and then
/// the stretch, without a separate pass when the stretch covers the whole surface.
void BlendStretch(Surface* source, const Rect& sr, Surface* destination, const Rect& dr, bool blend,
                  int alpha_shift = 0, bool destination_clear = false);
/// Copies the pixels of `r` from `source` to the same place of `destination`, cut to both surfaces.
void CopyRect(Surface* source, Surface* destination, const Rect& r);
/// CopyRect with every copied alpha byte set to `alpha`, as SetAlpha on the source and then CopyRect would.
void CopyRectWithAlpha(Surface* source, Surface* destination, const Rect& r, std::uint8_t alpha);
/// Moves the alpha of the pixels of `r` by `k` (clamped to 0 … 255) with the opacity effect's kernel; what
/// lies outside `r` is never read.
void ShiftAlphaRect(Surface* surface, int k, const Rect& r);
/// Moves every alpha byte of the surface by trunc(amount × 256.1), clamped to 0 … 255.
void ShiftSurfaceAlpha(Surface* surface, double amount);
/// The checkerboard of squares of 2^shift pixels: white with alpha 0 and black with alpha 0.
void FillCheckerboard(Surface* surface, int shift);

/// The widest vector blend this processor runs: 0 plain code, 1 SSE2, 2 AVX2, 3 AVX-512.
int BlendLevel();
/// Limits the blend to a vector width (tests run every path they can); −1 goes back to the widest.
void SetBlendLevelForTesting(int level);

}  // namespace corvex
