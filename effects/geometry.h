// Geometric and pattern effects: mirrors, the square-root distortion, the rotator, the wipe, the blend
// loops, the rotate scrollers, the bubble and the two frame decorations.
#pragma once

#include "effects/effect.h"
#include "effects/keys.h"

namespace corvex {

/// Where the rotator marks its centre over a preview picture shown in `r`: each product truncated.
Point RotatorMarkerCentre(const Rect& r, double centre_x, double centre_y);

/// "Left Side Right" and "Up Side Down": mirror the area.
class MirrorEffect : public Effect {
 public:
  using Effect::Effect;
};

/// "Square Root": magnifies one side of the area and compresses the other.
class SquareRootEffect : public Effect {
 public:
  using Effect::Effect;
};

/// "Rotator": turns the picture about a centre point, which it marks over the preview.
class RotatorEffect : public Effect {
 public:
  using Effect::Effect;
  /// Three concentric discs (black, white, black) at the centre point; false.
  bool DrawOverlay(PagePainter& painter, const Rect& r) override;
};

/// "Wipe": a soft edge at an angle that uncovers the area.
class WipeEffect : public Effect {
 public:
  using Effect::Effect;
};

/// "Blend Loop Horizontal" and "Blend Loop Vertical": the area scrolled around with blended seams.
class BlendLoopEffect : public Effect {
 public:
  using Effect::Effect;
};

/// "Rotate X" and "Rotate Y": rows (columns) scrolled as on a turning drum.
class RotateScrollEffect : public Effect {
 public:
  using Effect::Effect;
};

/// "Bubble": a lens in the key colour, which its colour picker sets.
class BubbleEffect : public KeyColourEffect {
 public:
  using KeyColourEffect::KeyColourEffect;
};

/// "Top-Left Sink Shadow": darkens bands along the top and left edges.
class SinkShadowEffect : public Effect {
 public:
  using Effect::Effect;
};

/// "Frame Style 1": a shaded frame in a colour of its own.
class FrameStyleEffect : public Effect {
 public:
  using Effect::Effect;
};

}  // namespace corvex
