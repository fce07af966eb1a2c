// The page's own pixels: pages are laid out at most 1,024 × 768 "layout pixels" and shown scaled to the
// window's client area. PageScale maps between the two; LayoutPainter draws in layout pixels; the palette
// is the one the window's pages share.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/geometry.h"
#include "platform/page_painter.h"
#include "platform/surface.h"

namespace corvex {

/// The widest and highest page is laid out for; larger windows show it scaled.
inline constexpr int kLayoutMaxWidth = 1024;
inline constexpr int kLayoutMaxHeight = 768;

/// The client size of the window and the layout size the page is placed in.
struct PageScale {
  int layout_width = 0;
  int layout_height = 0;
  int client_width = 0;
  int client_height = 0;

  /// Takes a client size (at least 1 × 1); the layout size is it, capped at the largest layout.
  void Set(int width, int height);
  /// A client position in layout pixels.
  Point ToLayout(int x, int y) const;
  /// A layout rectangle in client pixels.
  Rect ToClient(const Rect& r) const;
};

/// Colours and text sizes the window's pages share.
namespace palette {
inline constexpr std::uint32_t kText = 0xFFE6E9EFu;
inline constexpr std::uint32_t kDimText = 0xFF9AA3B2u;
inline constexpr std::uint32_t kField = 0xFF262C37u;
inline constexpr std::uint32_t kEdge = 0xFF4A5366u;
inline constexpr std::uint32_t kTimeCursor = 0xFFFF5A4Au;
inline constexpr int kSmallTextSize = 10;
inline constexpr int kTextSize = 11;
}  // namespace palette

/// Draws in layout pixels through a page's scale to client pixels.
class LayoutPainter {
 public:
  LayoutPainter(PagePainter& p, const PageScale& scale) : p_(p), scale_(scale) {}
  void Fill(const Rect& r, std::uint32_t c);
  void Frame(const Rect& r, std::uint32_t c);
  /// A one-pixel vertical line from `top` to `bottom` (exclusive).
  void VLine(int x, int top, int bottom, std::uint32_t c);
  void Line(Point a, Point b, std::uint32_t c);
  void Text(const Rect& r, std::string_view s, std::uint32_t c, TextAlign align = TextAlign::kLeft,
            int size = palette::kTextSize);
  void Clip(const Rect& r);
  void NoClip();
  /// A picture stretched onto `r`.
  void Picture(Surface& picture, const Rect& r);
  PagePainter& Raw() { return p_; }

 private:
  PagePainter& p_;
  const PageScale& scale_;
};

}  // namespace corvex
