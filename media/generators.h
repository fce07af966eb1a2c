// Generated sources: the text and gradient generators that draw a clip's picture from its variables.
#pragma once

#include <memory>
#include <string>

#include "app/element.h"
#include "model/media_parts.h"

namespace corvex {

class Clip;
class Surface;

/// Size of a generated clip's source frame.
inline constexpr int kGeneratedWidth = 1024;
inline constexpr int kGeneratedHeight = 768;

/// Gives `clip` a generator of `type` (172 text, 568 gradient): sets the type, declares the clip
/// variables and the generator's own, names the clip and makes its 1024 × 768 source frame. False when the
/// clip has a generator already, the type is not generated or the frame cannot be made.
bool MakeGenerator(Clip& clip, StringId type);
/// The pixel height of a text of `points` at `dots_per_inch`: points × dpi / 72, rounded to the nearest pixel.
int TextPixelHeight(int points, int dots_per_inch);

/// The generator factory the model calls while loading a project.
std::unique_ptr<ClipGenerator> CreateGenerator(StringId type, Clip& clip);

/// Pixels per inch the text point size is measured against: the display's vertical resolution, 96 without
/// a display.
int VerticalDotsPerInch();

/// Draws the gradient of four packed corner colours into `surface`, each channel interpolated down the
/// edges and then across each row with integer division.
void DrawGradient(Surface* surface, std::uint32_t left_top, std::uint32_t right_top, std::uint32_t left_bottom,
                  std::uint32_t right_bottom);

}  // namespace corvex
