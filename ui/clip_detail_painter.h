// Draws a plain clip's page (ClipDetailPage) into the window's page: the header, the two rectangle editors
// over the clip's picture and the output frame, the variables panel with its sliders, check boxes and key
// marks, and the effect chains. The help is drawn by the page that owns the window.
#pragma once

#include <cstdint>
#include <string>

namespace corvex {

class ClipDetailPage;
class PagePainter;

/// The colour of the slider and the value text of a variable with colour 1 `colour1` (0x00BBGGRR, or −1 for
/// the panel's own look), as 0xAARRGGBB.
std::uint32_t VariableColour(std::int32_t colour1);
/// A variable's value as its row writes it: "%01.3f".
std::string FormatVariableValue(double value);
/// The backgrounds of a row without and with a key exactly at the current time.
inline constexpr std::uint32_t kRowColour = 0xFF222833u;
inline constexpr std::uint32_t kKeyedRowColour = 0xFF4A3C1Eu;

/// Draws the page `page`, laid out already, into the painter's page (client pixels).
void PaintClipDetail(PagePainter& painter, const ClipDetailPage& page);

}  // namespace corvex
