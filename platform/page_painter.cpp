#include "platform/page_painter.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>

namespace corvex {

struct PagePainter::Impl {
  QImage image;
  QPainter painter;
  QFont base_font;  // each text starts from this, so one size never leaks into the next text
  Rect clip;        // the page, or the clip rectangle while one is set
};

namespace {
QColor ToColor(std::uint32_t argb) {
  return QColor(static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                static_cast<int>(argb & 0xFF), static_cast<int>((argb >> 24) & 0xFF));
}
QRect ToQRect(const Rect& r) {
  return QRect(r.left, r.top, r.Width(), r.Height());
}
}  // namespace

PagePainter::PagePainter(PageSurface& page) : page_(page), impl_(std::make_unique<Impl>()) {
  if (!page.Bits()) return;
  // Format_ARGB32 stores 0xAARRGGBB as a native integer, the page's own layout on little-endian hosts.
  impl_->image = QImage(page.Bits(), page.Width(), page.Height(), page.BytePitch(), QImage::Format_ARGB32);
  impl_->painter.begin(&impl_->image);
  impl_->base_font = impl_->painter.font();
  impl_->clip = Rect{0, 0, page.Width(), page.Height()};
}

PagePainter::~PagePainter() {
  if (impl_->painter.isActive()) impl_->painter.end();
}

bool PagePainter::IsActive() const {
  return impl_->painter.isActive();
}

void PagePainter::FillRect(const Rect& r, std::uint32_t argb) {
  if (!IsActive() || r.IsEmpty()) return;
  if ((argb >> 24) != 0xFFu) {
    impl_->painter.fillRect(ToQRect(r), ToColor(argb));
    return;
  }
  // An opaque fill is a plain store. Qt's raster engine hands every fill of more than about a hundred rows
  // to its thread pool, and waking those threads costs more than the fill on a page this size. The engine
  // draws at once, so the order of what is drawn stays as it was.
  const Rect& c = impl_->clip;
  const int left = std::max(r.left, c.left);
  const int right = std::min(r.right, c.right);
  const int top = std::max(r.top, c.top);
  const int bottom = std::min(r.bottom, c.bottom);
  for (int y = top; y < bottom; ++y) {
    std::uint32_t* row = page_.Row(y);
    std::fill(row + left, row + std::max(left, right), argb);
  }
}

void PagePainter::FrameRect(const Rect& r, std::uint32_t argb) {
  if (!IsActive() || r.IsEmpty()) return;
  if ((argb >> 24) == 0xFFu) {
    // Four opaque one-pixel fills: see FillRect for why tall outlines are not left to the engine.
    FillRect(Rect{r.left, r.top, r.right, r.top + 1}, argb);
    FillRect(Rect{r.left, r.bottom - 1, r.right, r.bottom}, argb);
    FillRect(Rect{r.left, r.top, r.left + 1, r.bottom}, argb);
    FillRect(Rect{r.right - 1, r.top, r.right, r.bottom}, argb);
    return;
  }
  impl_->painter.setPen(ToColor(argb));
  impl_->painter.setBrush(Qt::NoBrush);
  impl_->painter.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
}

void PagePainter::Line(Point a, Point b, std::uint32_t argb) {
  if (!IsActive()) return;
  if ((argb >> 24) == 0xFFu && (a.x == b.x || a.y == b.y)) {
    // A straight opaque line is a one-pixel fill; the engine splits long ones over its threads.
    FillRect(Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1}, argb);
    return;
  }
  impl_->painter.setPen(ToColor(argb));
  impl_->painter.drawLine(a.x, a.y, b.x, b.y);
}

Point PagePainter::TextSize(std::string_view utf8, int pixel_size) const {
  QFont font = impl_->base_font;
  if (pixel_size > 0) font.setPixelSize(pixel_size);
  // Measured for the page itself when there is one, so the sizes are those DrawText will use.
  const QFontMetrics metrics = impl_->image.isNull() ? QFontMetrics(font) : QFontMetrics(font, &impl_->image);
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  return Point{metrics.horizontalAdvance(text), metrics.height()};
}

void PagePainter::SetClip(const Rect& r) {
  if (!IsActive()) return;
  impl_->painter.setClipRect(ToQRect(r));
  const Rect page{0, 0, page_.Width(), page_.Height()};
  impl_->clip = Rect{std::max(r.left, page.left), std::max(r.top, page.top), std::min(r.right, page.right),
                     std::min(r.bottom, page.bottom)};
}

void PagePainter::ClearClip() {
  if (!IsActive()) return;
  impl_->painter.setClipping(false);
  impl_->clip = Rect{0, 0, page_.Width(), page_.Height()};
}

void PagePainter::DrawText(const Rect& r, std::string_view utf8, std::uint32_t argb, TextAlign align, int pixel_size) {
  if (!IsActive() || r.IsEmpty() || utf8.empty()) return;
  QFont font = impl_->base_font;
  if (pixel_size > 0) font.setPixelSize(pixel_size);
  impl_->painter.setFont(font);
  impl_->painter.setPen(ToColor(argb));
  int flags = Qt::AlignVCenter;
  flags |= align == TextAlign::kCenter ? Qt::AlignHCenter : align == TextAlign::kRight ? Qt::AlignRight : Qt::AlignLeft;
  impl_->painter.drawText(ToQRect(r), flags, QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

}  // namespace corvex
