#include "platform/page_surface.h"

#include <cstdlib>
#include <new>

namespace corvex {

void AlignedFree::operator()(void* p) const noexcept {
  std::free(p);
}

std::unique_ptr<std::uint8_t[], AlignedFree> AlignedAlloc(std::size_t bytes) {
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = (bytes + 15) & ~static_cast<std::size_t>(15);
  return std::unique_ptr<std::uint8_t[], AlignedFree>(
      static_cast<std::uint8_t*>(std::aligned_alloc(16, rounded == 0 ? 16 : rounded)));
}

bool PageSurface::Resize(int width, int height) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    bits_.reset();
    width_ = height_ = byte_pitch_ = 0;
    return width == 0 || height == 0;
  }
  const int byte_pitch = ((width + 3) & ~3) * 4;
  if (width == width_ && height == height_ && bits_) return true;
  auto bits = AlignedAlloc(static_cast<std::size_t>(byte_pitch) * static_cast<std::size_t>(height));
  if (!bits) {
    bits_.reset();
    width_ = height_ = byte_pitch_ = 0;
    return false;
  }
  bits_ = std::move(bits);
  width_ = width;
  height_ = height;
  byte_pitch_ = byte_pitch;
  Fill(0xFF000000u);
  return true;
}

std::uint32_t PageSurface::PixelAt(int x, int y) const {
  if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return Row(y)[x];
}

void PageSurface::Fill(std::uint32_t argb) {
  if (!bits_) return;
  for (int y = 0; y < height_; ++y) {
    std::uint32_t* row = Row(y);
    // The padding pixels of a row are filled too, so no byte of the buffer stays undefined.
    const int count = byte_pitch_ / 4;
    for (int x = 0; x < count; ++x) row[x] = argb;
  }
}

}  // namespace corvex
