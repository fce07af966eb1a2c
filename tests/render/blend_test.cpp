/*
 * Tests the pixel routines against plain per-byte arithmetic. BlendStretch mixes each byte, alpha
 * included, as (s × a + d × (255 − a)) >> 8 and scales by integer nearest neighbour. Its optional
 * alpha shift and clear-first arguments must match doing those steps separately. Every test that
 * forces a vector width with SetBlendLevelForTesting loops from 0 to BlendLevel() and hands back
 * −1 at the end, so later tests are not left on the last forced width.
 */
#include "render/blend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/support/surface_builders.h"

namespace corvex {
namespace {

// White at alpha 255 over black gives (255 × 255 + 0) >> 8 = 65025 >> 8 = 254 in every byte, the
// alpha byte too.
TEST(Pixels, BlendDividesBy256) {
  auto src = test::Filled(4, 4, 0xFFFFFFFFu);
  auto dst = test::Filled(4, 4, 0x00000000u);
  BlendStretch(src.get(), Rect{0, 0, 4, 4}, dst.get(), Rect{0, 0, 4, 4}, true);
  EXPECT_EQ(dst->PixelAt(2, 2), 0xFEFEFEFEu);  // 255 lands as 254
  auto clear = test::Filled(4, 4, 0x00123456u);
  auto under = test::Filled(4, 4, 0xC8643210u);
  BlendStretch(clear.get(), Rect{0, 0, 4, 4}, under.get(), Rect{0, 0, 4, 4}, true);
  // Alpha 0: each byte d becomes (d × 255) >> 8.
  EXPECT_EQ(under->PixelAt(0, 0), PackPixel(0xC8 * 255 >> 8, 0x64 * 255 >> 8, 0x32 * 255 >> 8, 0x10 * 255 >> 8));
}

TEST(Pixels, BlendMatchesTheByteFormulaForManyValues) {
  auto src = Surface::Create(64, 4);
  auto dst = Surface::Create(64, 4);
  std::uint32_t seed = 99;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Stepping the generator between every pixel gives the source and destination unrelated
      // values, and the fixed seed makes any failure repeat.
      seed = seed * 1664525u + 1013904223u;
      src->Row(y)[x] = seed;
      seed = seed * 1664525u + 1013904223u;
      dst->Row(y)[x] = seed;
    }
  }
  // Each width blends into dst in place, so the untouched copy lets every pass start from the same
  // pixels.
  auto original = DuplicateSurface(dst.get());
  auto expected = DuplicateSurface(dst.get());
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 64; ++x) {
      const std::uint32_t s = src->Row(y)[x];
      const std::uint32_t d = expected->Row(y)[x];
      const std::uint32_t a = s >> 24;
      std::uint32_t out = 0;
      // All four bytes go through the same formula. For example, source byte 200, alpha 128 and
      // destination byte 100 give (25600 + 12700) >> 8 = 149.
      for (int c = 0; c < 32; c += 8) out |= ((((s >> c) & 0xFF) * a + ((d >> c) & 0xFF) * (255 - a)) >> 8) << c;
      expected->Row(y)[x] = out;
    }
  }
  // Every vector width the processor has computes the same bytes as the plain code; 61 columns leave a
  // tail for the narrower paths too.
  for (int level = 0; level <= BlendLevel(); ++level) {
    SetBlendLevelForTesting(level);
    // Puts back the pre-blend pixels, because the previous width's pass changed them.
    CopySurface(original.get(), dst.get());
    BlendStretch(src.get(), Rect{0, 0, 61, 4}, dst.get(), Rect{0, 0, 61, 4}, true);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 61; ++x) ASSERT_EQ(dst->Row(y)[x], expected->Row(y)[x]) << level << ": " << x << "," << y;
      // The rectangle's right edge is exclusive, so columns 61 to 63 must keep their original
      // values.
      for (int x = 61; x < 64; ++x) ASSERT_EQ(dst->Row(y)[x], original->Row(y)[x]) << level;
    }
  }
  SetBlendLevelForTesting(-1);
}

TEST(Pixels, AlphaShiftWhileBlendingMatchesShiftThenBlendOnEveryPath) {
  auto src = Surface::Create(40, 3);
  for (int x = 0; x < 40; ++x) {
    // Alpha climbs by 6 per column, from 0 to 234, so shifts of ±256 drive every pixel into a
    // clamp while small shifts move them only partly.
    for (int y = 0; y < 3; ++y) src->Row(y)[x] = PackPixel(static_cast<std::uint32_t>(x * 6), 200, 100, 50);
  }
  for (int k : {-256, -128, -1, 1, 77, 256}) {
    auto shifted = DuplicateSurface(src.get());
    // The reference takes the long route: it shifts a copy's alpha first, then blends that copy
    // without a shift.
    ShiftSurfaceAlpha(shifted.get(), k / 256.1 + (k > 0 ? 1e-9 : -1e-9));
    auto want = Surface::Create(40, 3);
    // A half-opaque destination makes any difference in the source alpha visible in the blended
    // bytes.
    FillRectangle(want.get(), 0, 0, 40, 3, 0x80406080u);
    BlendStretch(shifted.get(), Rect{0, 0, 40, 3}, want.get(), Rect{0, 0, 40, 3}, true);
    for (int level = 0; level <= BlendLevel(); ++level) {
      SetBlendLevelForTesting(level);
      auto got = Surface::Create(40, 3);
      FillRectangle(got.get(), 0, 0, 40, 3, 0x80406080u);
      BlendStretch(src.get(), Rect{0, 0, 40, 3}, got.get(), Rect{0, 0, 40, 3}, true, k);
      for (int x = 0; x < 40; ++x) ASSERT_EQ(got->PixelAt(x, 2), want->PixelAt(x, 2)) << k << " " << level << " " << x;
    }
  }
  SetBlendLevelForTesting(-1);
}

namespace {

/// A surface of random pixels, its row padding included.
std::unique_ptr<Surface> RandomSurface(int width, int height, std::uint32_t seed) {
  auto surface = Surface::Create(width, height);
  std::mt19937 random(seed);
  // Writing through PixelPitch × height also randomises the padding past Width in each row, so
  // Buffer comparisons catch stray writes there.
  for (int i = 0; i < surface->PixelPitch() * height; ++i) surface->Pixels()[i] = random();
  return surface;
}

/// Every pixel of the buffer, the row padding included.
std::vector<std::uint32_t> Buffer(const Surface& surface) {
  return std::vector<std::uint32_t>(surface.Pixels(), surface.Pixels() + surface.PixelPitch() * surface.Height());
}

}  // namespace

// The trailing true asks BlendStretch to clear the destination as it draws. Each case must match
// ClearSurface followed by the same call without that flag, at every width.
TEST(Pixels, DrawingOntoADestinationToBeClearedEqualsClearingFirstOnEveryPath) {
  struct Case {
    int width, height;  // of the destination
    Rect sr, dr;
    bool blend;
    int k;
  };
  // Covering the whole destination (the single pass), stretched, partly covering, off the surfaces, too
  // small to draw, and a width whose rows are padded, where the padding must still be cleared.
  const Case cases[] = {
      {40, 7, {0, 0, 40, 7}, {0, 0, 40, 7}, true, 256},  {40, 7, {0, 0, 40, 7}, {0, 0, 40, 7}, true, 0},
      {40, 7, {0, 0, 40, 7}, {0, 0, 40, 7}, false, -77}, {40, 7, {3, 1, 30, 6}, {-5, -2, 45, 9}, true, 100},
      {40, 7, {0, 0, 40, 7}, {4, 1, 33, 6}, true, 256},  {40, 7, {0, 0, 50, 7}, {0, 0, 40, 7}, true, 0},
      {40, 7, {0, 0, 1, 7}, {0, 0, 40, 7}, true, 0},     {37, 5, {0, 0, 40, 7}, {0, 0, 37, 5}, true, 256},
  };
  const auto source = RandomSurface(40, 7, 5);
  for (int level = 0; level <= BlendLevel(); ++level) {
    SetBlendLevelForTesting(level);
    for (const Case& c : cases) {
      auto want = RandomSurface(c.width, c.height, 9);
      // Same seed as want, so both surfaces start out identical, padding included.
      auto got = RandomSurface(c.width, c.height, 9);
      ClearSurface(want.get());
      BlendStretch(source.get(), c.sr, want.get(), c.dr, c.blend, c.k);
      BlendStretch(source.get(), c.sr, got.get(), c.dr, c.blend, c.k, true);
      ASSERT_EQ(Buffer(*got), Buffer(*want)) << level << ": " << c.dr.left << "," << c.dr.right << " k " << c.k;
    }
  }
  SetBlendLevelForTesting(-1);
}

// The rectangles cover a partial area, one reaching past the surface on every side, and one of
// width zero (10 to 10), which must leave the destination as it was.
TEST(Pixels, CopyingWithAlphaEqualsSettingTheAlphaThenCopying) {
  const Rect rects[] = {{0, 0, 37, 5}, {3, 1, 30, 4}, {-4, -2, 50, 9}, {10, 0, 10, 5}};
  for (const Rect& r : rects) {
    for (std::uint8_t alpha : {std::uint8_t{255}, std::uint8_t{0}, std::uint8_t{77}}) {
      const auto source = RandomSurface(37, 5, 3);
      auto want = RandomSurface(37, 5, 4);
      auto got = RandomSurface(37, 5, 4);
      auto opaque = DuplicateSurface(source.get());
      SetAlpha(opaque.get(), alpha);
      CopyRect(opaque.get(), want.get(), r);
      CopyRectWithAlpha(source.get(), got.get(), r, alpha);
      ASSERT_EQ(Buffer(*got), Buffer(*want)) << r.left << "," << r.right << " alpha " << int{alpha};
    }
  }
}

// Worked example: destination column 6 reads 18 / 7 = 2, column 3 reads 9 / 7 = 1, row 3 reads 6 /
// 5 = 1. The low bytes of each source pixel encode its column and row, so a wrong pick shows.
TEST(Pixels, StretchUsesIntegerNearestNeighbour) {
  auto src = Surface::Create(3, 2);
  for (int x = 0; x < 3; ++x) {
    src->Row(0)[x] = 0xFF000000u | static_cast<std::uint32_t>(x);
    src->Row(1)[x] = 0xFF000100u | static_cast<std::uint32_t>(x);
  }
  auto dst = Surface::Create(7, 5);
  BlendStretch(src.get(), Rect{0, 0, 3, 2}, dst.get(), Rect{0, 0, 7, 5}, false);
  // Column x of the destination reads column x × 3 / 7; row y reads y × 2 / 5.
  const int cols[7] = {0, 0, 0, 1, 1, 2, 2};
  const int rows[5] = {0, 0, 0, 1, 1};
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) EXPECT_EQ(dst->PixelAt(x, y), src->PixelAt(cols[x], rows[y])) << x << "," << y;
  }
}

TEST(Pixels, DegenerateRectanglesDrawNothing) {
  auto src = test::Filled(8, 8, 0xFFFFFFFFu);
  struct Case {
    Rect sr, dr;
  };
  // The cases are a one-pixel-wide source, a one-pixel-wide destination, a one-pixel-high source,
  // a destination of width zero (3 to 3), and an inverted one (5 to 2). Pixel (4, 4) must stay 0
  // in each.
  for (const Case c :
       {Case{{0, 0, 1, 8}, {0, 0, 8, 8}}, Case{{0, 0, 8, 8}, {0, 0, 1, 8}}, Case{{0, 0, 8, 1}, {0, 0, 8, 8}},
        Case{{0, 0, 8, 8}, {3, 3, 3, 8}}, Case{{0, 0, 8, 8}, {5, 0, 2, 8}}}) {
    auto dst = test::Filled(8, 8, 0);
    BlendStretch(src.get(), c.sr, dst.get(), c.dr, false);
    EXPECT_EQ(dst->PixelAt(4, 4), 0u);
  }
}

TEST(Pixels, ShiftAlphaByShareOf256) {
  struct Case {
    double amount;
    std::uint32_t alpha_in, alpha_out;
  };
  // The amount × 256 is added to alpha and clamped to 0–255. So 0.5 adds 128, 200 + 128 clamps to
  // 255, and 200 − 128 = 72. 0.001 × 256 = 0.256 changes nothing, and the colour bytes never move.
  for (const Case c : {Case{1, 0, 255}, Case{-1, 255, 0}, Case{0, 77, 77}, Case{0.5, 0, 128}, Case{0.5, 200, 255},
                       Case{-0.5, 200, 72}, Case{0.001, 10, 10}}) {
    auto s = test::Filled(2, 2, (c.alpha_in << 24) | 0x123456u);
    ShiftSurfaceAlpha(s.get(), c.amount);
    EXPECT_EQ(s->PixelAt(1, 1), (c.alpha_out << 24) | 0x123456u) << c.amount;
  }
  EXPECT_EQ(AlphaShiftOf(0.5), 128);
  EXPECT_EQ(AlphaShiftOf(-0.25), -64);
}

TEST(Pixels, CheckerboardOfShift6) {
  auto s = Surface::Create(130, 130);
  // A shift of 6 gives squares of 1 << 6 = 64 pixels that alternate between 0 and white with alpha
  // 0. So column 64 flips colour and column 128 flips back.
  FillCheckerboard(s.get(), 6);
  EXPECT_EQ(s->PixelAt(0, 0), 0u);
  EXPECT_EQ(s->PixelAt(64, 0), 0x00FFFFFFu);
  EXPECT_EQ(s->PixelAt(0, 64), 0x00FFFFFFu);
  EXPECT_EQ(s->PixelAt(64, 64), 0u);
  EXPECT_EQ(s->PixelAt(128, 0), 0u);
}

}  // namespace
}  // namespace corvex
