// The Qt clipboard behind ClipboardImage().
#pragma once

#include <cstdint>

namespace corvex {

/// Copies the rows into a Qt image on the application's clipboard; false without a GUI application.
bool QtClipboardImage(const std::uint8_t* rows, int width, int height, int row_bytes);

/// Makes the Qt clipboard the one ClipboardImage() hands out.
void InstallQtClipboard();

}  // namespace corvex
