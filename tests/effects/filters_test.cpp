/*
 * Tests the blur, edge-detect and key-smoother matrix filters against plain reference versions
 * written cell by cell. Further tests cover window size rounding, level 0, uniform pictures, the
 * key smoother's window over the whole surface, transparent pixels, area bounds, reuse of one
 * effect, two render threads and failed locks. Each reference takes the same odd window size n the
 * effect derives from its matrix size. It gathers an n × n window with coordinates clamped into
 * the area (into the surface for the key smoother) and skips pixels whose source alpha is 0. It
 * then blends the result into the destination by the level. Filtered runs the real effect with the
 * matrix size and level keyed.
 */
#include "effects/filters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "app/ids.h"
#include "platform/row_slicer.h"
#include "tests/support/effect_runner.h"
#include "tests/support/surface_builders.h"

namespace corvex {
namespace {

using test::RunEffect;
using Pixels = std::vector<std::uint32_t>;

// The filters written the plain way, cell by cell, for the fast ones to be checked against.

std::uint32_t Channel(std::uint32_t p, int c) {
  // c = 0 is the lowest byte (blue), 1 green, 2 red.
  return (p >> (8 * c)) & 0xFF;
}

int PlainWindow(double matrix_size) {
  // Truncate, then force odd with |1, with a floor of 3: 3.9 gives 3, 4 gives 5, 6 gives 7, 2
  // gives 3. There is no upper cap here; callers limit the size to 32 first.
  return std::max(3, static_cast<int>(std::trunc(matrix_size)) | 1);
}

std::uint32_t PlainBlend(std::uint32_t d, const std::uint32_t (&g)[3], std::uint32_t k) {
  // The destination keeps its alpha; only the three colour channels are blended.
  std::uint32_t out = d & 0xFF000000u;
  // Dividing by 256 through >> 8 rather than by 255 means that even k = 0 gives (d·255) >> 8, so
  // 255 becomes 254.
  for (int c = 0; c < 3; ++c) out |= ((g[c] * k + Channel(d, c) * (255 - k)) >> 8) << (8 * c);
  return out;
}

// What the blend makes of a filter colour g at full level: (g·255) >> 8 for each channel, the alpha of `d`.
std::uint32_t AtFullLevel(std::uint32_t g, std::uint32_t d) {
  const std::uint32_t rgb[3] = {Channel(g, 0), Channel(g, 1), Channel(g, 2)};
  return PlainBlend(d, rgb, 255);
}

// Runs `colour(window, g)` for every pixel of the area with source alpha not 0, the window's coordinates
// clamped into the area, and blends g into the destination by the level.
template <class Colour>
Pixels PlainScan(int width, const Pixels& pixels, const Rect& area, int n, double level, Colour colour) {
  // The level is clamped to [0, 1], then scaled and truncated: 0.37 gives 94.35, so k = 94.
  const std::uint32_t k = static_cast<std::uint32_t>(std::clamp(level, 0.0, 1.0) * 255);
  Pixels out = pixels;
  std::vector<std::uint32_t> window(static_cast<std::size_t>(n * n));
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const std::size_t at = static_cast<std::size_t>(y * width + x);
      // Pixels whose source alpha is 0 are left as they are, whatever their window holds.
      if ((pixels[at] >> 24) == 0) continue;
      for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
          // Clamping into the area repeats the edge rows and columns of the area, never pixels
          // outside it.
          const int wy = std::clamp(y - n / 2 + i, area.top, area.bottom - 1);
          const int wx = std::clamp(x - n / 2 + j, area.left, area.right - 1);
          window[static_cast<std::size_t>(i * n + j)] = pixels[static_cast<std::size_t>(wy * width + wx)];
        }
      }
      std::uint32_t g[3];
      colour(window, g);
      // Windows read the untouched source pixels; only the blend uses the destination copy.
      out[at] = PlainBlend(out[at], g, k);
    }
  }
  return out;
}

Pixels PlainBlur(int width, const Pixels& pixels, const Rect& area, int n, double level) {
  return PlainScan(width, pixels, area, n, level, [n](const Pixels& window, std::uint32_t(&g)[3]) {
    for (int c = 0; c < 3; ++c) {
      std::uint32_t sum = 0;
      for (std::uint32_t p : window) sum += Channel(p, c);
      // An integer mean of the window, truncated.
      g[c] = sum / static_cast<std::uint32_t>(n * n);
    }
  });
}

Pixels PlainEdgeDetect(int width, const Pixels& pixels, const Rect& area, int n, double level) {
  // For each channel, the window is split into four pairs of halves: top against bottom, left
  // against right, and the two pairs of triangles on either side of each diagonal. The middle row,
  // column or diagonal falls in both halves. The absolute differences of all pairs over all
  // channels are summed, divided by n·n, capped at 255, and written as a grey.
  return PlainScan(width, pixels, area, n, level, [n](const Pixels& window, std::uint32_t(&g)[3]) {
    const int h = n / 2;
    long total = 0;
    for (int c = 0; c < 3; ++c) {
      long a[4] = {}, b[4] = {};
      for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
          const long v = Channel(window[static_cast<std::size_t>(row * n + column)], c);
          if (row <= h) a[0] += v;
          if (row >= h) b[0] += v;
          if (column <= h) a[1] += v;
          if (column >= h) b[1] += v;
          if (row >= column) a[2] += v;
          if (column >= row) b[2] += v;
          if (row >= n - column - 1) a[3] += v;
          if (n - column - 1 >= row) b[3] += v;
        }
      }
      for (int pair = 0; pair < 4; ++pair) total += std::labs(a[pair] - b[pair]);
    }
    const auto edge = static_cast<std::uint32_t>(std::min<long>(total / (n * n), 255));
    g[0] = g[1] = g[2] = edge;
  });
}

// The Key Smoother's window is clamped to the whole surface, not the area.
Pixels PlainKeySmoother(int width, const Pixels& pixels, const Rect& area, int n, double level) {
  const int height = static_cast<int>(pixels.size()) / width;
  const double l = std::clamp(level, 0.0, 1.0);
  // e is half the alpha sum of a fully opaque window, truncated. For n = 3, e = 2295 / 2 = 1147,
  // and at level 1 f = 2294.
  const long e = n * n * 255 / 2;
  const auto f = static_cast<long>(std::trunc(e + e * l));
  Pixels out = pixels;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const std::size_t at = static_cast<std::size_t>(y * width + x);
      if ((pixels[at] >> 24) == 0) continue;
      long s = 0;
      for (int dy = -n / 2; dy <= n / 2; ++dy) {
        for (int dx = -n / 2; dx <= n / 2; ++dx) {
          const int wy = std::clamp(y + dy, 0, height - 1);
          const int wx = std::clamp(x + dx, 0, width - 1);
          s += pixels[static_cast<std::size_t>(wy * width + wx)] >> 24;
        }
      }
      // At level 0, f equals e, so any s is either at most e or at least f and the division never
      // meets f − e = 0. Worked: five opaque pixels in a 3 × 3 window give s = 1275 and (1275 −
      // 1147)·255 / 1147 = 28.
      const long alpha = s <= e ? 0 : s >= f ? 255 : (s - e) * 255 / (f - e);
      out[at] = (out[at] & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha) << 24);
    }
  }
  return out;
}

using Plain = Pixels (*)(int width, const Pixels& pixels, const Rect& area, int n, double level);

// Pairs an effect type with its reference, so each test can loop over all three filters.
struct Filter {
  StringId type;
  Plain plain;
};
// The single-filter tests below pick their entry by position in this array.
const Filter kFilters[] = {
    {kEffectBlur, PlainBlur}, {kEffectEdgeDetect, PlainEdgeDetect}, {kEffectKeySmoother, PlainKeySmoother}};

Pixels Filtered(StringId type, int width, const Pixels& pixels, const Rect& area, double size, double level) {
  // RunEffect keys both variables before processing the area.
  return RunEffect(type, width, pixels, area, {{kVarMatrixSize, size}, {kVarEffectLevel, level}});
}

// Random pictures with some transparent pixels; windows from 3 to 33, areas against each edge of the surface
// and inside it, narrower and lower than the window down to one pixel.
void ExpectMatchesPlain(const Filter& filter) {
  constexpr int kWidth = 19, kHeight = 14;
  // Areas are left, top, right and bottom. They include the whole surface, ones touching each
  // edge, ones narrower or lower than the window, and single pixels.
  const Rect areas[] = {{0, 0, 19, 14}, {4, 3, 15, 11}, {0, 5, 7, 14}, {12, 0, 19, 6},
                        {8, 2, 10, 13}, {2, 7, 17, 8},  {9, 6, 10, 7}, {18, 13, 19, 14}};
  // A size of 33 goes past the cap, so the reference is given the capped window.
  const double sizes[] = {3, 3.9, 4, 5, 9, 16, 33};
  const double levels[] = {0, 0.37, 1};
  std::uint32_t seed = 1;
  for (const Rect& area : areas) {
    for (double size : sizes) {
      for (double level : levels) {
        SCOPED_TRACE("area " + std::to_string(area.left) + "," + std::to_string(area.top) + "," +
                     std::to_string(area.right) + "," + std::to_string(area.bottom) + " size " + std::to_string(size) +
                     " level " + std::to_string(level));
        // The seed advances for every combination, so each one sees a different picture.
        const Pixels picture = test::RandomPixels(kWidth * kHeight, seed++, 0.2);
        // Capping at 32 gives a window of 33, the largest the effect uses.
        const int n = PlainWindow(std::min(size, 32.0));
        ASSERT_EQ(Filtered(filter.type, kWidth, picture, area, size, level),
                  filter.plain(kWidth, picture, area, n, level));
      }
    }
  }
}

TEST(Blur, MatchesThePlainDefinition) {
  ExpectMatchesPlain(kFilters[0]);
}

TEST(EdgeDetect, MatchesThePlainDefinition) {
  ExpectMatchesPlain(kFilters[1]);
}

TEST(KeySmoother, MatchesThePlainDefinition) {
  ExpectMatchesPlain(kFilters[2]);
}

TEST(MatrixFilters, MatrixSizeGivesAnOddWindowOfAtLeastThree) {
  struct Case {
    double size;
    int window;
  };
  // Sizes below 3 (including negative ones and NaN) give 3; very large ones stop at 33.
  const Case cases[] = {{3, 3},
                        {3.9, 3},
                        {4, 5},
                        {4.99, 5},
                        {5, 5},
                        {6, 7},
                        {32, 33},
                        {2, 3},
                        {-7, 3},
                        {1e9, 33},
                        {std::numeric_limits<double>::quiet_NaN(), 3}};
  for (const Case& c : cases) EXPECT_EQ(MatrixWindowSize(c.size), c.window) << c.size;

  // The effect uses that window: 3.9 filters as 3 and 4 as 5, and 4 is not 3.
  const Pixels picture = test::RandomPixels(12 * 9, 7);
  const Rect all{0, 0, 12, 9};
  for (const Filter& f : kFilters) {
    SCOPED_TRACE(f.type);
    EXPECT_EQ(Filtered(f.type, 12, picture, all, 3.9, 1), Filtered(f.type, 12, picture, all, 3, 1));
    EXPECT_EQ(Filtered(f.type, 12, picture, all, 4, 1), Filtered(f.type, 12, picture, all, 5, 1));
    // Guards the rounding: 4 must not fall back to the 3 window.
    EXPECT_NE(Filtered(f.type, 12, picture, all, 4, 1), Filtered(f.type, 12, picture, all, 3, 1));
  }
}

TEST(Blur, LevelZeroOnlyShiftsEachChannelDown) {
  // (c·255) >> 8: the blend keeps the copy at level 0 but for that shift, so 255 becomes 254.
  struct Case {
    std::uint32_t in, out;
  };
  const Case cases[] = {
      {0xFFFFFFFF, 0xFFFEFEFE}, {0x80000102, 0x80000001}, {0x01808182, 0x017F8081}, {0xFF000000, 0xFF000000}};
  for (const Case& c : cases) {
    const Pixels picture = test::RandomPixels(5 * 4, 3, 0);
    Pixels with = picture;
    with[7] = c.in;
    // The area is the single pixel (2,1), index 7 on a surface 5 wide; at level 0 the blur's
    // result has no weight.
    EXPECT_EQ(Filtered(kEffectBlur, 5, with, Rect{2, 1, 3, 2}, 5, 0)[7], c.out) << std::hex << c.in;
  }
}

TEST(Blur, UniformAreaAveragesToItsOwnColour) {
  for (std::uint32_t colour : {0xFF000000u, 0xFFFFFFFFu, 0x80123456u, 0x01FE0180u}) {
    for (double size : {3.0, 9.0, 32.0}) {
      const Pixels picture(10 * 8, colour);
      // The mean of a uniform window is the colour itself, so only the (c·255) >> 8 of the
      // full-level blend remains.
      const Pixels expected(10 * 8, AtFullLevel(colour, colour));
      EXPECT_EQ(Filtered(kEffectBlur, 10, picture, Rect{0, 0, 10, 8}, size, 1), expected) << std::hex << colour;
    }
  }
}

TEST(EdgeDetect, UniformAreaTurnsBlack) {
  for (std::uint32_t colour : {0xFFFFFFFFu, 0x80123456u, 0xFF00FF00u}) {
    for (double size : {3.0, 8.0, 32.0}) {
      const Pixels picture(9 * 7, colour);
      // Every half equals its partner, so the edge value is 0 and only the alpha is kept.
      const Pixels expected(9 * 7, colour & 0xFF000000u);
      EXPECT_EQ(Filtered(kEffectEdgeDetect, 9, picture, Rect{0, 0, 9, 7}, size, 1), expected) << std::hex << colour;
    }
  }
}

TEST(EdgeDetect, VerticalStepGivesABrightLineAlongIt) {
  // Black columns 0 … 3, white 4 … 7: the two columns beside the step see it in their 3 × 3 window, the
  // others see one colour only.
  constexpr int kWidth = 8, kHeight = 5;
  Pixels picture(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x)
      picture[static_cast<std::size_t>(y * kWidth + x)] = x < 4 ? 0xFF000000 : 0xFFFFFFFF;
  }
  const Pixels out = Filtered(kEffectEdgeDetect, kWidth, picture, Rect{0, 0, kWidth, kHeight}, 3, 1);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // For column 3, one channel's pair differences are 0, 765, 510 and 510. Three channels make
      // 5355, and 5355 / 9 = 595, which caps at 255, so the pixel becomes (255·255) >> 8 = 0xFE
      // grey.
      const std::uint32_t expected = x == 3 || x == 4 ? AtFullLevel(0xFFFFFF, 0xFF000000) : 0xFF000000;
      EXPECT_EQ(out[static_cast<std::size_t>(y * kWidth + x)], expected) << x << "," << y;
    }
  }
}

TEST(KeySmoother, OpaqueAreaStaysOpaque) {
  const Pixels picture(11 * 6, 0xFF406080);
  for (double size : {3.0, 7.0, 32.0}) {
    for (double level : {0.0, 0.5, 1.0}) {
      // A fully opaque window sums to n·n·255, which is at least 2e and so at least f, so alpha
      // stays 255 at every level.
      EXPECT_EQ(Filtered(kEffectKeySmoother, 11, picture, Rect{0, 0, 11, 6}, size, level), picture);
    }
  }
}

TEST(KeySmoother, WindowSeesTheWholeSurface) {
  // A 7 × 7 surface, transparent but for the pixels listed; the area is the one pixel at `at` or the
  // whole surface. A window clamped to a one-pixel area would see only that pixel.
  struct Case {
    const char* what;
    std::vector<int> opaque;  // indices of opaque pixels
    int at;
    bool whole_area;
    double level;
    std::uint32_t alpha;
  };
  const Case cases[] = {
      {"an isolated pixel", {24}, 24, true, 1, 0},
      {"an isolated pixel as the area", {24}, 24, false, 1, 0},
      {"a pixel with opaque neighbours outside the area", {16, 17, 18, 23, 24}, 24, false, 1, 28},
      {"the same at level 0", {16, 17, 18, 23, 24}, 24, false, 0, 255},
      {"a corner pixel counts four times", {0}, 0, false, 1, 0},
      {"a corner and its neighbour count six times", {0, 1}, 0, false, 1, 85},
  };
  for (const Case& c : cases) {
    Pixels picture(49, 0x00112233);
    for (int i : c.opaque) picture[static_cast<std::size_t>(i)] = 0xFF112233;
    // Either the whole 7 × 7 surface or the single pixel at `at`.
    const Rect area = c.whole_area ? Rect{0, 0, 7, 7} : Rect{c.at % 7, c.at / 7, c.at % 7 + 1, c.at / 7 + 1};
    const Pixels out = Filtered(kEffectKeySmoother, 7, picture, area, 3, c.level);
    // The corner cases follow from clamping to the surface. Pixel 0 alone is seen four times, s =
    // 1020 ≤ 1147, giving 0. With pixel 1 it is seen six times, (1530 − 1147)·255 / 1147 = 85.
    EXPECT_EQ(out[static_cast<std::size_t>(c.at)], (c.alpha << 24) | 0x112233) << c.what;
    EXPECT_EQ(out, PlainKeySmoother(7, picture, area, 3, c.level)) << c.what;
  }
}

TEST(MatrixFilters, TransparentGapsDoNotChangeTheOpaquePixels) {
  // One row of opaque pixels broken by transparent ones; the rows around it opaque or not at random.
  constexpr int kWidth = 24, kHeight = 9;
  Pixels picture = test::RandomPixels(kWidth * kHeight, 11, 0.3);
  for (int x = 0; x < kWidth; ++x) {
    std::uint32_t& p = picture[static_cast<std::size_t>(4 * kWidth + x)];
    // Row 4 is made transparent where x % 5 == 2 or x % 7 == 3, and fully opaque elsewhere.
    p = x % 5 == 2 || x % 7 == 3 ? p & 0x00FFFFFFu : p | 0xFF000000u;
  }
  for (const Filter& f : kFilters) {
    for (double size : {3.0, 5.0, 11.0}) {
      const Rect area{0, 2, kWidth, 7};
      const Pixels out = Filtered(f.type, kWidth, picture, area, size, 0.8);
      EXPECT_EQ(out, f.plain(kWidth, picture, area, PlainWindow(size), 0.8)) << f.type << " " << size;
      for (int x = 0; x < kWidth; ++x) {
        const std::size_t at = static_cast<std::size_t>(4 * kWidth + x);
        // Only the transparent pixels of that row must stay exactly as they were; the opaque ones
        // are checked against the reference above.
        if ((picture[at] >> 24) == 0) {
          EXPECT_EQ(out[at], picture[at]) << f.type << " " << x;
        }
      }
    }
  }
}

TEST(MatrixFilters, PixelsOutsideTheAreaNeverChange) {
  constexpr int kWidth = 16, kHeight = 12;
  const Pixels picture = test::RandomPixels(kWidth * kHeight, 5, 0.1);
  const Rect areas[] = {{3, 2, 11, 9}, {0, 0, 5, 12}, {10, 6, 16, 12}};
  for (const Filter& f : kFilters) {
    for (const Rect& area : areas) {
      const Pixels out = Filtered(f.type, kWidth, picture, area, 9, 1);
      int changed = 0;
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const std::size_t at = static_cast<std::size_t>(y * kWidth + x);
          const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
          if (!inside) {
            EXPECT_EQ(out[at], picture[at]) << f.type << " " << x << "," << y;
          }
          // Counting changes anywhere keeps the test from passing with an effect that did nothing.
          changed += out[at] != picture[at];
        }
      }
      EXPECT_GT(changed, 0) << f.type;
    }
  }
}

TEST(MatrixFilters, OneEffectCalledAgainWithOtherWindowsAndAreasStaysExact) {
  // The working rows are kept from call to call; a call must not read what an earlier one left there.
  constexpr int kWidth = 21, kHeight = 13;
  const Pixels picture = test::RandomPixels(kWidth * kHeight, 21, 0.2);
  struct Call {
    double size;
    Rect area;
  };
  // Window sizes go from the largest to the smallest and back up, with areas that shrink and grow,
  // so stale rows from a larger earlier call would show.
  const Call calls[] = {{32, {0, 0, 21, 13}}, {3, {2, 1, 9, 12}}, {16, {5, 3, 20, 6}}, {4, {0, 0, 21, 13}}};
  for (const Filter& f : kFilters) {
    // The level is keyed once; only the matrix size is rekeyed before each call.
    auto effect = test::MakeEffect(f.type, {{kVarEffectLevel, 0.9}});
    for (const Call& c : calls) {
      effect->Variables().SetKey(kVarMatrixSize, 0, c.size);
      auto source = test::SurfaceOf(kWidth, picture);
      auto destination = test::SurfaceOf(kWidth, picture);
      ASSERT_EQ(effect->Process(source.get(), destination.get(), c.area.left, c.area.top, c.area.right, c.area.bottom),
                1);
      EXPECT_EQ(test::PixelsOf(*destination), f.plain(kWidth, picture, c.area, PlainWindow(c.size), 0.9))
          << f.type << " " << c.size;
    }
  }
}

TEST(MatrixFilters, TwoThreadsGiveTheSameBytesAsOne) {
  constexpr int kWidth = 640, kHeight = 480;
  const Pixels picture = test::RandomPixels(kWidth * kHeight, 9, 0.1);
  // The area leaves margins on the left, top and right, so the split must respect its offsets.
  const Rect area{3, 1, 637, 480};
  for (const Filter& f : kFilters) {
    for (double size : {4.0, 17.0}) {
      SetRenderThreads(1);
      const Pixels one = Filtered(f.type, kWidth, picture, area, size, 0.6);
      SetRenderThreads(2);
      const Pixels two = Filtered(f.type, kWidth, picture, area, size, 0.6);
      // Set back to one thread so tests that follow are not run with two.
      SetRenderThreads(1);
      ASSERT_FALSE(one.empty());
      // Makes sure the comparison below is not between two unchanged pictures.
      EXPECT_NE(one, picture) << f.type;
      EXPECT_TRUE(one == two) << f.type << " " << size;
    }
  }
}

TEST(MatrixFilters, EmptyAreasAndAreasOffTheSurfaceChangeNothing) {
  const Pixels picture = test::RandomPixels(6 * 5, 2);
  // Zero width, zero height, reversed corners, a negative left or top, and areas reaching past the
  // right or bottom edge. Each leaves the picture exactly as it was.
  const Rect areas[] = {{2, 2, 2, 4},  {3, 1, 5, 1}, {4, 3, 1, 1}, {-1, 0, 3, 3},
                        {0, -2, 3, 3}, {2, 2, 7, 4}, {0, 0, 6, 6}};
  for (const Filter& f : kFilters) {
    for (const Rect& area : areas) {
      EXPECT_EQ(Filtered(f.type, 6, picture, area, 5, 1), picture) << f.type << " " << area.left << "," << area.top;
    }
  }
}

TEST(MatrixFilters, FailedLockReturnsZeroAndLeavesTheDestination) {
  const Pixels picture = test::RandomPixels(4 * 3, 4);
  for (const Filter& f : kFilters) {
    auto effect = test::MakeEffect(f.type);
    auto surface = test::SurfaceOf(4, picture);
    // A missing source or destination returns 0 without touching the other surface.
    EXPECT_EQ(effect->Process(nullptr, surface.get(), 0, 0, 4, 3), 0) << f.type;
    EXPECT_EQ(effect->Process(surface.get(), nullptr, 0, 0, 4, 3), 0) << f.type;
    EXPECT_EQ(test::PixelsOf(*surface), picture);
  }

  // A destination another thread keeps locked; the source's lock is let go again.
  auto effect = test::MakeEffect(kEffectBlur);
  auto source = test::SurfaceOf(4, picture);
  auto destination = test::SurfaceOf(4, picture);
  int result = -1;
  {
    SurfaceLock held(destination.get());
    // Joined while the lock is still held, so this only returns because Process gives up on the
    // locked destination.
    std::thread other([&] { result = effect->Process(source.get(), destination.get(), 0, 0, 4, 3); });
    other.join();
  }
  EXPECT_EQ(result, 0);
  EXPECT_EQ(test::PixelsOf(*destination), picture);
  // The source can be locked afterwards, which shows the failed call let go of its lock on it.
  EXPECT_TRUE(SurfaceLock(source.get()).Locked());
}

}  // namespace
}  // namespace corvex
