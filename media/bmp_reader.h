// Windows bitmap files ("BM" files: .bmp, .dib) decoded into 32-bit pixels with alpha 0.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/surface.h"

namespace corvex {

/// Decodes the bytes of a bitmap file: 1, 4 and 8 bits with a colour table (also run-length coded 4 and 8
/// bits), 16 and 32 bits with or without colour masks, and 24 bits; rows bottom-up or top-down. Every
/// header field is checked against the data; nullptr for anything damaged, truncated or not supported.
std::unique_ptr<Surface> DecodeBitmap(std::span<const std::uint8_t> file);

/// Reads and decodes a bitmap file; nullptr when it cannot be read or decoded.
std::unique_ptr<Surface> ReadBitmapFile(const std::string& path);

}  // namespace corvex
