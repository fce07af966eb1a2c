// The colour conversion of the build engine: packed blue-green-red pictures into the 4:2:0 planes the
// RealVideo encoder takes. Pure arithmetic, with a vector path where the processor has one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvex::rm {

/// Converts `width` × `height` blue-green-red pixels of `pixel_bytes` bytes (3, or 4 with a byte that is
/// skipped), rows `pitch` bytes apart from `top_row` (negative for bottom-up pictures), into studio-range
/// 4:2:0 planes. A last odd column or row counts its pixels twice in the colour of its 2 × 2 block.
void BgrToYuv420(const std::uint8_t* top_row, std::ptrdiff_t pitch, int pixel_bytes, int width, int height,
                 std::uint8_t* const planes[3], const int plane_pitch[3]);

}  // namespace corvex::rm
