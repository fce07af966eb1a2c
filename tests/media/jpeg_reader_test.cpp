/*
 * Tests DecodeJpeg, LoadJpegPicture and LoadPicture on small files that JpegFile builds from 8 × 8
 * blocks of one colour. The cases cover colour, grey and YCbCr pixels, damaged and missing files,
 * a file cut inside its compressed data, and recognising a JPEG by its content whatever its name.
 * Decoded pixels are expected as 0x00RRGGBB with alpha 0.
 */
#include "media/jpeg_reader.h"

#include <gtest/gtest.h>

#include "media/picture_loader.h"
#include "tests/media/media_builders.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

using test::Bytes;
using test::JpegFile;
using test::JpegKind;
using test::WriteBytes;

// Samples of a picture made of 8 × 8 blocks of one colour each, laid left to right.
Bytes BlockSamples(const std::vector<std::vector<std::uint8_t>>& blocks) {
  // Blocks must not be empty, since front() is read. Every block needs as many components as the
  // first, and each adds 8 pixels of width.
  const std::size_t width = blocks.size() * 8;
  const std::size_t components = blocks.front().size();
  Bytes samples(width * 8 * components);
  for (std::size_t y = 0; y < 8; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      // Pixel x takes the colour of block x / 8, with its components stored one after another.
      for (std::size_t c = 0; c < components; ++c) samples[(y * width + x) * components + c] = blocks[x / 8][c];
    }
  }
  return samples;
}

TEST(DecodeJpeg, ColourBlocksDecodeToTheirColoursWithAlphaZero) {
  test::TestEnv env;
  const std::string path = WriteBytes(env.Path("colour.jpg"),
                                      JpegFile(16, 8, JpegKind::kRgb, BlockSamples({{200, 30, 60}, {10, 220, 130}})));
  DecodedPicture picture;
  ASSERT_TRUE(DecodeJpeg(path, picture));
  EXPECT_EQ(picture.width, 16);
  EXPECT_EQ(picture.height, 8);
  // The stride counts pixels, not bytes: 16 for a 16-pixel-wide picture.
  EXPECT_EQ(picture.stride, 16);
  ASSERT_EQ(picture.pixels.size(), 128u);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      // 200, 30, 60 become 0xC8, 0x1E, 0x3C in the red, green and blue bytes.
      EXPECT_EQ(picture.pixels[static_cast<std::size_t>(y * 16 + x)], x < 8 ? 0x00C81E3Cu : 0x000ADC82u)
          << x << "," << y;
    }
  }
}

TEST(DecodeJpeg, GreyscaleLoadsAsGreyRgbWithAlphaZero) {
  struct Case {
    std::uint8_t level;
    std::uint32_t pixel;
  };
  // Each grey level is copied into all three channels: 77 is 0x4D, which gives 0x004D4D4D.
  const Case cases[] = {{0, 0x00000000}, {77, 0x004D4D4D}, {128, 0x00808080}, {255, 0x00FFFFFF}};
  std::vector<std::vector<std::uint8_t>> blocks;
  for (const Case& c : cases) blocks.push_back({c.level});
  test::TestEnv env;
  const std::string path = WriteBytes(env.Path("grey.jpg"), JpegFile(32, 8, JpegKind::kGrey, BlockSamples(blocks)));
  auto surface = LoadJpegPicture(path);
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->Width(), 32);
  ASSERT_EQ(surface->Height(), 8);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Reads column 3 of each block, inside the block rather than at its edge.
    for (int y = 0; y < 8; ++y) EXPECT_EQ(surface->PixelAt(static_cast<int>(i) * 8 + 3, y), cases[i].pixel) << i;
  }
}

TEST(DecodeJpeg, ColourWithTheUsualTransformComesOutClose) {
  test::TestEnv env;
  const std::string path =
      WriteBytes(env.Path("ycc.jpg"), JpegFile(8, 8, JpegKind::kYCbCr, BlockSamples({{40, 160, 90}})));
  auto surface = LoadJpegPicture(path);
  ASSERT_NE(surface, nullptr);
  const std::uint32_t p = surface->PixelAt(4, 4);
  EXPECT_EQ(p >> 24, 0u);
  // The YCbCr conversion may round, so each channel may be off by up to 2.
  EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 40, 2);
  EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 160, 2);
  EXPECT_NEAR(static_cast<int>(p & 0xFF), 90, 2);
}

TEST(DecodeJpeg, DamagedFilesGiveNoPicture) {
  test::TestEnv env;
  const Bytes good = JpegFile(16, 16, JpegKind::kRgb, Bytes(16 * 16 * 3, 90));
  // The start-of-frame marker of the good file: precision at +4, height at +5, width at +7.
  std::size_t sof = 0;
  for (std::size_t i = 0; i + 1 < good.size(); ++i) {
    if (good[i] == 0xFF && good[i + 1] == 0xC0) {
      sof = i;
      break;
    }
  }
  // A result of 0 means no 0xFF 0xC0 pair was found, because the file starts with the 0xFF 0xD8
  // start marker.
  ASSERT_NE(sof, 0u);
  auto patched = [&](std::size_t offset, std::uint8_t value) {
    Bytes b = good;
    b[offset] = value;
    return b;
  };
  struct Case {
    const char* name;
    Bytes bytes;
    bool image_library_refuses = true;  // the image library converts CMYK itself
  };
  const Case cases[] = {
      {"empty", {}},
      {"text", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'}},
      {"start marker only", Bytes{0xFF, 0xD8}},
      {"cut inside the headers", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(sof + 6))},
      {"12-bit precision", patched(sof + 4, 12)},
      {"zero width",
       [&] {
         // The width takes two bytes, at +7 and +8, and both are cleared.
         Bytes b = patched(sof + 7, 0);
         b[sof + 8] = 0;
         return b;
       }()},
      {"cmyk", JpegFile(8, 8, JpegKind::kCmyk, Bytes(8 * 8 * 4, 50)), false},
  };
  for (const Case& c : cases) {
    const std::string path = WriteBytes(env.Path("damaged.jpg"), c.bytes);
    DecodedPicture picture;
    EXPECT_FALSE(DecodeJpeg(path, picture)) << c.name;
    // A failed decode must also leave the pixel vector empty.
    EXPECT_TRUE(picture.pixels.empty()) << c.name;
    EXPECT_EQ(LoadJpegPicture(path), nullptr) << c.name;
    if (c.image_library_refuses) {
      EXPECT_EQ(LoadPicture(path), nullptr) << c.name;
    }
  }
}

TEST(DecodeJpeg, MissingFileGivesNoPicture) {
  test::TestEnv env;
  DecodedPicture picture;
  EXPECT_FALSE(DecodeJpeg(env.Path("missing.jpg"), picture));
}

TEST(DecodeJpeg, DataCutShortIsFinishedByTheLibrary) {
  // A premature end inside the compressed data is only a warning for the library: it fills the rest
  // and the picture keeps its full size.
  test::TestEnv env;
  Bytes samples(64 * 64 * 3);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(i * 7);
  Bytes good = JpegFile(64, 64, JpegKind::kRgb, samples);
  // Drops the last third of the file, which cuts into the compressed data.
  good.resize(good.size() - good.size() / 3);
  DecodedPicture picture;
  ASSERT_TRUE(DecodeJpeg(WriteBytes(env.Path("cut.jpg"), good), picture));
  EXPECT_EQ(picture.width, 64);
  EXPECT_EQ(picture.height, 64);
}

TEST(LoadPicture, JpegIsKnownByItsContentWhateverItsName) {
  test::TestEnv env;
  const Bytes jpeg = JpegFile(8, 8, JpegKind::kGrey, BlockSamples({{128}}));
  // The content decides: a .png ending, no ending at all and an upper-case ending must all load.
  for (const char* name : {"photo.jpg", "photo.jfif", "photo.png", "photo", "PHOTO.JPEG"}) {
    auto picture = LoadPicture(WriteBytes(env.Path(name), jpeg));
    ASSERT_NE(picture, nullptr) << name;
    EXPECT_EQ(picture->PixelAt(3, 3), 0x00808080u) << name;  // libjpeg's pixels: alpha 0
  }
}

}  // namespace
}  // namespace corvex
