// The video compositor: builds one output frame of an arrangement from its clips, their source
// rectangles, effect chains and destination rectangles, bit for bit.
#pragma once

#include <cstdint>

#include "platform/geometry.h"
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

/// Compose flag: also make the preview picture of the current clip.
inline constexpr int kComposePreview = 1;
/// The flags of a make (and of --frame): the output alone, no preview picture.
inline constexpr int kComposeMake = 0;

/// `r` over `w` × `h` pixels, each edge truncated toward zero. `valid` tells whether left < right,
/// top < bottom and all four are ≥ 0.
Rect ToPixelRect(const UnitRect& r, int w, int h, bool* valid);
/// `cw` × `ch` shrunk (aspect kept) to fit `r` when larger, and centred in it.
Rect FitCentered(int cw, int ch, const Rect& r);
/// Cuts `a` to the unit square and moves `b`'s edges so the mapping from `a` onto `b` stays; false when
/// either rectangle is not well formed before or after.
bool ClipUnitRectPair(UnitRect& a, UnitRect& b);
/// Composes one frame of `arrangement` into its output surface; 0 when it is not an arrangement.
int ComposeArrangement(Clip& arrangement, int flags);
/// Draws one clip into its parent's composite; 0 when it is inactive or not at this time.
int DrawClip(Clip& clip, Clip& parent, int flags);
/// The source time of a clip's frame at its current time (through its clip time mapper).
std::int32_t MapClipTime(const Clip& clip);

}  // namespace corvex
