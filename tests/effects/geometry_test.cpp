#include "effects/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>
#include <vector>

#include "app/ids.h"
#include "effects/catalogue.h"
#include "platform/page_painter.h"
#include "tests/support/effect_runner.h"
#include "tests/support/surface_builders.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

TEST(RotatorMarker, CentreTruncatesEachProduct) {
  struct Case {
    Rect r;
    double x, y;
    Point centre;
  };
  const Case cases[] = {
      {{10, 20, 110, 70}, 0.5, 0.5, {60, 45}},
      {{0, 0, 100, 30}, 0.333, 0.999, {33, 29}},
      {{-50, -10, 50, 10}, 0.25, 0, {-25, -10}},
      {{5, 5, 5, 5}, 1, 1, {5, 5}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RotatorMarkerCentre(c.r, c.x, c.y), c.centre) << c.x << "," << c.y;
  }
}

TEST(RotatorMarker, ThreeDiscsOnlyForTheRotator) {
  test::TestEnv env;
  constexpr std::uint32_t back = 0xFF808080, black = 0xFF000000, white = 0xFFFFFFFF;
  auto rotator = CreateVideoEffect(266, nullptr, nullptr, nullptr);
  rotator->Variables().SetKey(kVarCenterX, 0, 0.25);
  PageSurface page;
  ASSERT_TRUE(page.Resize(80, 40));
  page.Fill(back);
  {
    PagePainter painter(page);
    EXPECT_FALSE(dynamic_cast<Effect&>(*rotator).DrawOverlay(painter, Rect{0, 0, 80, 40}));
  }
  // Centre (20, 20).
  struct Probe {
    int x, y;
    std::uint32_t colour;
  };
  const Probe probes[] = {
      {20, 20, black}, {22, 20, black}, {20, 18, black},                   // radius 2
      {23, 20, white}, {20, 24, white}, {17, 20, white},                   // radius 4
      {25, 20, black}, {26, 20, black}, {20, 14, black}, {24, 24, black},  // radius 6
      {27, 20, back},  {20, 27, back},  {25, 25, back},  {13, 20, back},
  };
  for (const Probe& p : probes) EXPECT_EQ(page.PixelAt(p.x, p.y), p.colour) << p.x << "," << p.y;

  page.Fill(back);
  for (StringId type : {103, 419, 300}) {
    auto other = CreateVideoEffect(type, nullptr, nullptr, nullptr);
    PagePainter painter(page);
    EXPECT_FALSE(dynamic_cast<Effect&>(*other).DrawOverlay(painter, Rect{0, 0, 80, 40}));
  }
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 80; ++x) ASSERT_EQ(page.PixelAt(x, y), back) << x << "," << y;
  }
}

using test::RunEffect;

TEST(Mirrors, SwapColumnsOrRowsInsideTheAreaOnly) {
  // 5 × 3; the area leaves out the first column and the last row.
  const std::vector<std::uint32_t> picture = {1,  2,  3,  4,  5,   //
                                              6,  7,  8,  9,  10,  //
                                              11, 12, 13, 14, 15};
  EXPECT_EQ(RunEffect(kEffectLeftSideRight, 5, picture, Rect{1, 0, 5, 2}),
            (std::vector<std::uint32_t>{1, 5, 4, 3, 2, 6, 10, 9, 8, 7, 11, 12, 13, 14, 15}));
  // An odd width keeps the middle column; twice restores the picture.
  const auto once = RunEffect(kEffectLeftSideRight, 5, picture, Rect{0, 0, 5, 3});
  EXPECT_EQ(once[2], 3u);
  EXPECT_EQ(RunEffect(kEffectLeftSideRight, 5, once, Rect{0, 0, 5, 3}), picture);
  EXPECT_EQ(RunEffect(kEffectUpSideDown, 5, picture, Rect{1, 0, 4, 3}),
            (std::vector<std::uint32_t>{1, 12, 13, 14, 5, 6, 7, 8, 9, 10, 11, 2, 3, 4, 15}));
  // Rows long enough to be reversed four pixels at a time from both ends, and every length of what is left.
  for (int width = 1; width <= 21; ++width) {
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) row[static_cast<std::size_t>(x)] = static_cast<std::uint32_t>(100 + x);
    const std::vector<std::uint32_t> reversed(row.rbegin(), row.rend());
    EXPECT_EQ(RunEffect(kEffectLeftSideRight, width, row, Rect{0, 0, width, 1}), reversed) << width;
  }
}

TEST(SinkShadow, DarkensTopRowsAndLeftColumnsFadingOverItsWidth) {
  // 4 × 3 of one colour; n = trunc((4 + 3) × 0.3) = 2: band 0 black, band 1 at 128/256; alpha stays.
  const std::vector<std::uint32_t> picture(12, 0x80C86432u);
  const std::uint32_t b = 0x80000000u;
  const std::uint32_t h = 0x80643219u;  // each channel × 128 >> 8
  const std::uint32_t c = 0x80C86432u;
  EXPECT_EQ(RunEffect(kEffectTopLeftSinkShadow, 4, picture, Rect{0, 0, 4, 3}, {{kVarShadowSize, 0.3}}),
            (std::vector<std::uint32_t>{b, b, b, b,  //
                                        b, h, h, h,  //
                                        b, h, c, c}));
  EXPECT_EQ(RunEffect(kEffectTopLeftSinkShadow, 4, picture, Rect{0, 0, 4, 3}, {{kVarShadowSize, 0.1}}),
            picture);  // n = 0: unchanged
}

TEST(Wipe, TheEdgeLowersAlphaOnlyAndMovesWithTheProgress) {
  // 8 × 1, angle 0: the visible part is on the left; the edge is at the middle for progress 0.
  const std::vector<std::uint32_t> picture(8, 0xC0123456u);
  const auto alphas = [](const std::vector<std::uint32_t>& p) {
    std::vector<std::uint32_t> a;
    for (std::uint32_t v : p) a.push_back(v >> 24);
    return a;
  };
  struct Case {
    double progress;
    double smoothing;
    std::vector<std::uint32_t> alpha;
  };
  for (const Case& c :
       {Case{0, 0.7, {0xC0, 0xC0, 0xC0, 0xC0, 0, 0, 0, 0}},
        Case{0, 0.99, {163, 122, 81, 40, 0, 0, 0, 0}},  // k = 0.64: t = 0.64 … 0.16
        Case{1, 0.7, std::vector<std::uint32_t>(8, 0xC0)}, Case{-1, 0.7, std::vector<std::uint32_t>(8, 0)}}) {
    const auto out = RunEffect(kEffectWipe, 8, picture, Rect{0, 0, 8, 1},
                               {{kVarProgress, c.progress}, {kVarSmoothing, c.smoothing}});
    EXPECT_EQ(alphas(out), c.alpha) << c.progress << " " << c.smoothing;
    for (std::uint32_t v : out) EXPECT_EQ(v & 0x00FFFFFFu, 0x123456u);  // colours stay
  }
}

TEST(BlendLoops, ShiftAndBlendWithTheHalfwayCopy) {
  // Blue 0, 64, 128, 255 along the loop, alpha A0: q is 255, 127, 0, 127 from the first position on.
  const std::vector<std::uint32_t> along = {0xA0000000u, 0xA0000040u, 0xA0000080u, 0xA00000FFu};
  const std::vector<std::uint32_t> expected = {0xA000007Fu, 0xA000009Eu, 0xA000007Fu, 0xA000009Fu};
  EXPECT_EQ(RunEffect(kEffectBlendLoopHorizontal, 4, along, Rect{0, 0, 4, 1}), expected);
  EXPECT_EQ(RunEffect(kEffectBlendLoopVertical, 1, along, Rect{0, 0, 1, 4}), expected);
  // A displacement of a quarter turns the loop by one position; an area of one pixel stays as it is.
  EXPECT_EQ(RunEffect(kEffectBlendLoopHorizontal, 4, along, Rect{0, 0, 4, 1}, {{kVarPatternDisplacement, 0.25}}),
            (std::vector<std::uint32_t>{0xA000009Eu, 0xA000007Fu, 0xA000009Fu, 0xA000007Fu}));
  EXPECT_EQ(RunEffect(kEffectBlendLoopHorizontal, 4, along, Rect{1, 0, 2, 1}), along);
}

TEST(SquareRoot, MapsColumnsAndRowsThroughTheCurves) {
  // Four columns 1 … 4 in one row: d = 1 maps them 0, 0, 1, 2; d = −1 maps them 0, 2, 2, 3; d = 0 copies.
  const std::vector<std::uint32_t> row = {1, 2, 3, 4};
  EXPECT_EQ(RunEffect(kEffectSquareRoot, 4, row, Rect{0, 0, 4, 1}, {{kVarDistortX, 1}}),
            (std::vector<std::uint32_t>{1, 1, 2, 3}));
  EXPECT_EQ(RunEffect(kEffectSquareRoot, 4, row, Rect{0, 0, 4, 1}, {{kVarDistortX, -1}}),
            (std::vector<std::uint32_t>{1, 3, 3, 4}));
  EXPECT_EQ(RunEffect(kEffectSquareRoot, 4, row, Rect{0, 0, 4, 1}), row);
  // The same along rows.
  EXPECT_EQ(RunEffect(kEffectSquareRoot, 1, row, Rect{0, 0, 1, 4}, {{kVarDistortY, 1}}),
            (std::vector<std::uint32_t>{1, 1, 2, 3}));
  // An area wider than 1,024 pixels is left as it is.
  std::vector<std::uint32_t> wide(1025);
  for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<std::uint32_t>(i);
  EXPECT_EQ(RunEffect(kEffectSquareRoot, 1025, wide, Rect{0, 0, 1025, 1}, {{kVarDistortX, 1}}), wide);
}

TEST(RotateScroll, DefaultsCopyAndAPositionShiftsByHalfAPicturePerUnit) {
  const std::vector<std::uint32_t> row = {1, 2, 3, 4};
  EXPECT_EQ(RunEffect(kEffectRotateX, 4, row, Rect{0, 0, 4, 1}), row);
  EXPECT_EQ(RunEffect(kEffectRotateY, 1, row, Rect{0, 0, 1, 4}), row);
  // Position 1 at both edges: ox = 1000·4 − 2, so column x shows column (x + 2) mod 4.
  EXPECT_EQ(RunEffect(kEffectRotateX, 4, row, Rect{0, 0, 4, 1}, {{kVarTopPosition, 1}, {kVarBottomPosition, 1}}),
            (std::vector<std::uint32_t>{3, 4, 1, 2}));
  EXPECT_EQ(RunEffect(kEffectRotateY, 1, row, Rect{0, 0, 1, 4}, {{kVarLeftPosition, 1}, {kVarRightPosition, 1}}),
            (std::vector<std::uint32_t>{3, 4, 1, 2}));
  // Frequency 2: each row shows the picture twice, squeezed about the centre: ox = 2 − 4 + 4000, so column x
  // shows column (2x + 3998) mod 4.
  EXPECT_EQ(RunEffect(kEffectRotateX, 4, row, Rect{0, 0, 4, 1}, {{kVarTopFrequency, 2}, {kVarBottomFrequency, 2}}),
            (std::vector<std::uint32_t>{3, 1, 3, 1}));
}

/// A picture whose every pixel tells where it came from: x in blue, y in green, opaque.
std::vector<std::uint32_t> Numbered(int width, int height) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      pixels.push_back(PackPixel(255, 0, static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(x)));
  }
  return pixels;
}

/// The pixel the numbered picture had at (x, y), or 0 off the picture.
std::uint32_t NumberedAt(int width, int height, int x, int y) {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  return PackPixel(255, 0, static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(x));
}

TEST(Rotator, TurnsAboutTheCentreMeasuredFromTheOriginAndClearsTheRest) {
  constexpr int kW = 8, kH = 7;
  struct Case {
    const char* what;
    Rect area;
    double angle, rotations;
    // Where dst(x, y) of the area comes from.
    Point (*from)(int x, int y);
  };
  const Case cases[] = {
      {"no turn copies the area",
       {0, 0, 5, 4},
       0,
       0,
       [](int x, int y) {
         return Point{x, y};
       }},
      {"a whole rotation is no turn",
       {0, 0, 8, 7},
       0,
       1,
       [](int x, int y) {
         return Point{x, y};
       }},
      // Centre (trunc(8 · 0.5), trunc(7 · 0.5)) = (4, 3): a quarter turn reads src(4 + 3 − y, 3 − 4 + x).
      {"a quarter turn",
       {0, 0, 8, 7},
       90,
       0,
       [](int x, int y) {
         return Point{7 - y, x - 1};
       }},
      {"−270 degrees is the same quarter turn",
       {0, 0, 8, 7},
       -270,
       0,
       [](int x, int y) {
         return Point{7 - y, x - 1};
       }},
      {"three quarters and one more rotation",
       {0, 0, 8, 7},
       270,
       -1,
       [](int x, int y) {
         return Point{y + 1, 7 - x};
       }},
      // The area (3, 2)–(7, 6) is 4 × 4: the centre is (2, 2) from the origin, not the area's middle.
      {"a half turn of an inner area",
       {3, 2, 7, 6},
       180,
       0,
       [](int x, int y) {
         return Point{4 - x, 4 - y};
       }},
  };
  const auto picture = Numbered(kW, kH);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto out =
        RunEffect(kEffectRotator, kW, picture, c.area, {{kVarAngle, c.angle}, {kVarRotations, c.rotations}});
    ASSERT_EQ(out.size(), picture.size());
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        std::uint32_t expected = 0;
        if (c.area.Contains(x, y)) {
          const Point f = c.from(x, y);
          expected = NumberedAt(kW, kH, f.x, f.y);
        }
        ASSERT_EQ(out[static_cast<std::size_t>(y * kW + x)], expected) << x << "," << y;
      }
    }
  }
}

TEST(Rotator, AnyAngleMatchesTurningEachVectorsAngle) {
  // The turn as angle and length: atan2, then cos and sin of the turned angle.
  constexpr int kW = 61, kH = 47;
  const auto picture = test::RandomPixels(kW * kH, 7);
  for (const double angle : {30.0, -77.5, 123.4, 359.0}) {
    const Rect area{5, 3, 58, 44};
    const double cx = 0.4, cy = 0.7;
    const auto out =
        RunEffect(kEffectRotator, kW, picture, area, {{kVarAngle, angle}, {kVarCenterX, cx}, {kVarCenterY, cy}});
    const auto px = static_cast<int>(area.Width() * cx), py = static_cast<int>(area.Height() * cy);
    const double phi = -angle * std::numbers::pi / 180;
    int near_whole = 0;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        const double vx = x - px, vy = py - y;
        const double theta = (std::abs(vx) < 1e-9 && std::abs(vy) < 1e-9) ? 0 : std::atan2(vy, vx);
        const double r = std::hypot(vx, vy);
        const double a = r * std::cos(theta + phi), b = r * std::sin(theta + phi);
        const auto u = static_cast<int>(std::trunc(a)) + px, v = py - static_cast<int>(std::trunc(b));
        const std::uint32_t expected =
            (u >= 0 && u < kW && v >= 0 && v < kH) ? picture[static_cast<std::size_t>(v * kW + u)] : 0;
        const std::uint32_t got = out[static_cast<std::size_t>(y * kW + x)];
        // Within a rounding error of a whole number the two ways of turning may fall either side of it.
        const bool on_the_edge = std::abs(a - std::round(a)) < 1e-9 || std::abs(b - std::round(b)) < 1e-9;
        if (on_the_edge) {
          ++near_whole;
          continue;
        }
        ASSERT_EQ(got, expected) << angle << ": " << x << "," << y;
      }
    }
    EXPECT_LT(near_whole, 60) << angle;
  }
}

TEST(Bubble, SqueezesEachRowIntoTheEllipseAndFillsTheRestWithTheColour) {
  // 8 × 4: hw = 4, hh = 2, centre (4, 2). Rows 0 and 3 are ±2 and ±1 from the middle.
  const auto picture = Numbered(8, 4);
  const auto out = RunEffect(kEffectBubble, 8, picture, Rect{0, 0, 8, 4}, {{kVarKeyRed, 1}, {kVarKeyBlue, 0.5}});
  constexpr std::uint32_t kFill = 0x00FF007F;
  struct Row {
    int y;
    std::vector<int> sources;  // per column, −1 for the fill
  };
  const Row rows[] = {
      {0, {-1, -1, -1, -1, -1, -1, -1, -1}},  // at the pole the ellipse has no width
      {1, {-1, 0, 1, 2, 4, 5, 6, -1}},  // half = trunc(4 · √0.75) = 3: x 1 … 6 read trunc((x − 1) · 8 / 6)
      {2, {0, 1, 2, 3, 4, 5, 6, 7}},    // the middle row keeps its width
      {3, {-1, 0, 1, 2, 4, 5, 6, -1}},
  };
  for (const Row& r : rows) {
    for (int x = 0; x < 8; ++x) {
      const int s = r.sources[static_cast<std::size_t>(x)];
      const std::uint32_t expected = s < 0 ? kFill : NumberedAt(8, 4, s, r.y);
      EXPECT_EQ(out[static_cast<std::size_t>(r.y * 8 + x)], expected) << x << "," << r.y;
    }
  }
  // A source pixel with no alpha comes out opaque.
  EXPECT_EQ(RunEffect(kEffectBubble, 4, {0x00123456, 0x00123456, 0x00123456, 0x00123456}, Rect{0, 0, 4, 1})[0],
            0x00123456u);  // one row: nothing to divide by, unchanged
  const auto clear = RunEffect(kEffectBubble, 2, {0x00123456, 0x00654321, 0x00ABCDEF, 0x00FEDCBA}, Rect{0, 0, 2, 2});
  EXPECT_EQ(clear[2], 0xFFABCDEF);
  EXPECT_EQ(clear[0], 0x00000000u);
}

TEST(FrameStyle, RingsLimitedByAThirdOfTheSideAndShadedPerEdge) {
  constexpr int kW = 30, kH = 300;
  const std::vector<std::uint32_t> picture(kW * kH, 0xFF102030);
  struct Case {
    double shading;
    std::uint32_t top_left, bottom_right;
  };
  // Frame colour (0.5, 0.5, 0.5) and alpha 0.5: (127, 127, 127, 127). Shaded by k = 127 toward black,
  // (127 · 128) >> 8 = 63; toward white, (255 · 127 + 127 · 128) >> 8 = 190.
  const Case cases[] = {{0, 0x7F7F7F7F, 0x7F7F7F7F}, {0.5, 0x7F3F3F3F, 0x7FBEBEBE}, {-0.5, 0x7FBEBEBE, 0x7F3F3F3F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shading);
    const auto out = RunEffect(kEffectFrameStyle1, kW, picture, Rect{0, 0, kW, kH},
                               {{kVarFrameSize, 0.25}, {kVarFrameShading, c.shading}, {kVarFrameAlpha, 0.5}});
    const auto at = [&](int x, int y) { return out[static_cast<std::size_t>(y * kW + x)]; };
    // n = trunc(330 · 0.25) = 82, limited to 30 / 3 = 10.
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(at(15, i), c.top_left) << i;
      EXPECT_EQ(at(15, kH - 1 - i), c.bottom_right) << i;
      EXPECT_EQ(at(i, 150), c.top_left) << i;
      EXPECT_EQ(at(kW - 1 - i, 150), c.bottom_right) << i;
    }
    EXPECT_EQ(at(10, 150), 0xFF102030u);
    EXPECT_EQ(at(19, 150), 0xFF102030u);
    EXPECT_EQ(at(15, 10), 0xFF102030u);
    EXPECT_EQ(at(15, kH - 11), 0xFF102030u);
    // The top ring runs the whole width; the sides run down through the bottom ring's row.
    EXPECT_EQ(at(kW - 1, 0), c.top_left);
    EXPECT_EQ(at(0, kH - 1), c.top_left);
    EXPECT_EQ(at(kW - 1, kH - 1), c.bottom_right);
  }
  // Too small for a ring: a size of 0, or a side under three pixels.
  EXPECT_EQ(RunEffect(kEffectFrameStyle1, kW, picture, Rect{0, 0, kW, kH}, {{kVarFrameSize, 0}}), picture);
  EXPECT_EQ(RunEffect(kEffectFrameStyle1, kW, picture, Rect{0, 0, 2, kH}, {{kVarFrameSize, 0.25}}), picture);
}

}  // namespace
}  // namespace corvex
