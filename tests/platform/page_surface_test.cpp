/*
 * Checks PageSurface's row pitch, buffer alignment, out-of-range reads and refusal of a negative
 * size.
 */
#include "platform/page_surface.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace corvex {
namespace {

TEST(PageSurface, PitchIsWidthRoundedToFourPixelsAndBufferIsAligned) {
  PageSurface s;
  ASSERT_TRUE(s.Resize(5, 3));
  // A width of 5 rounds up to 8 pixels, and 8 × 4 bytes gives 32.
  EXPECT_EQ(s.BytePitch(), 32);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(s.Bits()) % 16, 0u);
  // Pixels inside start as opaque black, and reads outside the surface give 0.
  EXPECT_EQ(s.PixelAt(4, 2), 0xFF000000u);
  EXPECT_EQ(s.PixelAt(5, 0), 0u);
  EXPECT_EQ(s.PixelAt(-1, 0), 0u);
  EXPECT_FALSE(s.Resize(-3, 4));
  // After a failed resize the surface holds no buffer.
  EXPECT_EQ(s.Bits(), nullptr);
}

}  // namespace
}  // namespace corvex
