// The 32-bit picture that the whole page is drawn into before the window shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace corvex {

/// Frees memory that came from AlignedAlloc.
struct AlignedFree {
  void operator()(void* p) const noexcept;
};

/// Allocates `bytes` with 16-byte alignment; nullptr when the memory is not there.
std::unique_ptr<std::uint8_t[], AlignedFree> AlignedAlloc(std::size_t bytes);

/// A plain 16-byte-aligned buffer of 0xAARRGGBB pixels (bytes B, G, R, A).
/// The pitch is the width rounded up to a multiple of 4 pixels, in bytes.
class PageSurface {
 public:
  PageSurface() = default;
  /// Makes room for width × height pixels; false (and an empty page) when that fails.
  bool Resize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  /// Bytes from one row to the next.
  int BytePitch() const { return byte_pitch_; }
  std::uint8_t* Bits() { return bits_.get(); }
  const std::uint8_t* Bits() const { return bits_.get(); }
  std::uint32_t* Row(int y) {
    return reinterpret_cast<std::uint32_t*>(bits_.get() + static_cast<std::ptrdiff_t>(y) * byte_pitch_);
  }
  const std::uint32_t* Row(int y) const {
    return reinterpret_cast<const std::uint32_t*>(bits_.get() + static_cast<std::ptrdiff_t>(y) * byte_pitch_);
  }
  /// Reads one pixel; 0 outside the page.
  std::uint32_t PixelAt(int x, int y) const;
  /// Sets every pixel to `argb`.
  void Fill(std::uint32_t argb);

 private:
  int width_ = 0;
  int height_ = 0;
  int byte_pitch_ = 0;
  std::unique_ptr<std::uint8_t[], AlignedFree> bits_;
};

}  // namespace corvex
