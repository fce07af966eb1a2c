#include "effects/geometry.h"

#include <cmath>

#include "app/ids.h"
#include "platform/page_painter.h"

namespace corvex {

namespace {

// A filled disc out of one-pixel rows, so it lands on exactly the same pixels on every painter.
void FillDisc(PagePainter& painter, Point centre, int radius, std::uint32_t argb) {
  for (int dy = -radius; dy <= radius; ++dy) {
    const int half = static_cast<int>(std::sqrt(static_cast<double>(radius * radius - dy * dy)));
    painter.FillRect(Rect{centre.x - half, centre.y + dy, centre.x + half + 1, centre.y + dy + 1}, argb);
  }
}

}  // namespace

Point RotatorMarkerCentre(const Rect& r, double centre_x, double centre_y) {
  return Point{r.left + static_cast<int>(r.Width() * centre_x), r.top + static_cast<int>(r.Height() * centre_y)};
}

bool RotatorEffect::DrawOverlay(PagePainter& painter, const Rect& r) {
  const Point centre = RotatorMarkerCentre(r, GetValue(kVarCenterX), GetValue(kVarCenterY));
  FillDisc(painter, centre, 6, 0xFF000000u);
  FillDisc(painter, centre, 4, 0xFFFFFFFFu);
  FillDisc(painter, centre, 2, 0xFF000000u);
  return false;
}

}  // namespace corvex
