/*
 * Checks how metafiles are loaded, sized and drawn. It covers MulDiv's rounding and failure
 * results, and the frame and pixel size that LoadMetafile and MetafileSize give for placeable,
 * plain and enhanced files. It also checks the pictures that LoadPictureByEnding and
 * LoadMetafilePicture draw from those files. Each file is built with WmfBuilder or EmfFile,
 * written into a TestEnv folder and read back by path. A red rectangle is drawn, and sampled
 * pixels are compared with kRed or zero. Damaged files and files of unusable size must give no
 * metafile or no picture.
 */
#include "media/metafile.h"

#include <gtest/gtest.h>

#include <climits>

#include "media/picture_loader.h"
#include "tests/media/media_builders.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

using test::Bytes;
using test::WmfBuilder;
using test::WriteBytes;

// Metafile records store red in the low byte; the drawn pixel holds it in the high colour byte
// instead.
constexpr std::uint32_t kRedColorref = 0x000000FF;  // 0x00BBGGRR
constexpr std::uint32_t kRed = 0x00FF0000;          // as a drawn pixel: alpha 0

TEST(MulDiv, RoundsHalfAwayFromZeroAndFailsAsWindowsDoes) {
  struct Case {
    int number, numerator, denominator, result;
  };
  // Halves round away from zero: 1 / 2 gives 1, -1 / 2 gives -1, and 7 / -2 = -3.5 gives -4. A
  // zero denominator gives -1, and so does INT_MAX × 2, whose result does not fit. 100000 × 100000
  // overflows 32 bits only in the intermediate product, so it still yields 100000.
  const Case cases[] = {
      {1440, 2540, 1440, 2540}, {2540, 1920, 50800, 96},  {1, 1, 2, 1},
      {-1, 1, 2, -1},           {7, 1, -2, -4},           {5, 3, 0, -1},
      {INT_MAX, 2, 1, -1},      {INT_MIN, 1, 1, INT_MIN}, {100000, 100000, 100000, 100000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result)
        << c.number << " * " << c.numerator << " / " << c.denominator;
  }
}

TEST(LoadMetafile, PlaceableExtentsComeFromTheBoxAndUnitsPerInch) {
  struct Case {
    int left, top, right, bottom, units_per_inch;
    std::int32_t extent_x, extent_y;
    PictureSize size;
  };
  // Extents are the box size in hundredths of a millimetre: 1440 units at 1440 per inch is 2540,
  // and so is 720 units at 720 per inch. Pixels follow at 96 per inch: 2540 → 96, 5080 → 192, and
  // 10000 → 377.95, rounded to 378. The 1-unit box is 1.76 hundredths, rounded to 2, which is 0
  // pixels.
  const Case cases[] = {
      {0, 0, 1440, 720, 1440, 2540, 1270, {96, 48}},     // one inch by half an inch
      {100, 50, 820, 1490, 720, 2540, 5080, {96, 192}},  // the box need not start at 0
      {0, 0, 1000, 1000, 254, 10000, 10000, {378, 378}},
      {0, 0, 1, 1, 1440, 2, 2, {0, 0}},  // smaller than a pixel
  };
  test::TestEnv env;
  for (const Case& c : cases) {
    const Bytes file = WmfBuilder()
                           .SolidBrushNoPen(kRedColorref)
                           .Rectangle(0, 0, 10, 10)
                           .BuildPlaceable(c.left, c.top, c.right, c.bottom, c.units_per_inch);
    const auto metafile = LoadMetafile(WriteBytes(env.Path("p.wmf"), file));
    ASSERT_TRUE(metafile.has_value()) << c.right;
    EXPECT_EQ(metafile->kind, MetafileKind::kWindows);
    EXPECT_EQ(metafile->frame_left, 0);
    EXPECT_EQ(metafile->frame_top, 0);
    EXPECT_EQ(metafile->frame_right, c.extent_x);
    EXPECT_EQ(metafile->frame_bottom, c.extent_y);
    EXPECT_EQ(MetafileSize(*metafile), c.size);
    // The placeable header is not part of what is played.
    EXPECT_EQ(metafile->bytes.size(), file.size() - 22);
  }
}

TEST(LoadMetafile, PlainWindowsMetafileIsFramedAsTheWholeReferenceScreen) {
  test::TestEnv env;
  const auto metafile = LoadMetafile(
      WriteBytes(env.Path("plain.wmf"),
                 WmfBuilder().SetWindowExt(400, 300).SolidBrushNoPen(kRedColorref).Rectangle(0, 0, 400, 300).Build()));
  ASSERT_TRUE(metafile.has_value());
  // Without a placeable header the frame is the reference screen: 508 × 381 mm and 1920 × 1440
  // pixels. The 400 × 300 window is kept separately.
  EXPECT_EQ(metafile->frame_right, 50800);
  EXPECT_EQ(metafile->frame_bottom, 38100);
  EXPECT_EQ(metafile->window_width, 400);
  EXPECT_EQ(metafile->window_height, 300);
  EXPECT_EQ(MetafileSize(*metafile), (PictureSize{1920, 1440}));
}

TEST(LoadMetafile, EnhancedMetafileSizeComesFromItsFrameAndDevice) {
  struct Case {
    std::int32_t frame[4];
    int device_x, device_y, millimetres_x, millimetres_y;
    PictureSize size;
  };
  // The sizes agree with frame extent × device pixels ÷ (device millimetres × 100), for example
  // 3200 × 800 ÷ 32000 = 80. The third frame starts at 1000, 500 but has the same 3200 × 2400
  // extent. Zero millimetres makes the division fail, so MulDiv's -1 becomes the width.
  const Case cases[] = {
      {{0, 0, 2540, 1270}, 1920, 1440, 508, 381, {96, 48}},
      {{0, 0, 3200, 2400}, 800, 600, 320, 240, {80, 60}},
      {{1000, 500, 4200, 2900}, 800, 600, 320, 240, {80, 60}},
      {{0, 0, 2540, 1270}, 1920, 1440, 0, 381, {-1, 48}},  // no millimetres: no width
  };
  test::TestEnv env;
  const std::int32_t rectangle[4] = {0, 0, 10, 10};
  for (const Case& c : cases) {
    const auto metafile =
        LoadMetafile(WriteBytes(env.Path("e.wmf"), test::EmfFile(c.frame, c.device_x, c.device_y, c.millimetres_x,
                                                                 c.millimetres_y, kRedColorref, rectangle)));
    ASSERT_TRUE(metafile.has_value());
    EXPECT_EQ(metafile->kind, MetafileKind::kEnhanced);
    EXPECT_EQ(MetafileSize(*metafile), c.size);
  }
}

TEST(LoadMetafilePicture, PlaceableWindowFillsThePicture) {
  // The window is mapped onto the whole frame whatever its units: a rectangle over the window's left half
  // covers the picture's left half.
  struct Case {
    const char* name;
    int window_x, window_y;
  };
  const Case cases[] = {
      {"window as the box", 1440, 720}, {"window twice the box", 2880, 1440}, {"no window: the box", 0, 0}};
  test::TestEnv env;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WmfBuilder b;
    // Without a window record the window is the box itself, so the half rectangle is given in box
    // units.
    const int wx = c.window_x ? c.window_x : 1440;
    const int wy = c.window_y ? c.window_y : 720;
    if (c.window_x) b.SetWindowOrg(0, 0).SetWindowExt(c.window_x, c.window_y);
    b.SolidBrushNoPen(kRedColorref).Rectangle(0, 0, wx / 2, wy);
    auto picture = LoadPictureByEnding(WriteBytes(env.Path("half.wmf"), b.BuildPlaceable(0, 0, 1440, 720, 1440)));
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->Width(), 96);
    ASSERT_EQ(picture->Height(), 48);
    // The 1440 × 720 box at 1440 per inch is 96 × 48 pixels. x 45 lies inside the left half (below
    // 48) and x 51 outside it, and unpainted pixels read 0.
    for (int y : {2, 24, 45}) {
      EXPECT_EQ(picture->PixelAt(2, y), kRed);
      EXPECT_EQ(picture->PixelAt(45, y), kRed);
      EXPECT_EQ(picture->PixelAt(51, y), 0u);
      EXPECT_EQ(picture->PixelAt(93, y), 0u);
    }
  }
}

TEST(LoadMetafilePicture, PlainWindowsMetafileFillsTheReferenceScreen) {
  test::TestEnv env;
  auto picture = LoadPictureByEnding(WriteBytes(
      env.Path("plain.wmf"),
      WmfBuilder().SetWindowExt(400, 300).SolidBrushNoPen(kRedColorref).Rectangle(200, 0, 400, 300).Build()));
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(picture->Width(), 1920);
  ASSERT_EQ(picture->Height(), 1440);
  // The window's right half, x 200 to 400, lands on pixels 960 to 1920, so x 10 stays empty and x
  // 1900 is red.
  EXPECT_EQ(picture->PixelAt(10, 720), 0u);
  EXPECT_EQ(picture->PixelAt(1900, 720), kRed);
}

TEST(LoadMetafilePicture, EnhancedMetafileInAWmfFile) {
  test::TestEnv env;
  // Frame one inch by half an inch; the device has 96 pixels to the inch; the rectangle covers the right
  // half in device units.
  const std::int32_t frame[4] = {0, 0, 2540, 1270};
  const std::int32_t rectangle[4] = {48, 0, 96, 48};
  const Bytes emf = test::EmfFile(frame, 1920, 1440, 508, 381, kRedColorref, rectangle);
  auto picture = LoadPictureByEnding(WriteBytes(env.Path("enhanced.wmf"), emf));
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(picture->Width(), 96);
  ASSERT_EQ(picture->Height(), 48);
  // 1920 pixels over 508 mm is 96 to the inch, so device units 48 to 96 are pixels 48 to 96.
  for (int y : {5, 24, 42}) {
    EXPECT_EQ(picture->PixelAt(5, y), 0u);
    EXPECT_EQ(picture->PixelAt(44, y), 0u);
    EXPECT_EQ(picture->PixelAt(52, y), kRed);
    EXPECT_EQ(picture->PixelAt(90, y), kRed);
  }
  // Only the ".wmf" ending selects the metafile reader.
  EXPECT_EQ(LoadPictureByEnding(WriteBytes(env.Path("enhanced.emf"), emf)), nullptr);
  // LoadPicture refuses the file too, since no content reader takes an enhanced metafile.
  EXPECT_EQ(LoadPicture(env.Path("enhanced.emf")), nullptr);
}

TEST(LoadMetafile, DamagedMetafilesAreRefused) {
  const Bytes plain = WmfBuilder().SolidBrushNoPen(kRedColorref).Rectangle(0, 0, 10, 10).Build();
  const Bytes placeable =
      WmfBuilder().SolidBrushNoPen(kRedColorref).Rectangle(0, 0, 10, 10).BuildPlaceable(0, 0, 1440, 720, 1440);
  const std::int32_t frame[4] = {0, 0, 2540, 1270};
  const std::int32_t rectangle[4] = {0, 0, 10, 10};
  const Bytes emf = test::EmfFile(frame, 1920, 1440, 508, 381, kRedColorref, rectangle);
  auto with16 = [](Bytes b, std::size_t offset, std::uint16_t v) {
    test::Poke16(b, offset, v);
    return b;
  };
  auto with32 = [](Bytes b, std::size_t offset, std::uint32_t v) {
    test::Poke32(b, offset, v);
    return b;
  };
  auto cut = [](const Bytes& b, std::size_t drop) {
    return Bytes(b.begin(), b.end() - static_cast<std::ptrdiff_t>(drop));
  };
  struct Case {
    const char* name;
    Bytes file;
  };
  // Offsets follow Build's layout: 0 is the type, 2 the header word count, 4 the version and 18
  // the first record's size. Cutting 6 bytes removes the 3-word end record. In the placeable file
  // the inner header starts at 22, so 28 is its size field. In the enhanced file, 4 is the header
  // size, 92 the first record's size, and the last 20 bytes are the end record.
  const Case cases[] = {
      {"empty", {}},
      {"garbage", Bytes(64, 0x5A)},
      {"header type 3", with16(plain, 0, 3)},
      {"header of 8 words", with16(plain, 2, 8)},
      {"version 0x200", with16(plain, 4, 0x0200)},
      {"record of 2 words", with32(plain, 18, 2)},
      {"record past the end", with32(plain, 18, 0x10000)},
      {"no end record", cut(plain, 6)},
      {"placeable size past the end", with32(placeable, 22 + 6, 0x10000)},
      {"placeable cut short", cut(placeable, 2)},
      {"enhanced header size past the end", with32(emf, 4, 0x10000)},
      {"enhanced header too small", with32(emf, 4, 40)},
      {"enhanced record not a multiple of 4", with32(emf, 88 + 4, 23)},
      {"enhanced record of 4 bytes", with32(emf, 88 + 4, 4)},
      {"enhanced without end record", cut(emf, 20)},
      {"enhanced header record of another type", with32(emf, 0, 2)},
  };
  test::TestEnv env;
  for (const Case& c : cases) {
    const std::string path = WriteBytes(env.Path("damaged.wmf"), c.file);
    EXPECT_FALSE(LoadMetafile(path).has_value()) << c.name;
    // Refused by LoadPicture as well, so no other reader accepts these files under the .wmf
    // ending.
    EXPECT_EQ(LoadPicture(path), nullptr) << c.name;
  }
  EXPECT_FALSE(LoadMetafile(env.Path("missing.wmf")).has_value());
}

TEST(LoadMetafilePicture, UnusableSizesGiveNoPicture) {
  test::TestEnv env;
  const Bytes no_units =
      WmfBuilder().SolidBrushNoPen(kRedColorref).Rectangle(0, 0, 10, 10).BuildPlaceable(0, 0, 1440, 720, 0);
  const Bytes inverted =
      WmfBuilder().SolidBrushNoPen(kRedColorref).Rectangle(0, 0, 10, 10).BuildPlaceable(1440, 0, 0, 720, 1440);
  const Bytes tiny =
      WmfBuilder().SolidBrushNoPen(kRedColorref).Rectangle(0, 0, 10, 10).BuildPlaceable(0, 0, 1, 1, 1440);
  // Zero units per inch, and a box whose right edge is left of its left edge, give no usable size.
  // The 1-unit box loads as a metafile but comes to 0 × 0 pixels, which LoadMetafilePicture
  // refuses.
  for (const Bytes& b : {no_units, inverted, tiny}) {
    EXPECT_EQ(LoadMetafilePicture(WriteBytes(env.Path("size.wmf"), b)), nullptr);
  }
}

}  // namespace
}  // namespace corvex
