#include "effects/geometry.h"

#include <gtest/gtest.h>

#include "effects/catalogue.h"
#include "platform/page_painter.h"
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

}  // namespace
}  // namespace corvex
