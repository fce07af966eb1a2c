#include "effects/geometry.h"

#include <gtest/gtest.h>

#include <initializer_list>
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
  const std::vector<std::uint32_t> picture = {1, 2, 3, 4, 5,  //
                                              6, 7, 8, 9, 10,  //
                                              11, 12, 13, 14, 15};
  EXPECT_EQ(RunEffect(kEffectLeftSideRight, 5, picture, Rect{1, 0, 5, 2}),
            (std::vector<std::uint32_t>{1, 5, 4, 3, 2, 6, 10, 9, 8, 7, 11, 12, 13, 14, 15}));
  // An odd width keeps the middle column; twice restores the picture.
  const auto once = RunEffect(kEffectLeftSideRight, 5, picture, Rect{0, 0, 5, 3});
  EXPECT_EQ(once[2], 3u);
  EXPECT_EQ(RunEffect(kEffectLeftSideRight, 5, once, Rect{0, 0, 5, 3}), picture);
  EXPECT_EQ(RunEffect(kEffectUpSideDown, 5, picture, Rect{1, 0, 4, 3}),
            (std::vector<std::uint32_t>{1, 12, 13, 14, 5, 6, 7, 8, 9, 10, 11, 2, 3, 4, 15}));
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
  EXPECT_EQ(RunEffect(kEffectTopLeftSinkShadow, 4, picture, Rect{0, 0, 4, 3}, {{kVarShadowSize, 0.1}}), picture);  // n = 0: unchanged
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
  for (const Case& c : {Case{0, 0.7, {0xC0, 0xC0, 0xC0, 0xC0, 0, 0, 0, 0}},
                        Case{0, 0.99, {163, 122, 81, 40, 0, 0, 0, 0}},  // k = 0.64: t = 0.64 … 0.16
                        Case{1, 0.7, std::vector<std::uint32_t>(8, 0xC0)},
                        Case{-1, 0.7, std::vector<std::uint32_t>(8, 0)}}) {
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

}  // namespace
}  // namespace corvex
