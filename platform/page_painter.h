// Draws text and shapes into a PageSurface; the only place the page logic meets the drawing library.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/geometry.h"
#include "platform/page_surface.h"

namespace corvex {

/// Text placement inside a rectangle.
enum class TextAlign { kLeft, kCenter, kRight };

/// A painter bound to one page for the time of one drawing pass.
/// Needs a running GUI application object (the offscreen platform serves for headless runs).
class PagePainter {
 public:
  explicit PagePainter(PageSurface& page);
  ~PagePainter();
  PagePainter(const PagePainter&) = delete;
  PagePainter& operator=(const PagePainter&) = delete;

  /// False when the page has no pixels (nothing will be drawn).
  bool IsActive() const;
  void FillRect(const Rect& r, std::uint32_t argb);
  void FrameRect(const Rect& r, std::uint32_t argb);
  void Line(Point a, Point b, std::uint32_t argb);
  /// The page drawn into (for pictures copied beside the painter's own drawing).
  PageSurface& Page() { return page_; }
  /// Width and height of one line of UTF-8 text in the font DrawText uses at `pixel_size` (0: the default).
  Point TextSize(std::string_view utf8, int pixel_size = 0) const;
  /// Cuts everything drawn from now on to `r`, until ClearClip.
  void SetClip(const Rect& r);
  void ClearClip();
  /// Draws UTF-8 text vertically centred in `r`; line breaks start new lines.
  void DrawText(const Rect& r, std::string_view utf8, std::uint32_t argb, TextAlign align = TextAlign::kLeft,
                int pixel_size = 0);

 private:
  struct Impl;
  PageSurface& page_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace corvex
