// Surface: the program's one picture type. 32-bit pixels, bytes in memory blue, green, red, alpha
// (0xAARRGGBB read as a little-endian integer); rows top to bottom through a pitch of the width rounded up
// to a multiple of 4 pixels; the buffer is 16-byte aligned so every row starts on a 16-byte boundary.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/page_surface.h"

namespace corvex {

/// Packs four channel values: (A << 24) | (R << 16) | (G << 8) | B.
constexpr std::uint32_t PackPixel(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

/// A 32-bit picture with its own aligned buffer. Pixels are reached through a lock.
class Surface {
 public:
  /// A surface of `width` × `height`, every pixel 0; nullptr when a size is not positive, beyond 16384,
  /// or the memory is not there.
  static std::unique_ptr<Surface> Create(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  /// Row length in pixels: the width rounded up to a multiple of 4.
  int PixelPitch() const { return pixel_pitch_; }

  /// Direct row access for code that holds the lock (or owns the surface outright, as tests do).
  std::uint32_t* Row(int y) { return pixels_.get() + static_cast<std::ptrdiff_t>(y) * pixel_pitch_; }
  const std::uint32_t* Row(int y) const { return pixels_.get() + static_cast<std::ptrdiff_t>(y) * pixel_pitch_; }
  std::uint32_t* Pixels() { return pixels_.get(); }
  const std::uint32_t* Pixels() const { return pixels_.get(); }
  std::uint32_t PixelAt(int x, int y) const { return Row(y)[x]; }

 private:
  friend class SurfaceLock;
  Surface() = default;
  int width_ = 0;
  int height_ = 0;
  int pixel_pitch_ = 0;
  std::unique_ptr<std::uint32_t[], AlignedFree> pixels_;
  std::mutex lock_;
};

/// How long a lock waits for another thread to let go of a surface before it fails (one second unless a
/// test that holds surfaces on purpose shortens it).
void SetSurfaceLockWait(std::chrono::milliseconds wait);

/// A lock on a surface: a copy of its size fields and the pixel pointer, valid until Unlock or the end of
/// the lock object. A surface that stays locked elsewhere for a second cannot be locked (the lock fails).
class SurfaceLock {
 public:
  SurfaceLock() = default;
  explicit SurfaceLock(Surface* surface) { Lock(surface); }
  ~SurfaceLock() { Unlock(); }
  SurfaceLock(const SurfaceLock&) = delete;
  SurfaceLock& operator=(const SurfaceLock&) = delete;

  bool Lock(Surface* surface);
  /// Locks only when no one else holds the surface; false at once otherwise.
  bool TryLock(Surface* surface);
  void Unlock();
  bool Locked() const { return pixels != nullptr; }
  explicit operator bool() const { return Locked(); }
  std::uint32_t* Row(int y) const { return pixels + static_cast<std::ptrdiff_t>(y) * pixel_pitch; }

  int width = 0;
  int height = 0;
  int pixel_pitch = 0;  ///< row length in pixels
  std::uint32_t* pixels = nullptr;

 private:
  Surface* surface_ = nullptr;
};

/// A copy of `source` (same size and pixels); nullptr on failure.
std::unique_ptr<Surface> DuplicateSurface(Surface* source);
/// A new surface holding the rectangle (right and bottom exclusive); nullptr when left or top is negative,
/// the rectangle is empty or it reaches past the source.
std::unique_ptr<Surface> CropSurface(Surface* source, int left, int top, int right, int bottom);
/// Copies all four bytes of the rectangle (0, 0, destination width, destination height).
bool CopySurface(Surface* source, Surface* destination);
/// Sets every pixel of the rectangle (clipped to the surface) to `value`.
bool FillRectangle(Surface* surface, int left, int top, int right, int bottom, std::uint32_t value);
/// Every pixel 0.
bool ClearSurface(Surface* surface);
/// Sets the alpha byte of every pixel; colours unchanged.
bool SetAlpha(Surface* surface, std::uint8_t alpha);
/// Halves blue, green and red of every pixel; alpha unchanged.
bool HalveColours(Surface* surface);
/// 24-bit rows (blue, green, red in memory order, alpha dropped), each padded to a multiple of `alignment`.
std::vector<std::uint8_t> SurfaceToBitmapRows(Surface* surface, int alignment);
/// Writes a 24-bit bottom-up BMP file whole or not at all (a failed write leaves the old file as it was);
/// false when the surface cannot be locked or the file not written, with the reason in `reason` when given.
bool SaveSurfaceAsBmp(Surface* surface, const std::string& path, std::string* reason = nullptr);

}  // namespace corvex
