#include "platform/picture_file.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cstring>

namespace corvex {

std::unique_ptr<Surface> ReadPictureFile(const std::string& path) {
  QImageReader reader(QString::fromStdString(path));
  QImage image = reader.read();
  if (image.isNull()) return nullptr;
  image = image.convertToFormat(QImage::Format_ARGB32);
  auto picture = Surface::Create(image.width(), image.height());
  if (!picture) return nullptr;
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(picture->Row(y), image.constScanLine(y), static_cast<std::size_t>(image.width()) * 4);
  }
  return picture;
}

namespace {
/// The stretch copy of DrawPicture from a picture already locked.
void DrawLocked(PageSurface& dest, const SurfaceLock& lock, int x, int y, int w, int h) {
  if (lock.width <= 0 || lock.height <= 0) return;
  // A stretch copy of the colour bytes: the picture's alpha says how it mixes in a composition, not on the
  // screen, so a JPEG (alpha 0) or a frame a master effect made transparent shows as it is made.
  const int x0 = std::max(x, 0);
  const int y0 = std::max(y, 0);
  const int x1 = std::min(x + w, dest.Width());
  const int y1 = std::min(y + h, dest.Height());
  for (int ty = y0; ty < y1; ++ty) {
    const std::uint32_t* src = lock.Row(static_cast<int>(static_cast<std::int64_t>(ty - y) * lock.height / h));
    std::uint32_t* row = dest.Row(ty);
    for (int tx = x0; tx < x1; ++tx) {
      row[tx] = src[static_cast<std::int64_t>(tx - x) * lock.width / w] | 0xFF000000u;
    }
  }
}
}  // namespace

void DrawPicture(PageSurface& dest, Surface& picture, int x, int y, int w, int h) {
  if (!dest.Bits() || w <= 0 || h <= 0) return;
  SurfaceLock lock(&picture);
  if (lock) DrawLocked(dest, lock, x, y, w, h);
}

bool DrawPictureIfFree(PageSurface& dest, Surface& picture, int x, int y, int w, int h) {
  if (!dest.Bits() || w <= 0 || h <= 0) return true;
  SurfaceLock lock;
  if (!lock.TryLock(&picture)) return false;
  DrawLocked(dest, lock, x, y, w, h);
  return true;
}

void DrawSurfacePart(Surface& picture, const Rect& source, PageSurface& dest, const Rect& target) {
  if (!dest.Bits() || source.IsEmpty() || target.IsEmpty()) return;
  SurfaceLock lock(&picture);
  if (!lock) return;
  QImage page(dest.Bits(), dest.Width(), dest.Height(), dest.BytePitch(), QImage::Format_ARGB32);
  const QImage image(reinterpret_cast<const uchar*>(lock.pixels), lock.width, lock.height, lock.pixel_pitch * 4,
                     QImage::Format_ARGB32);
  QPainter painter(&page);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(QRect(target.left, target.top, target.Width(), target.Height()), image,
                    QRect(source.left, source.top, source.Width(), source.Height()));
}

void TileSurface(Surface* picture, PageSurface& dest, const Rect& target, std::uint32_t fill) {
  if (!dest.Bits() || target.IsEmpty()) return;
  const int right = std::min(target.right, dest.Width());
  const int bottom = std::min(target.bottom, dest.Height());
  const int left = std::max(target.left, 0);
  const int top = std::max(target.top, 0);
  if (!picture) {
    for (int y = top; y < bottom; ++y) {
      std::uint32_t* row = dest.Row(y);
      for (int x = left; x < right; ++x) row[x] = fill;
    }
    return;
  }
  SurfaceLock lock(picture);
  if (!lock) return;
  const int tw = lock.width;
  const int th = lock.height;
  // Tiles lie on a grid from the page's origin, so neighbouring areas tiled apart still line up.
  for (int y = top; y < std::min(bottom, 768); ++y) {
    std::uint32_t* row = dest.Row(y);
    const std::uint32_t* src = lock.Row(y % th);
    for (int x = left; x < std::min(right, 1024); ++x) row[x] = src[x % tw];
  }
}

}  // namespace corvex
