#include "platform/system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/page_surface.h"
#include "platform/settings_store.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

TEST(System, ProgramFolderEndsWithSlashAndCanBeRedirected) {
  const std::string real = ProgramFolder();
  ASSERT_FALSE(real.empty());
  EXPECT_EQ(real.back(), '/');
  SetProgramFolderForTesting("/opt/corvex");
  EXPECT_EQ(ProgramFolder(), "/opt/corvex/");
  SetProgramFolderForTesting("");
  EXPECT_EQ(ProgramFolder(), real);
}

TEST(System, ConfigFolderFollowsXdg) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
  EXPECT_EQ(ConfigFolder(), "/somewhere/config");
  EXPECT_EQ(SettingsStore::DefaultPath(), "/somewhere/config/pellamy.works/settings.ini");
  if (old) {
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

TEST(System, ShellOpenIsRecordedInTests) {
  test::TestEnv env;
  EXPECT_TRUE(ShellOpen("/tmp/made.rm"));
  EXPECT_EQ(env.opened, (std::vector<std::string>{"/tmp/made.rm"}));
}

TEST(System, SharedLibraryLoadsAndReportsFailure) {
  SharedLibrary lib;
  EXPECT_FALSE(lib.Open("/nonexistent/libnothing.so"));
  EXPECT_FALSE(lib.Error().empty());
  EXPECT_FALSE(lib.IsOpen());
  ASSERT_TRUE(lib.Open("libm.so.6")) << lib.Error();
  EXPECT_NE(lib.Symbol("cos"), nullptr);
  EXPECT_EQ(lib.Symbol("no_such_symbol_here"), nullptr);
  SharedLibrary moved = std::move(lib);
  EXPECT_TRUE(moved.IsOpen());
  EXPECT_FALSE(lib.IsOpen());  // NOLINT(bugprone-use-after-move): the moved-from object is empty
}

TEST(SettingsStore, MissingReadsEmptyAndWritesPersist) {
  test::TestEnv env;
  const std::string path = env.Path("cfg/pellamy.works/settings.ini");
  {
    SettingsStore store(path);
    EXPECT_EQ(store.Read("user", "big"), "");
    EXPECT_FALSE(store.Has("user", "big"));
    store.Write("user", "big", "2");
    store.Write("0000231\\x", "000014f", "");
  }
  SettingsStore again(path);
  EXPECT_EQ(again.Read("USER", "BIG"), "2");
  EXPECT_TRUE(again.Has("0000231\\x", "000014f"));
  EXPECT_EQ(again.Read("0000231\\x", "000014f"), "");
}

TEST(PageSurface, PitchIsWidthRoundedToFourPixelsAndBufferIsAligned) {
  PageSurface s;
  ASSERT_TRUE(s.Resize(5, 3));
  EXPECT_EQ(s.Pitch(), 32);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(s.Bits()) % 16, 0u);
  EXPECT_EQ(s.PixelAt(4, 2), 0xFF000000u);
  EXPECT_EQ(s.PixelAt(5, 0), 0u);
  EXPECT_EQ(s.PixelAt(-1, 0), 0u);
  EXPECT_FALSE(s.Resize(-3, 4));
  EXPECT_EQ(s.Bits(), nullptr);
}

}  // namespace
}  // namespace corvex

#include "platform/picture_file.h"

namespace corvex {
namespace {

TEST(SurfaceOps, SizesPitchAndPackedLayout) {
  auto s = Surface::Create(10, 3);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Width(), 10);
  EXPECT_EQ(s->Pitch(), 12);
  EXPECT_EQ(s->Row(1) - s->Row(0), 12);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(s->Pixels()) % 16, 0u);
  const std::uint32_t p = PackPixel(128, 255, 0, 0);
  EXPECT_EQ(p, 0x80FF0000u);
  unsigned char bytes[4];
  std::memcpy(bytes, &p, 4);
  EXPECT_EQ(bytes[0], 0x00);
  EXPECT_EQ(bytes[2], 0xFF);
  EXPECT_EQ(bytes[3], 0x80);
  EXPECT_EQ(Surface::Create(0, 5), nullptr);
  EXPECT_EQ(Surface::Create(5, -1), nullptr);
}

TEST(SurfaceOps, WholeSurfaceOperations) {
  auto s = Surface::Create(5, 4);
  EXPECT_TRUE(FillRectangle(s.get(), 1, 1, 3, 3, 0xFFFFFFFFu));
  EXPECT_EQ(s->PixelAt(1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(s->PixelAt(3, 3), 0u);
  EXPECT_TRUE(HalveColours(s.get()));
  EXPECT_EQ(s->PixelAt(2, 2), 0xFF7F7F7Fu);
  EXPECT_TRUE(SetAlpha(s.get(), 0x10));
  EXPECT_EQ(s->PixelAt(2, 2), 0x107F7F7Fu);
  EXPECT_EQ(s->PixelAt(0, 0), 0x10000000u);
  auto copy = DuplicateSurface(s.get());
  EXPECT_EQ(copy->PixelAt(2, 2), 0x107F7F7Fu);
  auto crop = CropSurface(s.get(), 1, 1, 3, 3);
  ASSERT_NE(crop, nullptr);
  EXPECT_EQ(crop->Width(), 2);
  EXPECT_EQ(crop->PixelAt(0, 0), 0x107F7F7Fu);
  EXPECT_EQ(CropSurface(s.get(), 1, 1, 6, 3), nullptr);  // past the right edge
  EXPECT_EQ(CropSurface(s.get(), -1, 0, 2, 2), nullptr);
  EXPECT_EQ(CropSurface(s.get(), 2, 2, 2, 3), nullptr);
  EXPECT_TRUE(ClearSurface(s.get()));
  EXPECT_EQ(s->PixelAt(2, 2), 0u);
  const auto rows = SurfaceToBitmapRows(copy.get(), 4);
  EXPECT_EQ(rows.size(), 16u * 4);  // 5 × 3 = 15 bytes padded to 16, four rows
  EXPECT_EQ(rows[16 * 2 + 2 * 3 + 1], 0x7F);
}

TEST(SurfaceOps, LockIsExclusiveAndReleased) {
  auto s = Surface::Create(4, 4);
  {
    SurfaceLock a(s.get());
    ASSERT_TRUE(a);
    EXPECT_EQ(a.pitch, 4);
    EXPECT_EQ(a.Row(2), s->Row(2));
    SurfaceLock b;
    EXPECT_FALSE(b.Lock(s.get()));  // still held: the second lock gives up
    EXPECT_FALSE(ClearSurface(s.get()));
  }
  EXPECT_TRUE(ClearSurface(s.get()));
  SurfaceLock none(nullptr);
  EXPECT_FALSE(none);
}

TEST(SurfaceOps, BmpFileLayout) {
  test::TestEnv env;
  auto one = Surface::Create(1, 1);
  FillRectangle(one.get(), 0, 0, 1, 1, 0x80112233u);
  const std::string path = env.Path("one.bmp");
  ASSERT_TRUE(SaveSurfaceAsBmp(one.get(), path));
  const std::string bytes = env.ReadFile(path);
  ASSERT_EQ(bytes.size(), 58u);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  EXPECT_EQ(static_cast<unsigned char>(bytes[54]), 0x33);
  EXPECT_EQ(static_cast<unsigned char>(bytes[56]), 0x11);
  auto three = Surface::Create(3, 2);
  FillRectangle(three.get(), 0, 1, 3, 2, 0x00FF0000u);  // bottom row red
  ASSERT_TRUE(SaveSurfaceAsBmp(three.get(), env.Path("three.bmp")));
  const std::string b3 = env.ReadFile(env.Path("three.bmp"));
  ASSERT_EQ(b3.size(), 54u + 12u * 2);  // 9 bytes a row padded to 12
  EXPECT_EQ(static_cast<unsigned char>(b3[54 + 2]), 0xFF);  // rows stored bottom-up: the red row first
  EXPECT_FALSE(SaveSurfaceAsBmp(three.get(), env.Path("no/folder/x.bmp")));
}

TEST(SurfaceOps, TileAndPartDrawing) {
  auto tile = Surface::Create(2, 2);
  tile->Row(0)[0] = 0xFF000001u;
  tile->Row(0)[1] = 0xFF000002u;
  tile->Row(1)[0] = 0xFF000003u;
  tile->Row(1)[1] = 0xFF000004u;
  PageSurface page;
  page.Resize(8, 8);
  TileSurface(tile.get(), page, Rect{1, 1, 6, 6}, 0);
  EXPECT_EQ(page.PixelAt(1, 1), 0xFF000004u);  // the grid starts at the page's origin
  EXPECT_EQ(page.PixelAt(2, 2), 0xFF000001u);
  EXPECT_EQ(page.PixelAt(0, 0), 0xFF000000u);  // outside the target: untouched
  TileSurface(nullptr, page, Rect{6, 6, 8, 8}, 0xFF00FF00u);
  EXPECT_EQ(page.PixelAt(7, 7), 0xFF00FF00u);
  DrawSurfacePart(*tile, Rect{1, 1, 2, 2}, page, Rect{0, 0, 2, 2});
  EXPECT_EQ(page.PixelAt(1, 1), 0xFF000004u);
}

}  // namespace
}  // namespace corvex
