/*
 * Maps between client pixels and layout pixels with truncating integer scaling, and draws through
 * that mapping. LayoutPainter sends each layout rectangle through the shared PageScale's ToClient
 * before the page painter sees it. Before Set runs the sizes are zero and both mappings pass
 * coordinates through unchanged.
 */
#include "ui/page_scale.h"

#include <algorithm>

#include "platform/picture_file.h"

namespace corvex {

void PageScale::Set(int width, int height) {
  // A 1280×1024 client gets layout 1024×768; sizes below 1 become 1, so no later division is by
  // zero.
  client_width = std::max(width, 1);
  client_height = std::max(height, 1);
  layout_width = std::min(client_width, kLayoutMaxWidth);
  layout_height = std::min(client_height, kLayoutMaxHeight);
}

Point PageScale::ToLayout(int x, int y) const {
  if (client_width <= 0 || client_height <= 0) return Point{x, y};
  // 64-bit products keep large coordinates from overflowing; in a 2048×1536 client, x 1000 maps to
  // 1000·1024/2048 = 500.
  return Point{static_cast<int>(static_cast<std::int64_t>(x) * layout_width / client_width),
               static_cast<int>(static_cast<std::int64_t>(y) * layout_height / client_height)};
}

Rect PageScale::ToClient(const Rect& r) const {
  if (layout_width <= 0 || layout_height <= 0) return r;
  auto sx = [this](int x) { return static_cast<int>(static_cast<std::int64_t>(x) * client_width / layout_width); };
  auto sy = [this](int y) { return static_cast<int>(static_cast<std::int64_t>(y) * client_height / layout_height); };
  return Rect{sx(r.left), sy(r.top), sx(r.right), sy(r.bottom)};
}

void LayoutPainter::Fill(const Rect& r, std::uint32_t c) {
  if (!r.IsEmpty()) p_.FillRect(scale_.ToClient(r), c);
}

void LayoutPainter::Frame(const Rect& r, std::uint32_t c) {
  if (!r.IsEmpty()) p_.FrameRect(scale_.ToClient(r), c);
}

void LayoutPainter::VLine(int x, int top, int bottom, std::uint32_t c) {
  const Rect r = scale_.ToClient(Rect{x, top, x + 1, bottom});
  // The line stops one client pixel above the scaled bottom, keeping the bottom exclusive.
  p_.Line(Point{r.left, r.top}, Point{r.left, r.bottom - 1}, c);
}

void LayoutPainter::Line(Point a, Point b, std::uint32_t c) {
  const Rect r = scale_.ToClient(Rect{a.x, a.y, b.x, b.y});
  p_.Line(Point{r.left, r.top}, Point{r.right, r.bottom}, c);
}

void LayoutPainter::Text(const Rect& r, std::string_view s, std::uint32_t c, TextAlign align, int size) {
  if (!r.IsEmpty()) p_.DrawText(scale_.ToClient(r), s, c, align, size);
}

void LayoutPainter::Clip(const Rect& r) {
  p_.SetClip(scale_.ToClient(r));
}

void LayoutPainter::NoClip() {
  p_.ClearClip();
}

void LayoutPainter::Picture(Surface& picture, const Rect& r) {
  const Rect c = scale_.ToClient(r);
  if (!c.IsEmpty()) DrawPicture(p_.Page(), picture, c.left, c.top, c.Width(), c.Height());
}

}  // namespace corvex
