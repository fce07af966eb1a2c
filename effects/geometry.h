// Geometric and pattern effects: mirrors, the square-root distortion, the rotator, the wipe, the blend
// loops, the rotate scrollers, the bubble and the two frame decorations.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "effects/effect.h"
#include "effects/keys.h"
#include "effects/variables.h"
#include "model/clip_tables.h"

namespace corvex {

/// What the blend loops declare: how far the pattern has moved.
inline constexpr VariableDecl kBlendLoopVariables[] = {
    kEffectVariablesHeading,
    {"IDS_EFF_PATDIS", kVarPatternDisplacement, 0, 100, 0, -1, -1, kVarOrdinary},
};

/// The "Rotate X" group, headed by the effect's own label: position and frequency at the top and the bottom.
inline constexpr VariableDecl kRotateXVariables[] = {
    {"IDS_EFF_ROTX", kEffectRotateX, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_ROTX_TOP_POS", kVarTopPosition, -10, 10, 0, -1, -1, kVarOrdinary},
    {"IDS_ROTX_TOP_FREQ", kVarTopFrequency, 0.1, 10, 1, -1, -1, kVarOrdinary},
    {"IDS_ROTX_BOT_POS", kVarBottomPosition, -10, 10, 0, -1, -1, kVarOrdinary},
    {"IDS_ROTX_BOT_FREQ", kVarBottomFrequency, 0.1, 10, 1, -1, -1, kVarOrdinary},
};

/// The "Rotate Y" group, headed by the effect's own label: position and frequency at the left and the right.
inline constexpr VariableDecl kRotateYVariables[] = {
    {"IDS_EFF_ROTY", kEffectRotateY, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_ROTY_LEF_POS", kVarLeftPosition, -10, 10, 0, -1, -1, kVarOrdinary},
    {"IDS_ROTY_LEF_FREQ", kVarLeftFrequency, 0.1, 10, 1, -1, -1, kVarOrdinary},
    {"IDS_ROTY_RIT_POS", kVarRightPosition, -10, 10, 0, -1, -1, kVarOrdinary},
    {"IDS_ROTY_RIT_FREQ", kVarRightFrequency, 0.1, 10, 1, -1, -1, kVarOrdinary},
};

/// What "Wipe" declares: the edge's angle, how far it has come and how soft it is.
inline constexpr VariableDecl kWipeVariables[] = {
    kEffectVariablesHeading,
    {"IDS_WIPEANGLE", kVarWipeAngle, 0, 360, 0, -1, -1, kVarOrdinary},
    {"IDS_PROGRESS", kVarProgress, -1, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_SMOOTHING", kVarSmoothing, 0.7, 0.99, 0.7, -1, -1, kVarOrdinary},
};

/// What "Rotator" declares: the turn and its centre.
inline constexpr VariableDecl kRotatorVariables[] = {
    kEffectVariablesHeading,
    {"IDS_ANGLE", kVarAngle, -360, 360, 0, -1, -1, kVarOrdinary},
    {"IDS_ROTATIONS", kVarRotations, -100, 100, 0, -1, -1, kVarOrdinary},
    {"IDS_CENTERX", kVarCenterX, 0, 1, 0.5, -1, -1, kVarOrdinary},
    {"IDS_CENTERY", kVarCenterY, 0, 1, 0.5, -1, -1, kVarOrdinary},
};

/// What "Square Root" declares: the distortion along each axis.
inline constexpr VariableDecl kSquareRootVariables[] = {
    kEffectVariablesHeading,
    {"IDS_DISTORTX", kVarDistortX, -1, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_DISTORTY", kVarDistortY, -1, 1, 0, -1, -1, kVarOrdinary},
};

/// What "Bubble" declares: its colour, visible in the panel unlike the chroma key's.
inline constexpr VariableDecl kBubbleVariables[] = {
    kEffectVariablesHeading,
    kKeyRedDecl,
    kKeyGreenDecl,
    kKeyBlueDecl,
};

/// What "Top-Left Sink Shadow" declares: the width of its bands.
inline constexpr VariableDecl kShadowVariables[] = {
    kEffectVariablesHeading,
    {"IDS_SHADOW_SIZE", kVarShadowSize, 0, 1, 0.25, -1, -1, kVarOrdinary},
};

/// The frame's own colour.
inline constexpr VariableDecl kFrameColourVariables[] = {
    {"IDS_COLOR_FRAME", kHeadingFrameColour, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_COLOR_FRAME_R", kVarFrameRed, 0, 1, 0.5, kPanelRed, -1, kVarOrdinary},
    {"IDS_COLOR_FRAME_G", kVarFrameGreen, 0, 1, 0.5, kPanelGreen, -1, kVarOrdinary},
    {"IDS_COLOR_FRAME_B", kVarFrameBlue, 0, 1, 0.5, kPanelBlue, -1, kVarOrdinary},
    {"IDS_COLOR_FRAME_A", kVarFrameAlpha, 0, 1, 1, -1, -1, kVarOrdinary},
};

/// The frame's width and shading.
inline constexpr VariableDecl kFrameVariables[] = {
    kEffectVariablesHeading,
    {"IDS_FRAME_SIZE", kVarFrameSize, 0, 0.25, 0.1, -1, -1, kVarOrdinary},
    {"IDS_FRAME_SHADING", kVarFrameShading, -1, 1, 0, -1, -1, kVarOrdinary},
};

/// Where the rotator marks its centre over a preview picture shown in `r`: each product truncated.
Point RotatorMarkerCentre(const Rect& r, double centre_x, double centre_y);

/// "Left Side Right" and "Up Side Down": mirror the area.
class MirrorEffect : public Effect {
 public:
  using Effect::Effect;
  /// Swaps the area's columns end for end ("Left Side Right") or its rows ("Up Side Down"), in place.
  int Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) override;
};

/// "Square Root": magnifies one side of the area and compresses the other.
class SquareRootEffect : public Effect {
 public:
  using Effect::Effect;
  /// Maps the area's columns and rows through square-root curves; areas over 1,024 pixels either way stay.
  int Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) override;

 private:
  std::array<std::int32_t, 1024> columns_{};  ///< the column map, made again on every call
  std::array<std::int32_t, 1024> rows_{};     ///< the row map
};

/// "Rotator": turns the picture about a centre point, which it marks over the preview.
class RotatorEffect : public Effect {
 public:
  using Effect::Effect;
  /// Clears the whole destination, then fills the area with the source turned about the centre point; what
  /// comes from outside the source is transparent black.
  int Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) override;
  /// Three concentric discs (black, white, black) at the centre point; false.
  bool DrawOverlay(PagePainter& painter, const Rect& r) override;
};

/// "Wipe": a soft edge at an angle that uncovers the area.
class WipeEffect : public Effect {
 public:
  using Effect::Effect;
  /// Lowers the area's alpha behind a straight soft edge that the progress moves across it.
  int Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) override;

 private:
  std::vector<double> column_parts_;  ///< each column's share of the ramp; grows only when the area grows
};

/// "Blend Loop Horizontal" and "Blend Loop Vertical": the area scrolled around with blended seams.
class BlendLoopEffect : public Effect {
 public:
  using Effect::Effect;
  /// Shifts the area along its width (Horizontal) or height (Vertical) by the displacement, blended with a
  /// copy shifted by half the area so the seam does not show.
  int Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) override;

  /// The two source columns and the weight of one destination column.
  struct LoopColumn {
    int first;
    int second;
    std::uint32_t weight;
  };

 private:
  std::vector<LoopColumn> steps_;  ///< per column of the area; grows only when the area grows
};

/// "Rotate X" and "Rotate Y": rows (columns) scrolled as on a turning drum.
class RotateScrollEffect : public Effect {
 public:
  using Effect::Effect;
  /// Tiles the picture over the area, each row ("Rotate X") or column ("Rotate Y") scaled by its frequency
  /// and shifted by its position, both running from one edge's values to the other's.
  int Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) override;

  /// What "Rotate Y" works out once per column: where it reads, how it scales and how far it shifts.
  struct ScrollColumn {
    std::int64_t source;
    double frequency;
    std::int64_t offset;
  };

 private:
  std::vector<ScrollColumn> columns_;  ///< per column of the area; grows only when the area grows
};

/// "Bubble": a lens in the key colour, which its colour picker sets.
class BubbleEffect : public KeyColourEffect {
 public:
  using KeyColourEffect::KeyColourEffect;
  /// Squeezes each row of the area into the ellipse inscribed in it; the rest of the area becomes the colour
  /// with alpha 0. An area lower than two pixels stays as it is.
  int Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) override;
};

/// "Top-Left Sink Shadow": darkens bands along the top and left edges.
class SinkShadowEffect : public Effect {
 public:
  using Effect::Effect;
  /// Darkens the area's top rows and left columns, black at the edge and fading over the shadow's width.
  int Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) override;
};

/// "Frame Style 1": a shaded frame in a colour of its own.
class FrameStyleEffect : public Effect {
 public:
  using Effect::Effect;
  /// Draws rings of the frame colour inside the area's edges, shaded toward black on one pair of edges and
  /// white on the other.
  int Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) override;
};

}  // namespace corvex
