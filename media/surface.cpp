#include "media/surface.h"

#include <cstring>

namespace corvex {

std::unique_ptr<Surface> Surface::Create(int width, int height) {
  // Sizes past 16384 are no frame this program makes; refusing them keeps the byte count in range.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
  const int pitch = ((width + 3) & ~3) * 4;
  const std::size_t bytes = static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height);
  auto bits = AlignedAlloc(bytes);
  if (!bits) return nullptr;
  std::memset(bits.get(), 0, bytes);
  std::unique_ptr<Surface> s(new Surface());
  s->width_ = width;
  s->height_ = height;
  s->pitch_ = pitch;
  s->bits_ = std::move(bits);
  return s;
}

}  // namespace corvex
