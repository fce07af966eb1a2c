// Key effects: colour, brightness and shape keys that make parts of the picture transparent, the
// "Adjust With" effects that adjust the colours where a key would keep the picture, and the colour picker
// that the key-colour effects share.
#pragma once

#include <cstdint>

#include "effects/effect.h"
#include "effects/variables.h"
#include "model/clip_tables.h"

namespace corvex {

/// The key colour's red row, as the panel shows it.
inline constexpr VariableDecl kKeyRedDecl = {"IDS_RED", kVarKeyRed, 0, 1, 0, kPanelRed, -1, kVarOrdinary};
/// The key colour's green row, as the panel shows it.
inline constexpr VariableDecl kKeyGreenDecl = {"IDS_GREEN", kVarKeyGreen, 0, 1, 0, kPanelGreen, -1, kVarOrdinary};
/// The key colour's blue row, as the panel shows it.
inline constexpr VariableDecl kKeyBlueDecl = {"IDS_BLUE", kVarKeyBlue, 0, 1, 0, kPanelBlue, -1, kVarOrdinary};

/// `decl` without a panel row: its value is still saved and key-framed, but only code sets it.
constexpr VariableDecl HiddenDecl(VariableDecl decl) {
  decl.kind = kVarHidden;
  return decl;
}

/// The RGB key group: the key colour and how far each channel may stray from it.
inline constexpr VariableDecl kRgbKeyVariables[] = {
    {"IDS_RGBKEYVARS", kHeadingRgbKeyVariables, 0, 0, 0, -1, -1, kVarHeading},
    kKeyRedDecl,
    kKeyGreenDecl,
    kKeyBlueDecl,
    {"IDS_RED_TOLERANCE", kVarRedTolerance, 0, 1, 0.1, kPanelRed, -1, kVarOrdinary},
    {"IDS_GREEN_TOLERANCE", kVarGreenTolerance, 0, 1, 0.1, kPanelGreen, -1, kVarOrdinary},
    {"IDS_BLUE_TOLERANCE", kVarBlueTolerance, 0, 1, 0.1, kPanelBlue, -1, kVarOrdinary},
};

/// The chroma key group; its colour has no panel rows: only the colour picker sets it.
inline constexpr VariableDecl kChromaKeyVariables[] = {
    {"IDS_YUVKEYVARS", kHeadingChromaKeyVariables, 0, 0, 0, -1, -1, kVarHeading},
    HiddenDecl(kKeyRedDecl),
    HiddenDecl(kKeyGreenDecl),
    HiddenDecl(kKeyBlueDecl),
    {"IDS_CHROMA_TOLERANCE", kVarChromaTolerance, 0, 1, 0.1, kPanelRed, kPanelBlue, kVarOrdinary},
    {"IDS_LUMA_TOLERANCE", kVarLumaTolerance, 0, 1, 0.1, -1, -1, kVarOrdinary},
};

/// The brightness range of the red, green, blue and brightness keys.
inline constexpr VariableDecl kBrightnessVariables[] = {
    kEffectVariablesHeading,
    {"IDS_BRIGHTNESS1", kVarBrightness1, 0, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_BRIGHTNESS2", kVarBrightness2, 0, 1, 1, -1, -1, kVarOrdinary},
};

/// The two sizes of the rectangle keys.
inline constexpr VariableDecl kSizeVariables[] = {
    {"IDS_SIZE_01", kHeadingSizeVariables, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_SIZE1", kVarSize1, 0, 1, 1, -1, -1, kVarOrdinary},
    {"IDS_SIZE2", kVarSize2, 0, 1, 0.5, -1, -1, kVarOrdinary},
};

/// The two radii of the circle and oval keys.
inline constexpr VariableDecl kRadiiVariables[] = {
    {"IDS_RADII_01", kHeadingRadii, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_RADIUS_1", kVarRadius1, 0, 1, 0.5, -1, -1, kVarOrdinary},
    {"IDS_RADIUS_2", kVarRadius2, 0, 1, 0.25, -1, -1, kVarOrdinary},
};

/// Height of the colour picker's swatch: one row of the page.
inline constexpr int kColourPickerHeight = 20;

/// The base of the effects with a key colour (kVarKeyRed, kVarKeyGreen, kVarKeyBlue): a swatch at the top of the
/// effect's page that shows the colour and, dragged with the left button, picks it from the pixel under the pointer.
class KeyColourEffect : public Effect {
 public:
  using Effect::Effect;

  /// The key colour at the current time as an opaque 0xAARRGGBB pixel.
  std::uint32_t KeyColour() const;

  int MouseControl(HostWindow* window, std::uint32_t message, int x, int y, WParam keys) override;
  void PaintControl(PagePainter& painter) override;
  /// Takes one row from the top of the page for the swatch.
  Rect LayoutControl(const Rect& r) override;

 private:
  /// Sets keys at the current time for the colour of the window's page pixel at (x, y).
  int PickAt(HostWindow* window, int x, int y);
};

/// "RGB Key", "RGB Key Inverted", "Chroma Key", "Chroma Key Inverted": key by closeness to the key colour.
class ColourKeyEffect : public KeyColourEffect {
 public:
  using KeyColourEffect::KeyColourEffect;
  int Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) override;
};

/// The red, green, blue and brightness keys and their inverted twins: key by brightness range and dominant
/// channel.
class BrightnessKeyEffect : public Effect {
 public:
  using Effect::Effect;
  int Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) override;
};

/// The rectangle, circle and oval keys: key by a shape with a soft edge.
class ShapeKeyEffect : public Effect {
 public:
  using Effect::Effect;
  int Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) override;
};

/// "RGB Key Color", "Chroma Key Color" and their excluded twins: adjust where the colour key keeps the picture.
class ColourKeyAdjusterEffect : public KeyColourEffect {
 public:
  using KeyColourEffect::KeyColourEffect;
  /// Keys `source` (scratch from here on), then adjusts `destination` where the keyed source kept its alpha.
  int Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) override;
};

/// The other "Adjust With" effects: adjust where a brightness or shape key keeps the picture.
class KeyAdjusterEffect : public Effect {
 public:
  using Effect::Effect;
  /// Keys `source` (scratch from here on), then adjusts `destination` where the keyed source kept its alpha.
  int Process(Surface* source, Surface* destination, int left, int top, int right, int bottom) override;
};

}  // namespace corvex
