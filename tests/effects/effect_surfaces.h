// Small surfaces and effect records for the effect tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "model/timed_object.h"
#include "platform/surface.h"

#include "tests/support/project_builders.h"

namespace corvex::test {

/// A surface `width` pixels wide holding `pixels` row by row.
inline std::unique_ptr<Surface> SurfaceOf(int width, const std::vector<std::uint32_t>& pixels) {
  const int height = static_cast<int>(pixels.size()) / width;
  auto s = Surface::Create(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) s->Row(y)[x] = pixels[static_cast<std::size_t>(y * width + x)];
  }
  return s;
}

/// The pixels of a surface row by row.
inline std::vector<std::uint32_t> PixelsOf(const Surface& s) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < s.Height(); ++y) {
    for (int x = 0; x < s.Width(); ++x) out.push_back(s.PixelAt(x, y));
  }
  return out;
}

/// The bytes an effect (or any timed object) saves.
inline std::vector<unsigned char> SavedRecord(TimedObject& object) { return SavedBytes(object); }

}  // namespace corvex::test
