/*
 * Tests DecodeBitmap on small bitmap files built byte by byte with BmpFile and the Put/Poke
 * helpers. The good cases cover row padding and row order, every pixel depth, the old core header,
 * run-length coding and a write-and-read round trip. Each one compares the whole surface against
 * expected 0x00RRGGBB pixels listed top row first, so a swapped channel, a swapped row or a
 * padding byte read as colour shows at once. The damaged cases start from one file that decodes
 * and change a single field at its standard header offset, so each refusal comes from that field
 * alone.
 */
#include "media/bmp_reader.h"

#include <gtest/gtest.h>

#include "media/picture_loader.h"
#include "tests/media/media_builders.h"
#include "tests/support/surface_builders.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

using test::BmpFile;
using test::Bytes;
using test::ExpectPixels;
using test::Poke16;
using test::Poke32;

// No expected pixel uses this value, so a decoder that read padding as colour would give a pixel
// the expectations lack.
constexpr std::uint8_t kPad = 0xEE;  // padding bytes that must not show

// 3 × 2, 24 bits: each stored row is 9 bytes of colour and 3 of padding.
std::vector<Bytes> ThreeByTwoRows() {
  // Colours are stored blue, green, red, so 0x00, 0x00, 0xFF is red. Three pixels of 3 bytes make
  // 9 bytes, which are rounded up to 12 to reach the four-byte row boundary.
  return {
      {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, kPad, kPad, kPad},  // red, green, blue
      {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, kPad, kPad, kPad},
  };
}

TEST(DecodeBitmap, RowsArePaddedToFourBytesAndStoredBottomUp) {
  // With a positive height the first stored row, bytes 0x10, 0x20, 0x30 read as blue, green, red,
  // is the bottom row. That is why it gives the first pixels of the last expected row, 0x00302010.
  auto s = DecodeBitmap(BmpFile(3, 2, 24, 0, {}, {}, ThreeByTwoRows()));
  // The first stored row is the bottom one.
  ExpectPixels(s.get(), 3, 2, {0x00302010, 0x00605040, 0x00908070, 0x00FF0000, 0x0000FF00, 0x000000FF});
}

TEST(DecodeBitmap, NegativeHeightMeansTopDown) {
  auto s = DecodeBitmap(BmpFile(3, -2, 24, 0, {}, {}, ThreeByTwoRows()));
  // A negative height reverses the order: the first stored row (red, green, blue) becomes the top
  // row, and the surface still reports a height of 2.
  ExpectPixels(s.get(), 3, 2, {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00302010, 0x00605040, 0x00908070});
}

TEST(DecodeBitmap, EveryDepthYieldsTheSamePixels) {
  // Two rows of three pixels, top row: A, B, C; bottom row: C, B, A.
  const Bytes palette = {0x00, 0x00, 0xFF, 0, 0x00, 0xFF, 0x00, 0, 0xFF, 0x00, 0x00, 0,  // red, green, blue
                         0x33, 0x22, 0x11, 0};                                           // 0x112233
  // The top row (indices 0, 1, 2) comes from the second stored row and the bottom row (2, 1, 0)
  // from the first, because rows are stored bottom up.
  const std::vector<std::uint32_t> palette_pixels = {0x00FF0000, 0x0000FF00, 0x000000FF,
                                                     0x000000FF, 0x0000FF00, 0x00FF0000};
  struct Case {
    const char* name;
    Bytes file;
    std::vector<std::uint32_t> pixels;
  };
  // These are the masks for compression 3. A green field of 32 out of 63, from pixel 0x0400, is
  // expected to come out as 0x82.
  Bytes masks565;
  test::Put32(masks565, 0xF800);
  test::Put32(masks565, 0x07E0);
  test::Put32(masks565, 0x001F);
  // Red, green and blue sit in the second, third and fourth bytes of each little-endian pixel, and
  // the first byte is unused: bytes 0x00, 0x10, 0x20, 0x30 give 0x00102030.
  Bytes masks32;
  test::Put32(masks32, 0x0000FF00);
  test::Put32(masks32, 0x00FF0000);
  test::Put32(masks32, 0xFF000000);
  // In 1-bit rows the top bit is the leftmost pixel, so 0b01000000 gives indices 0, 1, 0 (red,
  // green, red). In 4-bit rows the high nibble comes first. An index past the four-entry table
  // decodes as black, while index 3 gives 0x112233. In the 5-5-5 rows a field of 16 out of 31,
  // from pixel 0x4210, gives 0x84.
  const Case cases[] = {
      {"1 bit",
       BmpFile(3, 2, 1, 0, Bytes(palette.begin(), palette.begin() + 8), {},
               {{0b01000000, kPad, kPad, kPad}, {0b10100000, kPad, kPad, kPad}}),
       {0x0000FF00, 0x00FF0000, 0x0000FF00, 0x00FF0000, 0x0000FF00, 0x00FF0000}},
      {"4 bits", BmpFile(3, 2, 4, 0, palette, {}, {{0x21, 0x00, kPad, kPad}, {0x01, 0x20, kPad, kPad}}),
       palette_pixels},
      {"8 bits", BmpFile(3, 2, 8, 0, palette, {}, {{2, 1, 0, kPad}, {0, 1, 2, kPad}}), palette_pixels},
      {"8 bits, index past the table",
       BmpFile(3, 2, 8, 0, palette, {}, {{3, 4, 255, kPad}, {5, 6, 7, kPad}}),
       {0x00000000, 0x00000000, 0x00000000, 0x00112233, 0x00000000, 0x00000000}},
      {"16 bits 5-5-5",
       BmpFile(3, 2, 16, 0, {}, {},
               {{0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C, kPad, kPad}, {0x00, 0x7C, 0x10, 0x42, 0xFF, 0x7F, kPad, kPad}}),
       {0x00FF0000, 0x00848484, 0x00FFFFFF, 0x000000FF, 0x0000FF00, 0x00FF0000}},
      {"16 bits 5-6-5 masks",
       BmpFile(3, 2, 16, 3, {}, masks565,
               {{0x1F, 0x00, 0xE0, 0x07, 0x00, 0xF8, kPad, kPad}, {0x00, 0xF8, 0x00, 0x04, 0x1F, 0x00, kPad, kPad}}),
       {0x00FF0000, 0x00008200, 0x000000FF, 0x000000FF, 0x0000FF00, 0x00FF0000}},
      {"32 bits, fourth byte dropped",
       BmpFile(3, 2, 32, 0, {}, {},
               {{0x01, 0x02, 0x03, 0xFF, 0x04, 0x05, 0x06, 0x80, 0x07, 0x08, 0x09, 0x01},
                {0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF}}),
       {0x000000FF, 0x0000FF00, 0x00FF0000, 0x00030201, 0x00060504, 0x00090807}},
      {"32 bits with masks",
       BmpFile(3, 2, 32, 3, {}, masks32,
               {{0x00, 0x10, 0x20, 0x30, 0x00, 0x40, 0x50, 0x60, 0x00, 0x70, 0x80, 0x90},
                {0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF}}),
       {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00102030, 0x00405060, 0x00708090}},
  };
  // SCOPED_TRACE tags every failure with the case name. The 32-bit cases expect alpha 0 whatever
  // the fourth byte holds.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = DecodeBitmap(c.file);
    ExpectPixels(s.get(), 3, 2, c.pixels);
  }
}

TEST(DecodeBitmap, CoreHeaderWithThreeByteColourTable) {
  Bytes file;
  test::Put16(file, 0x4D42);
  // The file size is 14 bytes of file header, a 12-byte core header, two 3-byte table entries and
  // two 4-byte rows.
  test::Put32(file, 14 + 12 + 6 + 8);
  test::Put32(file, 0);
  // The pixel data start right after the colour table.
  test::Put32(file, 14 + 12 + 6);
  // A header size of 12 selects the core header, whose width, height, planes and bits fields are
  // 16-bit.
  test::Put32(file, 12);
  test::Put16(file, 2);  // width
  test::Put16(file, 2);  // height
  test::Put16(file, 1);
  test::Put16(file, 1);  // bits
  // Entry 0 is black and entry 1 is stored as blue 0x30, green 0x20, red 0x10, with no fourth
  // byte.
  file.insert(file.end(), {0x00, 0x00, 0x00, 0x30, 0x20, 0x10});
  // The bottom row 0b10000000 gives indices 1, 0 and the top row 0b01000000 gives 0, 1, which
  // matches the expected black and colour diagonal.
  file.insert(file.end(), {0b10000000, kPad, kPad, kPad, 0b01000000, kPad, kPad, kPad});
  ExpectPixels(DecodeBitmap(file).get(), 2, 2, {0x00000000, 0x00102030, 0x00102030, 0x00000000});
}

TEST(DecodeBitmap, RunLengthCodedPictures) {
  const Bytes palette = {0x00, 0x00, 0xFF, 0, 0x00, 0xFF, 0x00, 0, 0xFF, 0x00, 0x00, 0};
  // 4 × 3, bottom row first: a run of two red and two green (RLE4: red and green alternating), end of line;
  // a literal run blue, red, green, end of line (the fourth pixel keeps index 0); a move one to the right;
  // one blue; end of picture (the rest keeps index 0).
  const Bytes rle8 = {2, 0, 2, 1, 0, 0, 0, 3, 2, 0, 1, 0, 0, 0, 0, 2, 1, 0, 1, 2, 0, 1};
  const Bytes rle4 = {4, 0x01, 0, 0, 0, 3, 0x20, 0x10, 0, 0, 0, 2, 1, 0, 1, 0x20, 0, 1};
  // The lists run top row first, so the coded bottom row comes last. Colour 0 is red in this
  // table.
  const std::vector<std::uint32_t> rle8_pixels = {
      0x00FF0000, 0x000000FF, 0x00FF0000, 0x00FF0000,  // top: skipped pixels stay colour 0
      0x000000FF, 0x00FF0000, 0x0000FF00, 0x00FF0000,  // middle
      0x00FF0000, 0x00FF0000, 0x0000FF00, 0x0000FF00};
  const std::vector<std::uint32_t> rle4_pixels = {0x00FF0000, 0x000000FF, 0x00FF0000, 0x00FF0000,
                                                  0x000000FF, 0x00FF0000, 0x0000FF00, 0x00FF0000,
                                                  0x00FF0000, 0x0000FF00, 0x00FF0000, 0x0000FF00};
  // Compression 1 goes with 8 bits and compression 2 with 4 bits. Each coded stream is passed as a
  // single row.
  ExpectPixels(DecodeBitmap(BmpFile(4, 3, 8, 1, palette, {}, {rle8})).get(), 4, 3, rle8_pixels);
  ExpectPixels(DecodeBitmap(BmpFile(4, 3, 4, 2, palette, {}, {rle4})).get(), 4, 3, rle4_pixels);
}

TEST(DecodeBitmap, TheOnePixelFileWeWriteReadsBack) {
  test::TestEnv env;
  auto one = test::SurfaceOf(1, 1, {0xFF123456});
  const std::string path = env.Path("one.bmp");
  ASSERT_TRUE(SaveSurfaceAsBmp(one.get(), path));
  // 58 bytes is 14 bytes of file header, 40 of info header and one 3-byte pixel padded to 4.
  ASSERT_EQ(test::ReadBytes(path).size(), 58u);
  auto ours = ReadBitmapFile(path);
  ASSERT_NE(ours, nullptr);
  EXPECT_EQ(ours->Width(), 1);
  EXPECT_EQ(ours->Height(), 1);
  // The 0xFF alpha that was written does not come back: the decoded pixel has alpha 0.
  EXPECT_EQ(ours->PixelAt(0, 0), 0x00123456u);
  // A bitmap is read by our own decoder whatever loads it: the same colour, alpha 0 as every bitmap has.
  auto loaded = LoadPicture(path);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->PixelAt(0, 0), 0x00123456u);
}

TEST(DecodeBitmap, DamagedHeadersAreRefused) {
  const Bytes good = BmpFile(3, 2, 24, 0, {}, {}, ThreeByTwoRows());
  ASSERT_NE(DecodeBitmap(good), nullptr);
  // This 8-bit file, with a table of four 0x40 entries, is the base for the case that changes the
  // colour count at offset 46.
  const Bytes good8 = BmpFile(3, 2, 8, 0, Bytes(16, 0x40), {}, {{0, 1, 2, 0}, {0, 1, 2, 0}});
  ASSERT_NE(DecodeBitmap(good8), nullptr);
  struct Case {
    const char* name;
    Bytes file;
  };
  // Each helper copies the good file and overwrites one little-endian field.
  auto with32 = [](Bytes b, std::size_t offset, std::uint32_t value) {
    Poke32(b, offset, value);
    return b;
  };
  auto with16 = [](Bytes b, std::size_t offset, std::uint16_t value) {
    Poke16(b, offset, value);
    return b;
  };
  // The offsets follow the standard layout: 10 is the pixel offset, 14 the header size, 18 the
  // width, 22 the height, 26 the planes, 28 the bits and 30 the compression. 0xFFFFFFFD is a width
  // of −3.
  const Case cases[] = {
      {"empty", {}},
      {"file header only", Bytes(good.begin(), good.begin() + 14)},
      {"not BM", with16(good, 0, 0x4142)},
      {"huge width", with32(good, 18, 100000)},
      {"width beyond a surface", with32(good, 18, 16385)},
      {"huge height", with32(good, 22, 0x7FFFFFFF)},
      {"most negative height", with32(good, 22, 0x80000000)},
      {"zero width", with32(good, 18, 0)},
      {"negative width", with32(good, 18, 0xFFFFFFFD)},
      {"zero height", with32(good, 22, 0)},
      {"pixel offset past the end", with32(good, 10, 0x10000)},
      {"pixel offset at the end", with32(good, 10, static_cast<std::uint32_t>(good.size()))},
      {"pixel offset inside the header", with32(good, 10, 20)},
      {"pixels cut short", Bytes(good.begin(), good.end() - 1)},
      {"two planes", with16(good, 26, 2)},
      {"7 bits", with16(good, 28, 7)},
      {"embedded JPEG", with32(good, 30, 4)},
      {"unknown header size", with32(good, 14, 20)},
      {"header longer than the file", with32(good, 14, 124)},
      {"colour table past the end", with32(good8, 46, 0xFFFFFFFF) /* clamped to 256 entries: 1 KB */},
      {"masks without 16 or 32 bits", with32(good, 30, 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeBitmap(c.file), nullptr) << c.name;
  }
  // Run-length coding, compression 1, is combined here with a top-down height of −2, and the pair
  // must be refused.
  Bytes rle_top_down = with32(good8, 30, 1);
  Poke32(rle_top_down, 22, 0xFFFFFFFE);
  EXPECT_EQ(DecodeBitmap(rle_top_down), nullptr);
  // The red mask 0x0F0F is not one unbroken run of bits.
  Bytes masks;
  test::Put32(masks, 0x0F0F);  // not one run of bits
  test::Put32(masks, 0x00F0);
  test::Put32(masks, 0x0000);
  EXPECT_EQ(DecodeBitmap(BmpFile(1, 1, 16, 3, {}, masks, {{0, 0, 0, 0}})), nullptr);
  // Compression 3 with neither masks nor pixels: the file ends where the masks should be.
  Bytes cut_masks = BmpFile(1, 1, 32, 3, {}, {}, {});
  EXPECT_EQ(DecodeBitmap(cut_masks), nullptr);
}

TEST(DecodeBitmap, DamagedFilesGiveNoPictureByTheirEnding) {
  test::TestEnv env;
  Bytes huge = BmpFile(3, 2, 24, 0, {}, {}, ThreeByTwoRows());
  Poke32(huge, 18, 100000);
  Bytes past = BmpFile(3, 2, 24, 0, {}, {}, ThreeByTwoRows());
  Poke32(past, 10, 0x10000);
  // Each of these endings is tried, and neither damaged file may give a picture through any of
  // them.
  for (const char* name : {"bad.bmp", "bad.dib", "bad.ico", "bad.cur"}) {
    EXPECT_EQ(LoadPictureByEnding(test::WriteBytes(env.Path(name), huge)), nullptr) << name;
    EXPECT_EQ(LoadPictureByEnding(test::WriteBytes(env.Path(name), past)), nullptr) << name;
    // The image library of the first step refuses the huge one too (it reads the other regardless of the
    // pixel offset, which is its own affair).
    EXPECT_EQ(LoadPicture(test::WriteBytes(env.Path(name), huge)), nullptr) << name;
  }
}

}  // namespace
}  // namespace corvex
