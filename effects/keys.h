// Key effects: colour, brightness and shape keys that make parts of the picture transparent, the
// "Adjust With" effects that adjust the colours where a key would keep the picture, and the colour picker
// that the key-colour effects share.
#pragma once

#include <cstdint>

#include "effects/effect.h"

namespace corvex {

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
};

/// The red, green, blue and brightness keys and their inverted twins: key by brightness range and dominant
/// channel.
class BrightnessKeyEffect : public Effect {
 public:
  using Effect::Effect;
};

/// The rectangle, circle and oval keys: key by a shape with a soft edge.
class ShapeKeyEffect : public Effect {
 public:
  using Effect::Effect;
};

/// "RGB Key Color", "Chroma Key Color" and their excluded twins: adjust where the colour key keeps the picture.
class ColourKeyAdjusterEffect : public KeyColourEffect {
 public:
  using KeyColourEffect::KeyColourEffect;
};

/// The other "Adjust With" effects: adjust where a brightness or shape key keeps the picture.
class KeyAdjusterEffect : public Effect {
 public:
  using Effect::Effect;
};

}  // namespace corvex
