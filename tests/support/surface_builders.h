// Surfaces filled from pixel tables, and their pixels read back, for the tests of every layer that draws.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/surface.h"

namespace corvex::test {

/// A surface of `width` × `height` whose pixels come row by row from `pixels`; those the table does not
/// reach stay 0.
std::unique_ptr<Surface> SurfaceOf(int width, int height, std::initializer_list<std::uint32_t> pixels);
/// A surface `width` pixels wide holding `pixels` row by row, as many rows as they fill.
std::unique_ptr<Surface> SurfaceOf(int width, const std::vector<std::uint32_t>& pixels);
/// A `w` × `h` surface with every pixel `v`.
std::unique_ptr<Surface> Filled(int w, int h, std::uint32_t v);

/// The pixels of a surface row by row.
std::vector<std::uint32_t> PixelsOf(const Surface& s);

/// Expects `s` to be a `width` × `height` surface holding `pixels` row by row.
void ExpectPixels(const Surface* s, int width, int height, const std::vector<std::uint32_t>& pixels);

}  // namespace corvex::test
