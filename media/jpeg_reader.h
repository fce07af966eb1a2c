// JPEG (JFIF) files decoded through libjpeg into 32-bit pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace corvex {

/// A decoded JPEG picture: width × height pixels in the surface layout, rows `stride` pixels apart.
struct DecodedPicture {
  int width = 0;
  int height = 0;
  int stride = 0;  ///< pixels; equal to the width
  std::vector<std::uint32_t> pixels;
};

/// Decodes a JPEG file (colour or greyscale) into `picture` with alpha 0; false when the file cannot be
/// opened, is not a JPEG the library can turn into RGB, or is damaged beyond the library's own recovery.
bool DecodeJpeg(const std::string& path, DecodedPicture& picture);

/// A surface holding the decoded JPEG file; nullptr when decoding or the surface fails.
std::unique_ptr<Surface> LoadJpegPicture(const std::string& path);

}  // namespace corvex
