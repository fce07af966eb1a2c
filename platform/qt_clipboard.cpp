/*
 * Puts images on the Qt clipboard through the ClipboardImage() hook, which InstallQtClipboard
 * sets.
 */
#include "platform/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "platform/clipboard.h"

namespace corvex {

bool QtClipboardImage(const std::uint8_t* rows, int width, int height, int row_bytes) {
  if (!rows || !qGuiApp) return false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  // The view borrows the caller's rows of B, G, R bytes without owning them; copy() gives the
  // clipboard pixels of its own.
  const QImage view(rows, width, height, row_bytes, QImage::Format_BGR888);
  clipboard->setImage(view.copy());
  return true;
}

void InstallQtClipboard() {
  ClipboardImage() = &QtClipboardImage;
}

}  // namespace corvex
