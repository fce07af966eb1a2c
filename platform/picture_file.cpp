#include "platform/picture_file.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>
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

void DrawPicture(PageSurface& dest, Surface& picture, int x, int y, int w, int h) {
  if (!dest.Bits() || w <= 0 || h <= 0) return;
  SurfaceLock lock(&picture);
  if (!lock) return;
  QImage target(dest.Bits(), dest.Width(), dest.Height(), dest.Pitch(), QImage::Format_ARGB32);
  const QImage source(reinterpret_cast<const uchar*>(lock.pixels), lock.width, lock.height, lock.pitch * 4,
                      QImage::Format_ARGB32);
  QPainter painter(&target);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(x, y, w, h), source);
}

}  // namespace corvex
