// The system clipboard as the lower layers see it: a place for a picture. The layer that owns the window
// installs the real clipboard; without it, nothing can be copied.
#pragma once

#include <cstdint>

namespace corvex {

/// Puts a picture on the clipboard: `height` rows of `width` pixels, three bytes each (blue, green, red),
/// `row_bytes` apart, top row first. False when the clipboard cannot take it.
using ClipboardImageSink = bool (*)(const std::uint8_t* rows, int width, int height, int row_bytes);

/// The clipboard in use; nullptr until one is installed.
ClipboardImageSink& ClipboardImage();

}  // namespace corvex
