/*
 * Drives RunPictureCommand and RunSkinPictureCommand with answers queued on TestEnv's dialog
 * script. It then checks what was asked, what was written, and what landed on the Qt clipboard
 * after InstallQtClipboard. Saves are read back with ReadBitmapFile; they show alpha dropped to 0,
 * while copies show alpha set to FF. A file-write hook that fails halfway shows that a failed save
 * leaves the earlier file alone. Roots, clips, keys and rectangles with nothing to work on must
 * return 0 without asking anything.
 */
#include "media/picture_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "app/global_settings.h"
#include "media/bmp_reader.h"
#include "platform/file_io.h"
#include "platform/qt_clipboard.h"
#include "tests/media/media_builders.h"
#include "tests/support/project_builders.h"
#include "tests/support/surface_builders.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

// An arrangement with one clip whose picture is 3 × 2 and a composite filled with one colour.
struct Arrangement {
  // The six source pixels mix full, partial and zero alpha, so the saves and copies reveal what
  // happens to alpha.
  Arrangement() : root(Clip::MakeDetachedRoot()) {
    auto clip = test::PlainClip("clip", 0, 1000);
    clip->SetPicture(test::SurfaceOf(3, 2, {0xFF102030, 0xFF405060, 0xFF708090, 0x80FF0000, 0x0000FF00, 0xFF0000FF}));
    root->AddSubClip(std::move(clip));
    root->MakeFrameBuffer(kFrameOutput);
    // The fill is far larger than the frame buffer, so every pixel, down to the last one checked,
    // holds the colour.
    FillRectangle(root->FrameBuffer(0), 0, 0, 10000, 10000, 0xFFABCDEF);
  }
  std::unique_ptr<Clip> root;
};

void ExpectSourceFramePixels(const Surface* s) {
  test::ExpectPixels(s, 3, 2, {0x00102030, 0x00405060, 0x00708090, 0x00FF0000, 0x0000FF00, 0x000000FF});
}

TEST(RunPictureCommand, SaveSourceFrameForcesTheBmpEnding) {
  struct Case {
    const char* chosen;
    const char* written;
  };
  // The ending is replaced, added or lower-cased. A dot in a folder name is not treated as an
  // ending, and of two endings only the last changes.
  const Case cases[] = {
      {"frame.png", "frame.bmp"},        {"frame", "frame.bmp"},
      {"frame.BMP", "frame.bmp"},        {"v1.2/frame", "v1.2/frame.bmp"},
      {"frame.tar.gz", "frame.tar.bmp"},
  };
  for (const Case& c : cases) {
    test::TestEnv env;
    std::filesystem::create_directories(env.Path("v1.2"));
    Arrangement a;
    env.dialogs.Push(ScriptedAnswer::File(env.Path(c.chosen)));
    EXPECT_EQ(RunPictureCommand(*a.root, 650), 0x80) << c.chosen;
    ASSERT_EQ(env.dialogs.Asked().size(), 1u);
    const auto& q = env.dialogs.Asked()[0];
    EXPECT_EQ(q.kind, QuestionKind::kFile);
    EXPECT_EQ(q.caption, "Save Source Frame");
    EXPECT_EQ(q.text, "*.bmp");
    EXPECT_TRUE(q.save);
    const std::string written = env.Path(c.written);
    // 54 header bytes (14 + 40) plus 2 rows of 3 pixels × 3 bytes, each row of 9 bytes padded to
    // 12.
    EXPECT_EQ(test::ReadBytes(written).size(), 54u + 2 * 12) << c.chosen;
    ExpectSourceFramePixels(ReadBitmapFile(written).get());
    // When the chosen name differs it is never written; for "frame.BMP" this separately checks the
    // upper-case name.
    if (std::string(c.chosen) != c.written) {
      EXPECT_FALSE(std::filesystem::exists(env.Path(c.chosen))) << c.chosen;
    }
  }
}

TEST(RunPictureCommand, SaveCompositeWritesFrameBufferZero) {
  test::TestEnv env;
  Arrangement a;
  // A .jpg name still produces a BMP, under the .bmp ending.
  env.dialogs.Push(ScriptedAnswer::File(env.Path("composite.jpg")));
  EXPECT_EQ(RunPictureCommand(*a.root, 649), 0x80);
  ASSERT_EQ(env.dialogs.Asked().size(), 1u);
  EXPECT_EQ(env.dialogs.Asked()[0].caption, "Save Composite Picture");
  auto saved = ReadBitmapFile(env.Path("composite.bmp"));
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->Width(), a.root->FrameBuffer(0)->Width());
  EXPECT_EQ(saved->Height(), a.root->FrameBuffer(0)->Height());
  EXPECT_EQ(saved->PixelAt(0, 0), 0x00ABCDEFu);
  EXPECT_EQ(saved->PixelAt(saved->Width() - 1, saved->Height() - 1), 0x00ABCDEFu);
}

TEST(RunPictureCommand, ASaveThatFailsHalfWayKeepsTheOldPicture) {
  struct Case {
    StringId command;
    const char* chosen;
  };
  for (const Case& c : {Case{649, "composite.bmp"}, Case{650, "frame.bmp"}}) {
    test::TestEnv env;
    Arrangement a;
    const std::string path = env.WriteFile(env.Path(std::string("pictures/") + c.chosen), "the picture from before");
    env.dialogs.Push(ScriptedAnswer::File(path));
    // The hook lets 40 bytes through, short of a 54-byte header, then fails with ENOSPC. A write
    // that would cross the limit is shortened, so exactly 40 bytes arrive.
    SetFileWriteHook([written = std::size_t{0}](int fd, const void* data, std::size_t size) mutable {
      if (written >= 40) {
        errno = ENOSPC;
        return -1L;
      }
      const long n = ::write(fd, data, std::min<std::size_t>(size, 40 - written));
      if (n > 0) written += static_cast<std::size_t>(n);
      return n;
    });
    const int flags = RunPictureCommand(*a.root, c.command);
    // Cleared before the checks, so reading files back and later tests write normally.
    SetFileWriteHook({});
    EXPECT_EQ(flags, 0x80) << c.chosen;
    EXPECT_EQ(env.ReadFile(path), "the picture from before") << c.chosen;
    // One entry in the folder: the failed save leaves no partial or extra file beside the old one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(env.Path("pictures")), {}), 1) << c.chosen;
  }
}

TEST(RunPictureCommand, CancelledDialogSavesNothing) {
  test::TestEnv env;
  Arrangement a;
  env.dialogs.Push(ScriptedAnswer::Cancel());
  EXPECT_EQ(RunPictureCommand(*a.root, 650), 0x80);
  EXPECT_EQ(env.dialogs.Asked().size(), 1u);
  // The whole TestEnv folder is searched, so a save under any name or folder would be caught.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(env.Path(""))) {
    EXPECT_NE(entry.path().extension(), ".bmp") << entry.path();
  }
}

TEST(RunPictureCommand, CopiesGoToTheClipboardWithoutAlpha) {
  test::TestEnv env;
  Arrangement a;
  InstallQtClipboard();
  QGuiApplication::clipboard()->clear();
  EXPECT_EQ(RunPictureCommand(*a.root, 644), 0x80);
  QImage copied = QGuiApplication::clipboard()->image();
  ASSERT_EQ(copied.width(), 3);
  ASSERT_EQ(copied.height(), 2);
  // Alpha becomes FF on copy: 0x80FF0000 comes out as 0xFFFF0000, and 0x0000FF00 as 0xFF00FF00.
  EXPECT_EQ(copied.pixel(0, 0), 0xFF102030u);
  EXPECT_EQ(copied.pixel(0, 1), 0xFFFF0000u);
  EXPECT_EQ(copied.pixel(1, 1), 0xFF00FF00u);
  // The second command copies the composite, so the width matches frame buffer 0.
  EXPECT_EQ(RunPictureCommand(*a.root, 643), 0x80);
  copied = QGuiApplication::clipboard()->image();
  EXPECT_EQ(copied.width(), a.root->FrameBuffer(0)->Width());
  EXPECT_EQ(copied.pixel(5, 5), 0xFFABCDEFu);
  EXPECT_TRUE(env.dialogs.Asked().empty());
}

TEST(RunPictureCommand, NothingToWorkOnDoesNothing) {
  test::TestEnv env;
  auto empty = Clip::MakeDetachedRoot();
  auto plain = test::PlainClip("plain", 0, 1000);
  Arrangement no_picture;
  no_picture.root->CurrentClip()->SetPicture(nullptr);
  // A root without clips and a clip without a picture give 0 for all four commands. A clip whose
  // picture was removed gives 0 for the two commands that use the picture.
  for (StringId command : {643, 644, 649, 650}) {
    EXPECT_EQ(RunPictureCommand(*empty, command), 0) << command;
    EXPECT_EQ(RunPictureCommand(*plain, command), 0) << command;
  }
  EXPECT_EQ(RunPictureCommand(*no_picture.root, 644), 0);
  EXPECT_EQ(RunPictureCommand(*no_picture.root, 650), 0);
  Arrangement a;
  // Commands that RunSkinPictureCommand handles give 0 here.
  EXPECT_EQ(RunPictureCommand(*a.root, 89), 0);
  EXPECT_EQ(RunPictureCommand(*a.root, 637), 0);
  EXPECT_TRUE(env.dialogs.Asked().empty());
}

TEST(RunSkinPictureCommand, SaveImageCutsToThePictureRectangle) {
  test::TestEnv env;
  SurfaceManager pictures;
  pictures.SetPicture(600, test::SurfaceOf(4, 3,
                                           {1, 2, 3, 4,                    //
                                            5, 0xFF060708, 0xFF090A0B, 8,  //
                                            9, 0xFF0C0D0E, 0xFF0F1011, 12}));
  env.dialogs.Push(ScriptedAnswer::File(env.Path("skin.png")));
  // Right and bottom are exclusive: {1, 1, 3, 3} takes columns 1–2 and rows 1–2, a 2 × 2 cut.
  EXPECT_EQ(RunSkinPictureCommand(pictures, 600, 89, Rect{1, 1, 3, 3}), 0x80);
  ASSERT_EQ(env.dialogs.Asked().size(), 1u);
  EXPECT_EQ(env.dialogs.Asked()[0].caption, "Save Image to Disk");
  EXPECT_EQ(env.dialogs.Asked()[0].text, "*.bmp");
  // Saved under the name as chosen.
  auto saved = ReadBitmapFile(env.Path("skin.png"));
  ASSERT_NE(saved, nullptr);
  ASSERT_EQ(saved->Width(), 2);
  ASSERT_EQ(saved->Height(), 2);
  EXPECT_EQ(saved->PixelAt(0, 0), 0x00060708u);
  EXPECT_EQ(saved->PixelAt(1, 0), 0x00090A0Bu);
  EXPECT_EQ(saved->PixelAt(0, 1), 0x000C0D0Eu);
  EXPECT_EQ(saved->PixelAt(1, 1), 0x000F1011u);
  EXPECT_FALSE(std::filesystem::exists(env.Path("skin.bmp")));
}

TEST(RunSkinPictureCommand, CopyImageTakesTheWholePictureByDefault) {
  test::TestEnv env;
  SurfaceManager pictures;
  pictures.SetPicture(600, test::SurfaceOf(2, 1, {0x11223344, 0xFFFFFFFF}));
  InstallQtClipboard();
  QGuiApplication::clipboard()->clear();
  // With no rectangle the whole 2 × 1 picture is copied, and 0x11223344 gains alpha FF.
  EXPECT_EQ(RunSkinPictureCommand(pictures, 600, 637), 0x80);
  const QImage copied = QGuiApplication::clipboard()->image();
  ASSERT_EQ(copied.size(), QSize(2, 1));
  EXPECT_EQ(copied.pixel(0, 0), 0xFF223344u);
  EXPECT_EQ(copied.pixel(1, 0), 0xFFFFFFFFu);
}

TEST(RunSkinPictureCommand, WithoutAPictureOrAFittingCutNothingHappens) {
  test::TestEnv env;
  SurfaceManager pictures;
  pictures.SetPicture(600, test::SurfaceOf(2, 2, {1, 2, 3, 4}));
  // Key 601 has no picture. A cut 3 wide exceeds the 2-wide picture, a cut starting at -1 falls
  // outside it, and 650 is not a skin command.
  EXPECT_EQ(RunSkinPictureCommand(pictures, 601, 89), 0);
  EXPECT_EQ(RunSkinPictureCommand(pictures, 600, 89, Rect{0, 0, 3, 2}), 0);
  EXPECT_EQ(RunSkinPictureCommand(pictures, 600, 637, Rect{-1, 0, 2, 2}), 0);
  EXPECT_EQ(RunSkinPictureCommand(pictures, 600, 650), 0);
  EXPECT_TRUE(env.dialogs.Asked().empty());
}

TEST(CopySurfaceToClipboard, NoSurfaceNoCopy) {
  EXPECT_FALSE(CopySurfaceToClipboard(nullptr));
}

}  // namespace
}  // namespace corvex
