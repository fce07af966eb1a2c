/*
 * Tests the picture generators: the size, corners and rows of a gradient, the defaults of a text
 * clip and its empty-text fill, and how text size in points is rounded to pixels. Each test puts a
 * generator on a bare Clip, draws it with Redraw and reads pixels from the surface that results.
 */
#include "media/generators.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "model/clip.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

TEST(Generators, GradientCornersAndRows) {
  test::TestEnv env;
  Clip c;
  ASSERT_TRUE(MakeGenerator(c, kTypeGradient));
  EXPECT_FALSE(MakeGenerator(c, kTypeGradient));  // one generator a clip
  EXPECT_EQ(c.Name(), "Gradient");
  EXPECT_EQ(c.Picture(), nullptr);  // made when first drawn, not when the clip is made or loaded
  EXPECT_TRUE(c.HasPicture());
  // The first Redraw makes the 1024 × 768 surface that Picture() was still missing.
  ASSERT_TRUE(c.Generator()->Redraw());
  ASSERT_NE(c.Picture(), nullptr);
  EXPECT_EQ(c.Picture()->Width(), 1024);
  EXPECT_EQ(c.FrameRect(), (Rect{0, 0, 1024, 768}));
  const Surface* p = c.Picture();
  EXPECT_EQ(p->PixelAt(0, 0), 0xFFFFFFFFu);
  // Top row: white to green. x = 512: ((1024 − 512) × 255 + 512 × 0) / 1024 = 127 for red and blue.
  EXPECT_EQ(p->PixelAt(512, 0), 0xFF7FFF7Fu);
  // At x = 1023 red and blue are 255 × 1 / 1024, which integer division makes 0, so the pixel is
  // pure opaque green.
  EXPECT_EQ(p->PixelAt(1023, 0), 0xFF00FF00u | ((255u * 1 / 1024) << 16) | (255u * 1 / 1024));
  // Left column ends near red: row 767 of 768.
  const std::uint32_t last = p->PixelAt(0, 767);
  EXPECT_EQ((last >> 16) & 0xFF, 255u);  // red stays 255 down the left edge
  // Green starts at 0 down the left column: row 767 gives 1 × 255 / 768, which is 0.
  EXPECT_EQ((last >> 8) & 0xFF, (1u * 255) / 768);
  // Equal corners fill exactly.
  for (StringId id : {656, 661, 666, 671}) c.Variables().SetKey(id, 0, 0.2);
  for (StringId id : {657, 662, 667, 672}) c.Variables().SetKey(id, 0, 0.4);
  for (StringId id : {658, 663, 668, 673}) c.Variables().SetKey(id, 0, 0.6);
  for (StringId id : {659, 664, 669, 674}) c.Variables().SetKey(id, 0, 1.0);
  // The new colours are read through p, so this second Redraw must draw into the surface the first
  // one made.
  c.Generator()->Redraw();
  EXPECT_EQ(p->PixelAt(700, 500), PackPixel(255, 51, 102, 153));
  EXPECT_EQ(p->PixelAt(1023, 767), PackPixel(255, 51, 102, 153));
  std::string info;
  c.Generator()->AppendInfo(info);
  EXPECT_EQ(info, "Clip Type: Gradient\n");
}

TEST(Generators, TextDefaultsWhiteOnTransparentBlackWithAlphaZero) {
  test::TestEnv env;
  Clip c;
  ASSERT_TRUE(MakeGenerator(c, kTypeText));
  EXPECT_EQ(c.Name(), "Text String");
  EXPECT_EQ(c.MediaPath(), "System");
  ASSERT_TRUE(c.Generator()->Redraw());
  const Surface* p = c.Picture();
  EXPECT_EQ(p->PixelAt(0, 0), 0u);  // background black, alpha 0
  int white = 0;
  // This box near the middle of the picture is where the default text must leave more than 50 pure
  // white pixels.
  for (int y = 360; y < 410; ++y) {
    for (int x = 400; x < 624; ++x) {
      const std::uint32_t px = p->PixelAt(x, y);
      EXPECT_EQ(px >> 24, 0u);  // text pixels have alpha 0 too
      if (px == 0x00FFFFFFu) ++white;
    }
  }
  EXPECT_GT(white, 50);
  std::string info;
  c.Generator()->AppendInfo(info);
  EXPECT_NE(info.find("Clip Type: Text String\n"), std::string::npos);
  EXPECT_NE(info.find("\t- Size 32 (at current)\n"), std::string::npos);
  EXPECT_NE(info.find("\t- Weight 499 (at current)\n"), std::string::npos);
}

TEST(Generators, EmptyTextClearsToTheBackground) {
  test::TestEnv env;
  Clip c;
  ASSERT_TRUE(MakeGenerator(c, kTypeText));
  c.Variables().SetKey(398, 0, 1.0);  // opaque background
  c.Variables().SetKey(395, 0, 1.0);  // red
  c.SetName("");
  c.Generator()->Redraw();
  // Samples every 97th row and every 101st column instead of every pixel.
  for (int y = 0; y < 768; y += 97) {
    for (int x = 0; x < 1024; x += 101) ASSERT_EQ(c.Picture()->PixelAt(x, y), 0xFFFF0000u);
  }
}

TEST(Generators, TextSizeRoundsPointsToTheNearestPixel) {
  struct Case {
    int points;
    int dpi;
    int pixels;
  };
  // Every expectation equals points × dpi / 72 rounded to the nearest pixel: 32 × 96 / 72 = 42.67
  // gives 43, 11 × 96 / 72 = 14.67 gives 15, and 9 × 120 / 72 = 15 exactly.
  for (const Case c : {Case{32, 96, 43}, Case{11, 96, 15}, Case{10, 96, 13}, Case{12, 96, 16}, Case{9, 120, 15},
                       Case{0, 96, 0}, Case{1 << 20, 96, 1398101}}) {
    EXPECT_EQ(TextPixelHeight(c.points, c.dpi), c.pixels) << c.points << " pt at " << c.dpi << " dpi";
  }
}

}  // namespace
}  // namespace corvex
