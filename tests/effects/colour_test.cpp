/*
 * Tests the colour effects (opacity, adjuster, mapper and extra output) both through full effect
 * processing and through their pixel kernels. The cases cover worked pixel tables, how settings
 * turn into integer shifts and levels, the 256-entry channel tables, area clipping, row slicing,
 * masked adjusting and failed locks. RunOnRow builds an effect with no owner and keys each setting
 * at time 0. It then processes one row copied into both source and destination and returns the
 * destination. The randomised tests compare the kernels that work four pixels at a time with plain
 * per-pixel references, over widths that leave every tail length.
 */
#include "effects/colour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

#include "effects/catalogue.h"
#include "tests/support/effect_runner.h"
#include "tests/support/surface_builders.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

using test::PixelsOf;
using test::SurfaceOf;

// A variable id and the value keyed for it at time 0.
struct Setting {
  StringId id;
  double value;
};

/// One effect of `type` with keys at time 0, run over a one-row surface of `pixels` (whole area).
struct ColourCase {
  const char* name;
  StringId type;
  std::vector<Setting> settings;
  std::vector<std::uint32_t> pixels;
  std::vector<std::uint32_t> expected;
};

std::vector<std::uint32_t> RunOnRow(StringId type, const std::vector<Setting>& settings,
                                    const std::vector<std::uint32_t>& pixels) {
  auto effect = CreateVideoEffect(type, nullptr, nullptr, nullptr);
  // A failed key would leave the effect on its default and make the case pass or fail for the
  // wrong reason.
  for (const Setting& s : settings) EXPECT_TRUE(effect->Variables().SetKey(s.id, 0, s.value));
  const int width = static_cast<int>(pixels.size());
  auto source = SurfaceOf(width, pixels);
  // The destination starts as a copy of the source, so pixels an effect leaves alone still match
  // the expected row.
  auto destination = SurfaceOf(width, pixels);
  // The area is the whole row, x from 0 to width and y from 0 to 1; a successful run returns 1.
  EXPECT_EQ(dynamic_cast<Effect&>(*effect).Process(source.get(), destination.get(), 0, 0, width, 1), 1);
  return PixelsOf(*destination);
}

TEST(ColourEffects, TableOfCases) {
  test::TestEnv env;
  // Half alpha, fully transparent, opaque black, faint white and an opaque colour.
  const std::vector<std::uint32_t> mixed = {0x80102030, 0x00000000, 0xFF000000, 0x20FFFFFF, 0xFFC81020};
  // Worked numbers: opacity 0.5 gives a shift of 127, so alpha 0x80 becomes 0xFF, 0x00 becomes
  // 0x7F, 0x20 becomes 0x9F, and 0xFF stays capped. For saturation 0 on pure red, grey = (255 + 0
  // + 0) >> 2 = 63 and (63·255) >> 8 = 62 = 0x3E. The mapper's default table sends 255 to 254 and
  // 0x80 to 0x7F. An opacity end of 0.5 gives 127, and the table maps 255 to 126 = 0x7E.
  const ColourCase cases[] = {
      {"opacity 0 leaves the picture", 103, {{kVarOpacity, 0}}, mixed, mixed},
      {"opacity -1 clears alpha",
       103,
       {{kVarOpacity, -1}},
       mixed,
       {0x00102030, 0x00000000, 0x00000000, 0x00FFFFFF, 0x00C81020}},
      {"opacity 0.5 adds 127, capped",
       103,
       {{kVarOpacity, 0.5}},
       mixed,
       {0xFF102030, 0x7F000000, 0xFF000000, 0x9FFFFFFF, 0xFFC81020}},
      {"adjuster defaults leave the picture", 106, {}, mixed, mixed},
      {"saturation 0 turns red into dim grey",
       106,
       {{kVarAdjustSaturation, 0}},
       {0xFFFF0000, 0x40000000},
       {0xFF3E3E3E, 0x40000000}},
      // Saturation 254/255 (k = 1) counts as full and leaves the colours.
      {"saturation just below 1 leaves colours",
       106,
       {{kVarAdjustSaturation, 254.5 / 255}},
       {0xFFFF0000},
       {0xFFFF0000}},
      {"adjust red 1 saturates red", 106, {{kVarAdjustRed, 1}}, {0xFFC81020, 0x00000000}, {0xFFFF1020, 0x00FF0000}},
      {"channel and alpha shifts clamp",
       106,
       {{kVarAdjustGreen, -0.5}, {kVarAdjustBlue, 0.1}, {kVarAdjustOpacity, -0.5}},
       {0xFF107FF0, 0x10108000},
       // green −127, blue +25, alpha −127
       {0x801000FF, 0x00100119}},
      {"mapper defaults lower 255 to 254",
       111,
       {},
       {0xFFFFFFFF, 0x00000000, 0x80808080},
       {0xFEFEFEFE, 0x00000000, 0x7F7F7F7F}},
      {"mapper inverts red",
       111,
       {{kVarMapRed0, 1}, {kVarMapRed1, 0}},
       {0xFF00FFFF, 0xFFFF0000},
       {0xFEFFFEFE, 0xFE010000}},
      {"extra output maps like the mapper",
       kEffectExtraOutput,
       {{kVarMapOpacity1, 0.5}},
       {0xFFFFFFFF, 0x00000000},
       {0x7EFEFEFE, 0x00000000}},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.name);
    // RunOnRow's own expectations also report under this trace.
    EXPECT_EQ(RunOnRow(c.type, c.settings, c.pixels), c.expected);
  }
}

TEST(ColourEffects, ShiftsAndLevelsTruncateThenClamp) {
  struct Case {
    double value;
    int shift, level;
  };
  // Value·255 is truncated toward zero and then clamped: 0.1 gives 25.5, so 25; −0.5 gives −127; 3
  // gives 765, which clamps to 255. Levels also clamp below at 0.
  for (const Case c : {Case{0, 0, 0}, Case{0.5, 127, 127}, Case{-0.5, -127, 0}, Case{1, 255, 255}, Case{-1, -255, 0},
                       Case{3, 255, 255}, Case{0.1, 25, 25}}) {
    EXPECT_EQ(ShiftOf(c.value), c.shift) << c.value;
    EXPECT_EQ(LevelOf(c.value), c.level) << c.value;
  }
}

TEST(ColourEffects, MapperTableEnds) {
  struct Case {
    int at0, at1;
    int first, middle, last;
  };
  // The expected entries fit at0 + (at1 − at0)·i / 256 truncated toward zero. For 0→255 the middle
  // is 128·255/256 = 127 and the end is 254. For 255→0 the middle is 255 − 127 = 128. A flat
  // 100→100 table stays 100.
  for (const Case c : {Case{0, 255, 0, 127, 254}, Case{255, 0, 255, 128, 1}, Case{100, 100, 100, 100, 100},
                       Case{0, 127, 0, 63, 126}}) {
    // BuildChannelTable fills all 256 entries of this array.
    std::uint8_t table[256];
    BuildChannelTable(c.at0, c.at1, table);
    EXPECT_EQ(table[0], c.first) << c.at0 << "→" << c.at1;
    EXPECT_EQ(table[128], c.middle) << c.at0 << "→" << c.at1;
    EXPECT_EQ(table[255], c.last) << c.at0 << "→" << c.at1;
  }
}

TEST(ColourEffects, WorkOnlyInsideTheArea) {
  test::TestEnv env;
  constexpr std::uint32_t g = 0xFF808080;
  struct Case {
    StringId type;
    std::uint32_t inside;  // every effect is set up to clear alpha; the mapper's table also lowers 0x80
  };
  for (const Case c : {Case{103, 0x00808080}, Case{106, 0x00808080}, Case{111, 0x007F7F7F}}) {
    SCOPED_TRACE(c.type);
    auto effect = CreateVideoEffect(c.type, nullptr, nullptr, nullptr);
    effect->Variables().SetKey(kVarOpacity, 0, -1);
    effect->Variables().SetKey(kVarAdjustOpacity, 0, -1);
    effect->Variables().SetKey(kVarMapOpacity1, 0, 0);
    auto& e = dynamic_cast<Effect&>(*effect);
    auto source = SurfaceOf(4, std::vector<std::uint32_t>(12, g));
    auto destination = SurfaceOf(4, std::vector<std::uint32_t>(12, g));
    // The area is x in [1, 3) and y in [1, 2), so only (1,1) and (2,1) change.
    EXPECT_EQ(e.Process(source.get(), destination.get(), 1, 1, 3, 2), 1);
    EXPECT_EQ(PixelsOf(*destination), (std::vector<std::uint32_t>{g, g, g, g,                //
                                                                  g, c.inside, c.inside, g,  //
                                                                  g, g, g, g}));
    // An area reaching past the surface is cut to it; an empty one does nothing.
    EXPECT_EQ(e.Process(source.get(), destination.get(), 3, 2, 9, 9), 1);
    EXPECT_EQ(destination->PixelAt(3, 2), c.inside);
    EXPECT_EQ(destination->PixelAt(2, 2), g);
    EXPECT_EQ(e.Process(source.get(), destination.get(), 2, 0, 2, 3), 1);
    EXPECT_EQ(destination->PixelAt(2, 0), g);
    // No effect writes to its source.
    EXPECT_EQ(PixelsOf(*source), std::vector<std::uint32_t>(12, g));
  }
}

// Checks that a block processed as a whole and the same block processed in three row slices give
// identical pixels.
TEST(ColourEffects, KernelsGiveTheSamePixelsOnRowSlices) {
  std::vector<std::uint32_t> pixels;
  // The multiplier gives each channel byte a different step, so pixels vary in every channel.
  for (std::uint32_t i = 0; i < 5 * 7; ++i) pixels.push_back(i * 0x07050301u);
  auto whole = SurfaceOf(5, pixels);
  auto sliced = SurfaceOf(5, pixels);
  AdjusterSettings settings;
  settings.red = 40;
  settings.alpha = -30;
  settings.saturation = 100;
  MapperTables tables;
  BuildChannelTable(255, 0, tables.red);
  BuildChannelTable(10, 200, tables.green);
  BuildChannelTable(0, 255, tables.blue);
  // A 255→255 table turns every alpha into 255 before the shift of −7.
  BuildChannelTable(255, 255, tables.alpha);
  {
    SurfaceLock lock(whole.get());
    const PixelBlock block = AreaOf(lock, 1, 1, 4, 7);
    AdjustPixels(block, settings);
    MapPixels(block, tables);
    // Both passes apply the same three kernels in the same order; only the row split differs.
    ShiftAlpha(block, -7);
  }
  {
    SurfaceLock lock(sliced.get());
    const PixelBlock block = AreaOf(lock, 1, 1, 4, 7);
    for (int begin : {0, 2, 5}) {
      // The block spans rows 1 … 6 of the surface, six rows in all; the slices are rows [0, 2),
      // [2, 5) and [5, 6) of the block.
      const PixelBlock slice = block.Rows(begin, begin == 0 ? 2 : begin == 2 ? 5 : 6);
      AdjustPixels(slice, settings);
      MapPixels(slice, tables);
      ShiftAlpha(slice, -7);
    }
  }
  EXPECT_EQ(PixelsOf(*sliced), PixelsOf(*whole));
  // Guards against a vacuous match in which neither pass changed anything.
  EXPECT_NE(PixelsOf(*whole), pixels);
  // Column 0 lies outside the area; index 15 is (0,3) in a surface 5 pixels wide.
  EXPECT_EQ(whole->PixelAt(0, 3), pixels[15]);
}

TEST(ColourEffects, MaskedAdjusterTouchesOnlyPixelsUnderAlpha) {
  test::TestEnv env;
  // An "Adjust With" effect carries the adjuster group after its key.
  auto effect = CreateVideoEffect(252, nullptr, nullptr, nullptr);
  effect->Variables().SetKey(kVarAdjustSaturation, 0, 0);
  // −0.1·255 truncates to −25, so opaque alpha becomes 230 = 0xE6. Saturation 0 turns red into
  // 0x3E grey as in the table test.
  effect->Variables().SetKey(kVarAdjustOpacity, 0, -0.1);
  auto mask = SurfaceOf(3, {0x00FFFFFF, 0x01000000, 0xFF000000,  //
                            0x80000000, 0x00000000, 0x80000000});
  auto destination = SurfaceOf(3, std::vector<std::uint32_t>(6, 0xFFFF0000));
  EXPECT_EQ(ProcessMaskedAdjuster(*effect, mask.get(), destination.get(), 0, 0, 3, 1), 1);
  constexpr std::uint32_t red = 0xFFFF0000, grey = 0xE63E3E3E;
  // Only row 0 is in the area, and there only the mask pixels with non-zero alpha (indices 1 and
  // 2) are adjusted. Row 1 stays red even where its mask alpha is 0x80.
  EXPECT_EQ(PixelsOf(*destination), (std::vector<std::uint32_t>{red, grey, grey, red, red, red}));

  // The same surface may serve as mask and destination.
  auto both = SurfaceOf(2, {0x00FF0000, 0xFFFF0000});
  EXPECT_EQ(ProcessMaskedAdjuster(*effect, both.get(), both.get(), 0, 0, 2, 1), 1);
  EXPECT_EQ(PixelsOf(*both), (std::vector<std::uint32_t>{0x00FF0000, grey}));
  // A missing mask or destination returns 0.
  EXPECT_EQ(ProcessMaskedAdjuster(*effect, nullptr, destination.get(), 0, 0, 3, 1), 0);
  EXPECT_EQ(ProcessMaskedAdjuster(*effect, mask.get(), nullptr, 0, 0, 3, 1), 0);
}

TEST(ColourEffects, FailedLockLeavesTheDestination) {
  test::TestEnv env;
  auto source = SurfaceOf(2, {0xFF102030, 0xFF405060});
  for (StringId type : {StringId{103}, StringId{106}, StringId{111}, kEffectExtraOutput}) {
    auto effect = CreateVideoEffect(type, nullptr, nullptr, nullptr);
    effect->Variables().SetKey(kVarOpacity, 0, 0.5);
    // With no destination every type returns 0.
    EXPECT_EQ(dynamic_cast<Effect&>(*effect).Process(source.get(), nullptr, 0, 0, 2, 1), 0) << type;
  }

  // A destination that another thread keeps locked.
  auto destination = SurfaceOf(2, {0xFF102030, 0xFF405060});
  auto adjuster = CreateVideoEffect(106, nullptr, nullptr, nullptr);
  adjuster->Variables().SetKey(kVarAdjustRed, 0, 1);
  int result = -1;
  {
    SurfaceLock held(destination.get());
    // The join happens while this thread still holds the lock, so the test only finishes if
    // Process gives up on a locked destination instead of waiting.
    std::thread other(
        [&] { result = dynamic_cast<Effect&>(*adjuster).Process(source.get(), destination.get(), 0, 0, 2, 1); });
    other.join();
  }
  EXPECT_EQ(result, 0);
  EXPECT_EQ(PixelsOf(*destination), (std::vector<std::uint32_t>{0xFF102030, 0xFF405060}));
}

// The mapper computes its lines four pixels at a time; the tables say what each byte must become.
TEST(ColourEffects, MapperLinesGiveWhatTheTablesHold) {
  // Fixed seeds make the random rounds repeatable.
  std::mt19937 random(5);
  for (int round = 0; round < 40; ++round) {
    MapperLines lines{};
    MapperTables tables{};
    // Line i matches the table for byte i of a pixel counted from the low end: blue, green, red,
    // alpha.
    std::uint8_t(*by_byte[4])[256] = {&tables.blue, &tables.green, &tables.red, &tables.alpha};
    for (int i = 0; i < 4; ++i) {
      // The ends and the middle as often as anything else: full ranges, flat lines, inversions.
      const int choices[] = {0, 255, 127, static_cast<int>(random() % 256)};
      const int at0 = choices[random() % 4], at1 = choices[random() % 4];
      lines.start[i] = at0;
      // The line is described by its start and the difference to its end, the same two ends the
      // table is built from.
      lines.slope[i] = at1 - at0;
      BuildChannelTable(at0, at1, *by_byte[i]);
    }
    const int width = 1 + static_cast<int>(random() % 13);  // tails of every length after groups of four
    std::vector<std::uint32_t> pixels = test::RandomPixels(static_cast<std::size_t>(width) * 3, round);
    std::vector<std::uint32_t> expected = pixels;
    auto a = test::SurfaceOf(width, pixels);
    auto b = test::SurfaceOf(width, expected);
    {
      SurfaceLock la(a.get()), lb(b.get());
      MapPixelsByLines(AreaOf(la, 0, 0, width, 3), lines);
      MapPixels(AreaOf(lb, 0, 0, width, 3), tables);
    }
    ASSERT_EQ(test::PixelsOf(*a), test::PixelsOf(*b)) << round;
  }
}

// The adjuster works on four pixels at a time; each pixel must still come out as the plain steps make it.
TEST(ColourEffects, AdjusterMatchesItsStepsOnEveryPixel) {
  // Per-pixel reference: add the channel shifts with clamping, pull toward the weighted grey (r +
  // 2g + b) / 4 unless saturation is full, then shift alpha.
  const auto clamp8 = [](int v) { return std::clamp(v, 0, 255); };
  const auto reference = [&](std::uint32_t p, const AdjusterSettings& s) {
    int r = clamp8(static_cast<int>((p >> 16) & 0xFF) + s.red);
    int g = clamp8(static_cast<int>((p >> 8) & 0xFF) + s.green);
    int b = clamp8(static_cast<int>(p & 0xFF) + s.blue);
    const int k = 255 - s.saturation;
    // k = 255 − saturation, so saturations of 255 and 254 (k of 0 or 1) leave the colours as they
    // are.
    if (k > 1) {
      const int grey = (r + 2 * g + b) >> 2;
      r = (grey * k + r * s.saturation) >> 8;
      g = (grey * k + g * s.saturation) >> 8;
      b = (grey * k + b * s.saturation) >> 8;
    }
    const int a = clamp8(static_cast<int>(p >> 24) + s.alpha);
    return PackPixel(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(g),
                     static_cast<std::uint32_t>(b));
  };
  std::mt19937 random(9);
  std::uniform_int_distribution<int> shift(-255, 255), level(0, 255);
  for (int round = 0; round < 30; ++round) {
    AdjusterSettings s{shift(random), shift(random), shift(random), shift(random), level(random)};
    if (round % 5 == 0) s.saturation = 255 - round % 3;  // full, 254 (counts as full) and 253
    const int width = 1 + round % 11;
    const auto pixels = test::RandomPixels(static_cast<std::size_t>(width) * 4, static_cast<std::uint32_t>(round));
    // This mask decides per pixel which pixels the masked kernel may change.
    const auto mask = test::RandomPixels(pixels.size(), static_cast<std::uint32_t>(round) + 100, 0.5);
    std::vector<std::uint32_t> plain, masked;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      plain.push_back(reference(pixels[i], s));
      // Where the mask's alpha is 0 the masked result keeps the original pixel.
      masked.push_back((mask[i] >> 24) != 0 ? plain.back() : pixels[i]);
    }
    auto all = test::SurfaceOf(width, pixels);
    auto some = test::SurfaceOf(width, pixels);
    auto through = test::SurfaceOf(width, mask);
    {
      SurfaceLock a(all.get()), b(some.get()), m(through.get());
      AdjustPixels(AreaOf(a, 0, 0, width, 4), s);
      AdjustMaskedPixels(AreaOf(b, 0, 0, width, 4), AreaOf(m, 0, 0, width, 4), s);
    }
    ASSERT_EQ(test::PixelsOf(*all), plain) << round;
    ASSERT_EQ(test::PixelsOf(*some), masked) << round;
  }
}

}  // namespace
}  // namespace corvex
