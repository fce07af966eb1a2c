#include "platform/picture_file.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <cstring>

namespace corvex {

bool ReadPictureFile(const std::string& path, PageSurface& out) {
  QImageReader reader(QString::fromStdString(path));
  QImage image = reader.read();
  if (image.isNull()) return false;
  image = image.convertToFormat(QImage::Format_ARGB32);
  PageSurface picture;
  if (!picture.Resize(image.width(), image.height())) return false;
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(picture.Row(y), image.constScanLine(y), static_cast<std::size_t>(image.width()) * 4);
  }
  out = std::move(picture);
  return true;
}

void DrawPicture(PageSurface& dest, const PageSurface& picture, int x, int y, int w, int h) {
  if (!dest.Bits() || !picture.Bits() || w <= 0 || h <= 0) return;
  QImage target(dest.Bits(), dest.Width(), dest.Height(), dest.Pitch(), QImage::Format_ARGB32);
  const QImage source(picture.Bits(), picture.Width(), picture.Height(), picture.Pitch(), QImage::Format_ARGB32);
  QPainter painter(&target);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(x, y, w, h), source);
}

}  // namespace corvex
