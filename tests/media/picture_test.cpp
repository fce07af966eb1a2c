/*
 * Covers the picture loaders. LoadPicture tries the Qt image library on the content first,
 * whatever the ending. LoadPictureByEnding picks a reader from the case-insensitive ending alone.
 * The tests also cover registering LoadPicture as SurfaceManager's loader, the two built-in JFIF
 * pictures, and the rectangles they are drawn in. Files are built with the media builders and
 * written into a TestEnv folder. PNG keeps its alpha, while JPEG and BMP pixels come out with
 * alpha 0.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "media/jpeg_reader.h"
#include "media/picture_loader.h"
#include "tests/media/media_builders.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

using test::Bytes;
using test::JpegFile;
using test::JpegKind;
using test::WriteBytes;

// 8 × 8 pure red, stored untransformed so that it decodes exactly.
Bytes RedJpeg() {
  // Every third byte is the red sample of an RGB pixel; kRgb's untransformed storage lets it
  // decode to exactly 0x00FF0000.
  Bytes samples(8 * 8 * 3, 0);
  for (std::size_t i = 0; i < samples.size(); i += 3) samples[i] = 255;
  return JpegFile(8, 8, JpegKind::kRgb, samples);
}

// Changes the working folder for one test, and back.
class WorkingFolder {
 public:
  // The folder is restored in the destructor, so it comes back even when an assertion ends the
  // test early.
  explicit WorkingFolder(const std::string& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~WorkingFolder() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

TEST(LoadPicture, PngKeepsItsAlpha) {
  test::TestEnv env;
  QImage image(2, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, 0x80FF0000);
  image.setPixel(1, 0, 0x00000000);
  const std::string path = env.Path("alpha.png");
  ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
  auto picture = LoadPicture(path);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->PixelAt(0, 0), 0x80FF0000u);
  EXPECT_EQ(picture->PixelAt(1, 0), 0x00000000u);
}

TEST(LoadPicture, TheImageLibraryGoesFirstWhateverTheEnding) {
  test::TestEnv env;
  QImage image(1, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, 0xFF204060);
  const std::string png = env.Path("real.png");
  ASSERT_TRUE(image.save(QString::fromStdString(png), "PNG"));
  const Bytes bytes = test::ReadBytes(png);
  // The same PNG bytes load under an unknown ending and under the endings of other readers.
  for (const char* name : {"picture.xyz", "picture.wmf", "picture.jpg"}) {
    auto picture = LoadPicture(WriteBytes(env.Path(name), bytes));
    ASSERT_NE(picture, nullptr) << name;
    EXPECT_EQ(picture->PixelAt(0, 0), 0xFF204060u) << name;
  }
  // JPEG content is left to libjpeg alone: it comes out with alpha 0 like every decoded picture, under any
  // ending.
  const std::string jpeg = WriteBytes(env.Path("red.jpg"), RedJpeg());
  auto first = LoadPicture(jpeg);
  auto second = LoadPictureByEnding(jpeg);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->PixelAt(3, 3), 0x00FF0000u);
  EXPECT_EQ(second->PixelAt(3, 3), 0x00FF0000u);
  // JPEG bytes named .png still decode through libjpeg, with alpha 0.
  auto renamed = LoadPicture(WriteBytes(env.Path("red.png"), RedJpeg()));
  ASSERT_NE(renamed, nullptr);
  EXPECT_EQ(renamed->PixelAt(3, 3), 0x00FF0000u);
}

TEST(LoadPicture, UnknownOrGarbageFilesGiveNoPicture) {
  test::TestEnv env;
  const Bytes garbage = {'G', 'a', 'r', 'b', 'a', 'g', 'e', 0, 1, 2, 3, 4, 5, 6, 7, 8};
  // The 16-byte garbage file is refused under every reader's ending and with no ending at all.
  for (const char* name :
       {"g.png", "g.gif", "g.jpg", "g.jpeg", "g.bmp", "g.dib", "g.ico", "g.cur", "g.wmf", "g.xyz", "g"}) {
    EXPECT_EQ(LoadPicture(WriteBytes(env.Path(name), garbage)), nullptr) << name;
  }
  EXPECT_EQ(LoadPicture(env.Path("missing.png")), nullptr);
  EXPECT_EQ(LoadPicture(""), nullptr);
}

TEST(LoadPictureByEnding, EndingsChooseTheReaderWithoutRegardToCase) {
  test::TestEnv env;
  const Bytes jpeg = RedJpeg();
  // One 24-bit pixel stored blue, green, red plus a pad byte, so both files decode to 0x00FF0000.
  const Bytes bmp = test::BmpFile(1, 1, 24, 0, {}, {}, {{0x00, 0x00, 0xFF, 0x00}});
  struct Case {
    const char* name;
    const Bytes* bytes;
    bool loads;
  };
  // .ico and .cur go to the BMP reader. A .png ending on JPEG content, a trailing .txt and .gif
  // all load nothing by ending.
  const Case cases[] = {
      {"PHOTO.JPG", &jpeg, true},  {"photo.jpeg", &jpeg, true},     {"photo.JpEg", &jpeg, true},
      {"photo.png", &jpeg, false}, {"photo.jpg.txt", &jpeg, false}, {"photo.BMP", &bmp, true},
      {"photo.dib", &bmp, true},   {"photo.ico", &bmp, true},       {"photo.Cur", &bmp, true},
      {"photo.gif", &bmp, false},
  };
  for (const Case& c : cases) {
    auto picture = LoadPictureByEnding(WriteBytes(env.Path(c.name), *c.bytes));
    EXPECT_EQ(picture != nullptr, c.loads) << c.name;
    if (picture) {
      EXPECT_EQ(picture->PixelAt(0, 0), 0x00FF0000u) << c.name;
    }
  }
}

TEST(LoadPictureByEnding, ANameThatIsOnlyTheEndingMatchesNothing) {
  test::TestEnv env;
  WorkingFolder here(env.Path(""));
  WriteBytes(".jpg", RedJpeg());
  WriteBytes(".bmp", test::BmpFile(1, 1, 24, 0, {}, {}, {{0x00, 0x00, 0xFF, 0x00}}));
  // A name that is only the ending matches nothing, yet the same file reached through "./" loads.
  EXPECT_EQ(LoadPictureByEnding(".jpg"), nullptr);
  EXPECT_EQ(LoadPictureByEnding(".bmp"), nullptr);
  EXPECT_NE(LoadPictureByEnding("./.jpg"), nullptr);
  // By their contents both are still pictures.
  EXPECT_NE(LoadPicture(".jpg"), nullptr);
  EXPECT_NE(LoadPicture(".bmp"), nullptr);
}

TEST(RegisterPictureLoader, ThePictureTableLoadsThroughTheMediaLoader) {
  test::TestEnv env;
  // PictureLoader returns a reference to the shared loader, so the previous one is kept here and
  // assigned back at the end.
  const SurfaceManager::Loader previous = SurfaceManager::PictureLoader();
  const std::string path =
      WriteBytes(env.Path("only.dib"), test::BmpFile(1, 1, 24, 0, {}, {}, {{0x30, 0x20, 0x10, 0x00}}));
  SurfaceManager pictures;
  RegisterPictureLoader();
  EXPECT_EQ(SurfaceManager::PictureLoader(), &LoadPicture);
  ASSERT_TRUE(pictures.LoadPicture(555, path));
  ASSERT_NE(pictures.Picture(555), nullptr);
  EXPECT_EQ(pictures.Picture(555)->Width(), 1);
  SurfaceManager::PictureLoader() = previous;
}

TEST(BuiltInPictures, TwoJfifPicturesOfOurOwn) {
  for (int key : {kBuiltInLogoKey, kBuiltInTitleKey}) {
    const auto bytes = BuiltInPictureBytes(key);
    // Each picture lies between 1000 and 30000 bytes and opens with the JFIF bytes listed below;
    // keys 0 and -1 have no bytes.
    ASSERT_GT(bytes.size(), 1000u) << key;
    EXPECT_LT(bytes.size(), 30000u) << key;
    const std::uint8_t jfif[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00};
    EXPECT_TRUE(std::equal(std::begin(jfif), std::end(jfif), bytes.begin())) << key;
  }
  EXPECT_TRUE(BuiltInPictureBytes(0).empty());
  EXPECT_TRUE(BuiltInPictureBytes(-1).empty());
}

TEST(BuiltInPictures, LoadedThroughTheTemporaryFileUnderTheirKeys) {
  test::TestEnv env;
  const std::string temp = env.Path("temp");
  std::filesystem::create_directories(temp);
  // TMPDIR points the temporary file into the test folder, where the test can read it afterwards.
  test::ScopedEnv tmpdir("TMPDIR", temp);
  SurfaceManager pictures;
  ASSERT_TRUE(LoadBuiltInPictures(pictures));
  EXPECT_TRUE(pictures.HasPicture(kBuiltInLogoKey));
  EXPECT_TRUE(pictures.HasPicture(kBuiltInTitleKey));
  EXPECT_FALSE(pictures.HasPicture(0));
  // The file stays, holding the picture written last.
  const Bytes left = test::ReadBytes(temp + "/tmp048f7.jpg");
  const auto title = BuiltInPictureBytes(kBuiltInTitleKey);
  EXPECT_TRUE(std::equal(left.begin(), left.end(), title.begin(), title.end()));
  struct Case {
    int key;
    int width, height;
  };
  for (const Case& c : {Case{kBuiltInLogoKey, 140, 128}, Case{kBuiltInTitleKey, 900, 198}}) {
    const auto bytes = BuiltInPictureBytes(c.key);
    DecodedPicture decoded;
    ASSERT_TRUE(DecodeJpeg(WriteBytes(env.Path("check.jpg"), Bytes(bytes.begin(), bytes.end())), decoded));
    EXPECT_EQ(decoded.width, c.width);
    EXPECT_EQ(decoded.height, c.height);
  }
}

TEST(BuiltInPictures, WhereTheyAreDrawnAtStartUp) {
  struct Case {
    Rect client, logo, title;
  };
  // The values fit a 70 × 64 logo at the client's top right and a title under it. The title runs
  // from one sixth to five sixths of the client width, with height in the 900 : 198 ratio: 800
  // wide gives 133 to 667 and 117 rows. The last case cuts both to the 50 × 40 client, which
  // leaves the title's bottom above its top.
  const Case cases[] = {
      {{0, 0, 800, 600}, {730, 0, 800, 64}, {133, 64, 667, 181}},
      {{0, 0, 1800, 1000}, {1730, 0, 1800, 64}, {300, 64, 1500, 328}},
      {{10, 20, 910, 620}, {840, 20, 910, 84}, {160, 84, 760, 216}},
      {{0, 0, 50, 40}, {0, 0, 50, 40}, {8, 64, 42, 40}},  // cut to the client area: the title is empty
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LogoRect(c.client), c.logo) << c.client.right;
    EXPECT_EQ(TitleRect(c.client), c.title) << c.client.right;
  }
  EXPECT_TRUE(TitleRect(Rect{0, 0, 50, 40}).IsEmpty());
}

}  // namespace
}  // namespace corvex
