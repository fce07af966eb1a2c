// Draws a container's time line (ArrangementPage) into the window's page: the value fields, the effect
// buttons, the rulers with the make strip and the locators, the lanes with one strip per clip, the slider
// and the scroller. The composite view and the help are drawn by the page that owns the window.
#pragma once

#include <cstdint>
#include <string>

namespace corvex {

class ArrangementPage;
class Clip;
class PagePainter;

/// The kinds of clip the time line tells apart by colour and icon.
enum class StripKind { kMovie, kSound, kPicture, kGenerated, kArrangement };

/// The kind a clip is shown as.
StripKind KindOf(const Clip& clip);
/// The colour of a strip of `kind` (0xAARRGGBB), from the colour-coding preferences.
std::uint32_t StripColour(StripKind kind);
/// A time as the fields and rulers write it: "m:ss.mmm", with "-" before a time below 0.
std::string FormatTime(std::int32_t ms);

/// Draws the time line of `page`, laid out already, into the painter's page (client pixels).
void PaintArrangement(PagePainter& painter, const ArrangementPage& page);

}  // namespace corvex
