// Surface: the 32-bit picture every frame, source picture and frame buffer is held in.
// Bytes in memory blue, green, red, alpha (0xAARRGGBB little-endian); rows through a pitch of the width
// rounded up to a multiple of 4 pixels; the buffer is 16-byte aligned.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/page_surface.h"

namespace corvex {

/// A 32-bit picture with its own aligned buffer.
class Surface {
 public:
  /// Makes a surface of `width` × `height`, filled with zero; nullptr when the size is not positive or the
  /// memory is not there.
  static std::unique_ptr<Surface> Create(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  /// Bytes from one row to the next.
  int Pitch() const { return pitch_; }
  std::uint8_t* Bits() { return bits_.get(); }
  const std::uint8_t* Bits() const { return bits_.get(); }
  std::uint32_t* Row(int y) { return reinterpret_cast<std::uint32_t*>(bits_.get() + static_cast<std::ptrdiff_t>(y) * pitch_); }
  const std::uint32_t* Row(int y) const {
    return reinterpret_cast<const std::uint32_t*>(bits_.get() + static_cast<std::ptrdiff_t>(y) * pitch_);
  }

 private:
  Surface() = default;
  int width_ = 0;
  int height_ = 0;
  int pitch_ = 0;
  std::unique_ptr<std::uint8_t[], AlignedFree> bits_;
};

}  // namespace corvex
