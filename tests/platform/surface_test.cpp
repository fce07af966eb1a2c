/*
 * Checks Surface from platform/surface.h: creation limits and row pitch, the packed pixel layout,
 * whole-surface edits, the exclusive SurfaceLock, and saving as BMP. The surface tests read pixels
 * back through PixelAt or the raw bytes, and most expected values are derived by hand from the
 * fill colours. The BMP tests write into a fresh TempFolder and read the file back. The
 * write-failure test installs a failing write hook around a single save, so no other write in the
 * process is affected.
 */
#include "platform/surface.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/file_io.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

TEST(SurfaceOps, SizesPitchAndPackedLayout) {
  auto s = Surface::Create(10, 3);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Width(), 10);
  // A width of 10 gives a pitch of 12, and the row step checked next equals that pitch.
  EXPECT_EQ(s->PixelPitch(), 12);
  EXPECT_EQ(s->Row(1) - s->Row(0), 12);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(s->Pixels()) % 16, 0u);
  // The first argument lands in the top byte. The byte checks below assume a little-endian host,
  // where memory order is blue, green, red, alpha.
  const std::uint32_t p = PackPixel(128, 255, 0, 0);
  EXPECT_EQ(p, 0x80FF0000u);
  unsigned char bytes[4];
  std::memcpy(bytes, &p, 4);
  EXPECT_EQ(bytes[0], 0x00);
  EXPECT_EQ(bytes[2], 0xFF);
  EXPECT_EQ(bytes[3], 0x80);
  // A zero or negative dimension makes no surface.
  EXPECT_EQ(Surface::Create(0, 5), nullptr);
  EXPECT_EQ(Surface::Create(5, -1), nullptr);
}

TEST(SurfaceOps, WholeSurfaceOperations) {
  auto s = Surface::Create(5, 4);
  // The right and bottom edges are exclusive: (1,1) is filled and (3,3) stays 0.
  EXPECT_TRUE(FillRectangle(s.get(), 1, 1, 3, 3, 0xFFFFFFFFu));
  EXPECT_EQ(s->PixelAt(1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(s->PixelAt(3, 3), 0u);
  // Each colour byte is halved (0xFF becomes 0x7F) while alpha keeps 0xFF.
  EXPECT_TRUE(HalveColours(s.get()));
  EXPECT_EQ(s->PixelAt(2, 2), 0xFF7F7F7Fu);
  // Only the top byte changes, on every pixel, including the unfilled (0,0).
  EXPECT_TRUE(SetAlpha(s.get(), 0x10));
  EXPECT_EQ(s->PixelAt(2, 2), 0x107F7F7Fu);
  EXPECT_EQ(s->PixelAt(0, 0), 0x10000000u);
  auto copy = DuplicateSurface(s.get());
  EXPECT_EQ(copy->PixelAt(2, 2), 0x107F7F7Fu);
  auto crop = CropSurface(s.get(), 1, 1, 3, 3);
  ASSERT_NE(crop, nullptr);
  EXPECT_EQ(crop->Width(), 2);
  EXPECT_EQ(crop->PixelAt(0, 0), 0x107F7F7Fu);
  // Crops use the same exclusive edges: 1..3 gives width 2, a right of 6 exceeds width 5, and a
  // right equal to the left is empty.
  EXPECT_EQ(CropSurface(s.get(), 1, 1, 6, 3), nullptr);  // past the right edge
  EXPECT_EQ(CropSurface(s.get(), -1, 0, 2, 2), nullptr);
  EXPECT_EQ(CropSurface(s.get(), 2, 2, 2, 3), nullptr);
  EXPECT_TRUE(ClearSurface(s.get()));
  EXPECT_EQ(s->PixelAt(2, 2), 0u);
  const auto rows = SurfaceToBitmapRows(copy.get(), 4);
  EXPECT_EQ(rows.size(), 16u * 4);  // 5 × 3 = 15 bytes padded to 16, four rows
  // Index 16 × 2 + 2 × 3 + 1 is row 2, pixel 2, second byte; it holds the halved 0x7F with alpha
  // dropped.
  EXPECT_EQ(rows[16 * 2 + 2 * 3 + 1], 0x7F);
}

TEST(SurfaceOps, LockIsExclusiveAndReleased) {
  auto s = Surface::Create(4, 4);
  {
    SurfaceLock a(s.get());
    ASSERT_TRUE(a);
    EXPECT_EQ(a.pixel_pitch, 4);
    EXPECT_EQ(a.Row(2), s->Row(2));
    SurfaceLock b;
    EXPECT_FALSE(b.Lock(s.get()));  // still held: the second lock gives up
    // ClearSurface needs the lock too, so it fails while a holds it. Leaving the scope releases
    // the lock.
    EXPECT_FALSE(ClearSurface(s.get()));
  }
  EXPECT_TRUE(ClearSurface(s.get()));
  SurfaceLock none(nullptr);
  EXPECT_FALSE(none);
}

TEST(SurfaceOps, BmpFileLayout) {
  test::TempFolder folder;
  auto one = Surface::Create(1, 1);
  FillRectangle(one.get(), 0, 0, 1, 1, 0x80112233u);
  const std::string path = folder.Path("one.bmp");
  ASSERT_TRUE(SaveSurfaceAsBmp(one.get(), path));
  const std::string bytes = folder.ReadFile(path);
  // 54 header bytes plus one 3-byte pixel padded to 4. Bytes 54 and 56 are blue 0x33 and red 0x11,
  // and alpha 0x80 is not stored.
  ASSERT_EQ(bytes.size(), 58u);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  EXPECT_EQ(static_cast<unsigned char>(bytes[54]), 0x33);
  EXPECT_EQ(static_cast<unsigned char>(bytes[56]), 0x11);
  auto three = Surface::Create(3, 2);
  FillRectangle(three.get(), 0, 1, 3, 2, 0x00FF0000u);  // bottom row red
  ASSERT_TRUE(SaveSurfaceAsBmp(three.get(), folder.Path("three.bmp")));
  const std::string b3 = folder.ReadFile(folder.Path("three.bmp"));
  ASSERT_EQ(b3.size(), 54u + 12u * 2);                      // 9 bytes a row padded to 12
  EXPECT_EQ(static_cast<unsigned char>(b3[54 + 2]), 0xFF);  // rows stored bottom-up: the red row first
  EXPECT_FALSE(SaveSurfaceAsBmp(three.get(), folder.Path("no/folder/x.bmp")));
}

// Each case leaves an old file in place, lets only budget bytes through, then fails with the given
// errno. The cases are: nothing written, the header only, part of the pixels, and one byte short
// of the whole file.
TEST(SurfaceOps, BmpWriteFailingHalfWayKeepsTheOldPictureWhole) {
  struct Case {
    std::size_t budget;  // bytes that reach the file before the failure; the whole file is 54 + 300 × 100
    int error;
  };
  const Case cases[] = {{0, ENOSPC}, {54, ENOSPC}, {1000, EIO}, {54 + 300 * 100 - 1, EDQUOT}};
  auto picture = Surface::Create(100, 100);
  FillRectangle(picture.get(), 0, 0, 100, 100, 0x00336699u);
  for (const Case& c : cases) {
    test::TempFolder folder;
    const std::string path = folder.WriteFile(folder.Path("frame.bmp"), "a good picture from before");
    SetFileWriteHook(test::WritesFailingAfter(c.budget, c.error));
    std::string reason;
    const bool saved = SaveSurfaceAsBmp(picture.get(), path, &reason);
    // The hook is cleared before the checks, so the reads and the next case's TempFolder writes go
    // through normally.
    SetFileWriteHook({});
    EXPECT_FALSE(saved) << c.budget;
    EXPECT_EQ(reason, std::strerror(c.error)) << c.budget;
    EXPECT_EQ(folder.ReadFile(path), "a good picture from before") << c.budget;
    // Exactly one entry remains, so no partial or temporary file is left beside the old one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Root()), {}), 1) << c.budget;
  }
}

TEST(SurfaceOps, BmpWriteGivesTheReason) {
  test::TempFolder folder;
  auto picture = Surface::Create(2, 2);
  std::string reason;
  EXPECT_FALSE(SaveSurfaceAsBmp(picture.get(), folder.Path("no/folder/x.bmp"), &reason));
  // Failures report the system error text, and a null surface gets its own message.
  EXPECT_EQ(reason, "No such file or directory");
  EXPECT_FALSE(SaveSurfaceAsBmp(picture.get(), folder.Root(), &reason));
  EXPECT_EQ(reason, "Is a directory");
  EXPECT_FALSE(SaveSurfaceAsBmp(nullptr, folder.Path("x.bmp"), &reason));
  EXPECT_EQ(reason, "there is no picture");
  EXPECT_TRUE(SaveSurfaceAsBmp(picture.get(), folder.Path("x.bmp"), &reason));
  // A successful save empties reason even though it held an earlier message.
  EXPECT_EQ(reason, "");
}

}  // namespace
}  // namespace corvex
