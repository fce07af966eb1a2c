/*
 * Allocates padded, zeroed pixel buffers and routes pixel work through SurfaceLock, which holds
 * the surface's mutex for as long as the lock object lives. Every helper below takes its own lock
 * on each surface it touches, so none may be called while the caller already holds a lock on that
 * surface. CopySurface, CropSurface and DuplicateSurface lock two surfaces at once.
 */
#include "platform/surface.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/file_io.h"

namespace corvex {

namespace {
/// How long a lock waits for another thread to let go of the surface before it fails.
std::atomic<std::int64_t> g_lock_wait_ms{1000};
}  // namespace

void SetSurfaceLockWait(std::chrono::milliseconds wait) {
  g_lock_wait_ms.store(wait.count());
}

std::unique_ptr<Surface> Surface::Create(int width, int height) {
  // The 16384 limit keeps the byte count small: at 16384 × 16384 it is 1 GiB.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
  // Rounds up to a multiple of 4: width 5 gives 8, width 8 stays 8.
  const int pixel_pitch = (width + 3) & ~3;
  const std::size_t bytes = static_cast<std::size_t>(pixel_pitch) * static_cast<std::size_t>(height) * 4;
  auto raw = AlignedAlloc(bytes);
  if (!raw) return nullptr;
  // Zeroes the padding columns too, so whole-buffer operations see defined bytes.
  std::memset(raw.get(), 0, bytes);
  std::unique_ptr<Surface> s(new Surface());
  s->width_ = width;
  s->height_ = height;
  s->pixel_pitch_ = pixel_pitch;
  // The buffer moves into pixels_ only after every step that can fail has passed.
  s->pixels_.reset(reinterpret_cast<std::uint32_t*>(raw.release()));
  return s;
}

bool SurfaceLock::Lock(Surface* surface) {
  // Drops any lock this object already holds, so reusing one lock object never leaves a mutex
  // held.
  Unlock();
  if (!surface || !surface->pixels_) return false;
  // Polled rather than a timed wait: locks are short, and every tool that checks threads understands a plain
  // mutex.
  if (!surface->lock_.try_lock()) {
    // The wait is read on each call, so SetSurfaceLockWait affects later locks only. With the
    // default 1000 ms and 200 µs sleeps, that is about 5000 attempts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_lock_wait_ms.load());
    while (!surface->lock_.try_lock()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  // Copies the size fields so the holder works from the lock alone.
  surface_ = surface;
  width = surface->width_;
  height = surface->height_;
  pixel_pitch = surface->pixel_pitch_;
  pixels = surface->pixels_.get();
  return true;
}

bool SurfaceLock::TryLock(Surface* surface) {
  Unlock();
  if (!surface || !surface->pixels_ || !surface->lock_.try_lock()) return false;
  surface_ = surface;
  width = surface->width_;
  height = surface->height_;
  pixel_pitch = surface->pixel_pitch_;
  pixels = surface->pixels_.get();
  return true;
}

void SurfaceLock::Unlock() {
  // Unlocks only a surface this object locked. Clearing pixels makes the lock test false.
  if (surface_) surface_->lock_.unlock();
  surface_ = nullptr;
  pixels = nullptr;
}

std::unique_ptr<Surface> DuplicateSurface(Surface* source) {
  if (!source) return nullptr;
  auto copy = Surface::Create(source->Width(), source->Height());
  if (!copy || !CopySurface(source, copy.get())) return nullptr;
  return copy;
}

std::unique_ptr<Surface> CropSurface(Surface* source, int left, int top, int right, int bottom) {
  // Rejects bad rectangles before allocating. The upper bounds can only be checked against the
  // source once it is locked.
  if (!source || left < 0 || top < 0 || right <= left || bottom <= top) return nullptr;
  auto crop = Surface::Create(right - left, bottom - top);
  if (!crop) return nullptr;
  SurfaceLock s(source);
  SurfaceLock d(crop.get());
  // A rectangle past the source, for example right 101 on a 100-wide source, returns nullptr, and
  // the new crop is freed.
  if (!s || !d || s.height < bottom || s.width < right) return nullptr;
  for (int y = top; y < bottom; ++y) {
    std::memcpy(d.Row(y - top), s.Row(y) + left, static_cast<std::size_t>(right - left) * 4);
  }
  return crop;
}

bool CopySurface(Surface* source, Surface* destination) {
  // Null or identical pointers end here: true only for the same non-null surface, which would
  // otherwise be locked twice.
  if (!source || !destination || source == destination) return source == destination && source;
  SurfaceLock s(source);
  SurfaceLock d(destination);
  if (!s || !d) return false;
  const int w = std::min(d.width, s.width);
  const int h = std::min(d.height, s.height);
  // Copies the overlapping top-left area, w pixels a row, so the destination's padding and
  // anything outside the overlap stay as they were.
  for (int y = 0; y < h; ++y) std::memcpy(d.Row(y), s.Row(y), static_cast<std::size_t>(w) * 4);
  return true;
}

bool FillRectangle(Surface* surface, int left, int top, int right, int bottom, std::uint32_t value) {
  SurfaceLock l(surface);
  if (!l) return false;
  // Clipping can leave an empty or inverted range; the loops then run zero times and the call
  // still returns true.
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, l.width);
  bottom = std::min(bottom, l.height);
  for (int y = top; y < bottom; ++y) {
    std::uint32_t* row = l.Row(y);
    for (int x = left; x < right; ++x) row[x] = value;
  }
  return true;
}

bool ClearSurface(Surface* surface) {
  SurfaceLock l(surface);
  if (!l) return false;
  // Clears the whole buffer, padding included (pitch × height pixels).
  std::memset(l.pixels, 0, static_cast<std::size_t>(l.pixel_pitch) * static_cast<std::size_t>(l.height) * 4);
  return true;
}

bool SetAlpha(Surface* surface, std::uint8_t alpha) {
  SurfaceLock l(surface);
  if (!l) return false;
  const std::uint32_t a = static_cast<std::uint32_t>(alpha) << 24;
  for (int y = 0; y < l.height; ++y) {
    std::uint32_t* row = l.Row(y);
    for (int x = 0; x < l.width; ++x) row[x] = (row[x] & 0x00FFFFFFu) | a;
  }
  return true;
}

bool HalveColours(Surface* surface) {
  SurfaceLock l(surface);
  if (!l) return false;
  for (int y = 0; y < l.height; ++y) {
    std::uint32_t* row = l.Row(y);
    // The mask drops the bit each channel takes from the one above: 0xFFFF8040 becomes 0xFF7F4020.
    for (int x = 0; x < l.width; ++x) row[x] = (row[x] & 0xFF000000u) | ((row[x] >> 1) & 0x007F7F7Fu);
  }
  return true;
}

std::vector<std::uint8_t> SurfaceToBitmapRows(Surface* surface, int alignment) {
  SurfaceLock l(surface);
  if (!l || alignment <= 0) return {};
  // Rounds width × 3 up to the alignment: width 5 with alignment 4 gives 15, then 16.
  const std::size_t row_bytes =
      (static_cast<std::size_t>(l.width) * 3 + static_cast<std::size_t>(alignment) - 1) / alignment * alignment;
  std::vector<std::uint8_t> rows(row_bytes * static_cast<std::size_t>(l.height), 0);
  for (int y = 0; y < l.height; ++y) {
    std::uint8_t* out = rows.data() + row_bytes * static_cast<std::size_t>(y);
    const std::uint32_t* in = l.Row(y);
    for (int x = 0; x < l.width; ++x) {
      // The low byte is blue, so the bytes come out blue, green, red.
      out[x * 3 + 0] = static_cast<std::uint8_t>(in[x]);
      out[x * 3 + 1] = static_cast<std::uint8_t>(in[x] >> 8);
      out[x * 3 + 2] = static_cast<std::uint8_t>(in[x] >> 16);
    }
  }
  return rows;
}

namespace {
void Put16(std::uint8_t* p, std::uint16_t v) {
  std::memcpy(p, &v, 2);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  std::memcpy(p, &v, 4);
}
}  // namespace

bool SaveSurfaceAsBmp(Surface* surface, const std::string& path, std::string* reason) {
  SurfaceLock l(surface);
  if (!l) {
    if (reason) *reason = surface ? "the picture is in use" : "there is no picture";
    return false;
  }
  // BMP rows are padded to 4 bytes: width 5 gives 15, then 16.
  const std::uint32_t row = (static_cast<std::uint32_t>(l.width) * 3 + 3) & ~3u;
  const std::uint32_t image = row * static_cast<std::uint32_t>(l.height);
  // 54 bytes: the 14-byte file header followed by the 40-byte information header.
  std::uint8_t header[54] = {};
  Put16(header, 0x4D42);
  Put32(header + 2, image + 54);
  Put32(header + 10, 54);
  Put32(header + 14, 40);
  Put32(header + 18, static_cast<std::uint32_t>(l.width));
  Put32(header + 22, static_cast<std::uint32_t>(l.height));
  Put16(header + 26, 1);
  Put16(header + 28, 24);
  Put32(header + 34, image);
  const WriteResult written = WriteFileAtomically(path, [&](std::FILE* f) {
    bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
    // Zeroed once; the padding bytes past width × 3 are never overwritten, so they stay zero.
    std::vector<std::uint8_t> line(row, 0);
    // A positive height in the header means rows are stored bottom-up, so the last surface row
    // goes first. The first failed write stops the loop.
    for (int y = l.height - 1; ok && y >= 0; --y) {
      const std::uint32_t* in = l.Row(y);
      for (int x = 0; x < l.width; ++x) {
        line[static_cast<std::size_t>(x) * 3 + 0] = static_cast<std::uint8_t>(in[x]);
        line[static_cast<std::size_t>(x) * 3 + 1] = static_cast<std::uint8_t>(in[x] >> 8);
        line[static_cast<std::size_t>(x) * 3 + 2] = static_cast<std::uint8_t>(in[x] >> 16);
      }
      ok = std::fwrite(line.data(), 1, row, f) == row;
    }
    return ok;
  });
  // Passes on whatever WriteFileAtomically reports, even on success.
  if (reason) *reason = written.reason;
  return written.ok;
}

}  // namespace corvex
