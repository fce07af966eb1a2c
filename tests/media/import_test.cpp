/*
 * Tests ImportMedia and ClipInfoText on media that the ffmpeg command makes for each test. It
 * checks which source each kind of file gives a clip, the variables and rectangle editors an
 * import sets up, the rectangle commands on an imported picture, and the dialogs for locating a
 * missing file, scripted through the test environment. It also checks that addresses are refused
 * and what info text each kind of clip has. Files live under the TestEnv path, and dialog answers
 * are queued on env.dialogs before the import that asks for them.
 */
#include "media/import.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/ids.h"
#include "model/clip.h"
#include "tests/media/media_builders.h"
#include "tests/support/ffmpeg_media.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

/// Makes a media file with the ffmpeg command; the path.
std::string Ffmpeg(const test::TestEnv& env, const std::string& name, const std::string& arguments) {
  const std::string path = env.Path(name);
  // A failed ffmpeg run counts as a test failure, but the path is still returned, so the calling
  // test carries on to its own checks.
  EXPECT_TRUE(test::MakeWithFfmpeg(arguments, path)) << arguments;
  return path;
}

TEST(Import, TheFirstReaderThatAcceptsTheFileDecidesTheKindOfClip) {
  test::TestEnv env;
  struct Case {
    std::string name, arguments;
    // accepted is what ImportMedia must return. The other flags say which source, picture, time
    // mapper and sound the clip must end up with.
    bool accepted, avi, wave, movie, picture, mapper, sound;
  };
  const std::string picture = "-f lavfi -i testsrc=size=32x24:rate=10 -t 2";
  const std::string tone = "-f lavfi -i sine=frequency=440:sample_rate=22050 -t 1.5";
  // The rawvideo AVI is taken by the AVI source and also gives a picture, a mapper and sound. The
  // MP4 goes through the movie source, the WAV gives only sound and the PNG only a picture.
  const Case cases[] = {
      {"movie.avi", picture + " " + tone + " -c:v rawvideo -pix_fmt bgr24 -c:a pcm_u8 -ac 1", true, true, false, false,
       true, true, true},
      {"tone.wav", tone + " -c:a pcm_s16le -ac 2", true, false, true, false, false, false, true},
      {"movie.mp4", picture + " " + tone + " -c:v libx264 -pix_fmt yuv420p -c:a aac", true, false, false, true, true,
       true, true},
      {"still.png", "-f lavfi -i testsrc=size=32x24 -frames:v 1", true, false, false, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Ffmpeg(env, c.name, c.arguments);
    Clip clip;
    ASSERT_EQ(ImportMedia(clip, path), c.accepted);
    EXPECT_EQ(clip.AviSource() != nullptr, c.avi);
    EXPECT_EQ(clip.WaveSource() != nullptr, c.wave);
    EXPECT_EQ(clip.MovieSource() != nullptr, c.movie);
    EXPECT_EQ(clip.Picture() != nullptr, c.picture);
    EXPECT_EQ(clip.Name(), c.name);
    EXPECT_EQ(clip.MediaPath(), path);
    // Rectangles only with a picture, the time mapper only for moving pictures, the mark only with sound.
    EXPECT_EQ(clip.Variables().FindById(kVarSourceLeft) >= 0, c.picture);
    EXPECT_EQ(clip.Variables().FindById(kVarClipTimeMapper) >= 0, c.mapper);
    EXPECT_EQ(clip.Record().import_marker, c.sound ? 10000 : 0);
    if (c.picture) {
      EXPECT_EQ(clip.FrameRect(), (Rect{0, 0, 32, 24}));
    }
    // The first rectangle editor edits the source rectangle of a clip with a picture; the second is free.
    EXPECT_EQ(clip.RectEditor(0).Owner(), c.picture ? &clip : nullptr);
    if (c.picture) {
      EXPECT_EQ(clip.RectEditor(0).EdgeIds(),
                (std::array<StringId, 4>{kVarSourceLeft, kVarSourceTop, kVarSourceRight, kVarSourceBottom}));
    }
    EXPECT_FALSE(clip.RectEditor(1).IsBound());
  }
  // Bytes no reader takes, whatever their name says.
  const std::string junk = test::WriteBytes(env.Path("junk.avi"), test::Bytes(4096, 0x5A));
  Clip clip;
  std::string reason;
  EXPECT_FALSE(ImportMedia(clip, junk, &reason));
  // The failure reason must name the file.
  EXPECT_NE(reason.find("junk.avi"), std::string::npos);
}

TEST(Import, TheRectangleCommandsRunOnTheSourceRectangleOfAnImportedPicture) {
  test::TestEnv env;
  // The rectangle clipboard is shared by every test, so it is cleared before and after use here: a
  // copied ratio neither leaks in nor leaks out.
  RectClipboard() = RectangleClipboard{};
  const std::string still = Ffmpeg(env, "wide.png", "-f lavfi -i testsrc=size=64x16 -frames:v 1");
  Clip clip;
  ASSERT_TRUE(ImportMedia(clip, still));
  clip.SetCurrentTime(500);
  // 0.25 × 1 of 64 × 16 pixels is 16 × 16: a square. Pasting its ratio into the whole picture and centring
  // it keeps the middle quarter.
  ASSERT_TRUE(clip.Variables().SetKey(kVarSourceRight, 500, 0.25));
  ASSERT_TRUE(RunRectangleCommand(clip, rect::kCopy));
  EXPECT_DOUBLE_EQ(RectClipboard().ratio, 1.0);
  ASSERT_TRUE(RunRectangleCommand(clip, rect::kReset));
  ASSERT_TRUE(RunRectangleCommand(clip, rect::kPasteAspectRatio));
  // The square needs 16 of the 64 pixels, a quarter of the width. Centred, that is 0.5 ± 0.125,
  // which gives 0.375 and 0.625, while the height still runs from 0 to 1.
  EXPECT_DOUBLE_EQ(clip.GetValue(kVarSourceLeft), 0.375);
  EXPECT_DOUBLE_EQ(clip.GetValue(kVarSourceRight), 0.625);
  EXPECT_DOUBLE_EQ(clip.GetValue(kVarSourceTop), 0.0);
  EXPECT_DOUBLE_EQ(clip.GetValue(kVarSourceBottom), 1.0);
  // Pasting leaves a key on the bottom edge at the current time, not just a value.
  EXPECT_TRUE(clip.HasKeyAt(kVarSourceBottom));
  EXPECT_FALSE(clip.Variables().ById(kVarDestLeft)->KeyCount() > 0);  // the destination is untouched
  RectClipboard() = RectangleClipboard{};

  // A sound has no rectangle to edit.
  const std::string tone = Ffmpeg(env, "tone.wav", "-f lavfi -i sine -t 1 -c:a pcm_s16le");
  Clip sound;
  ASSERT_TRUE(ImportMedia(sound, tone));
  EXPECT_FALSE(RunRectangleCommand(sound, rect::kReset));
}

TEST(Import, AMissingFileMayBeLocatedForThisRunOnly) {
  test::TestEnv env;
  const std::string real = Ffmpeg(env, "found.wav", "-f lavfi -i sine -t 1 -c:a pcm_s16le");
  const std::string gone = env.Path("moved/away.wav");
  {
    Clip clip;
    // Answers are used in order: OK to the not-found question, then the file picked in the dialog.
    env.dialogs.Push(ScriptedAnswer::Message(MessageAnswer::kOk));
    env.dialogs.Push(ScriptedAnswer::File(real));
    ASSERT_TRUE(ImportMedia(clip, gone));
    EXPECT_NE(clip.WaveSource(), nullptr);
    // The record keeps the path it was given, so the next load asks again.
    EXPECT_EQ(clip.MediaPath(), gone);
    EXPECT_EQ(clip.Name(), "away.wav");
    ASSERT_EQ(env.dialogs.Asked().size(), 2u);
    const Question& question = env.dialogs.Asked()[0];
    EXPECT_EQ(question.caption, "File Not Found!");
    EXPECT_EQ(question.text, "\"" + gone + "\"\n\nDo you want to locate this file?");
    EXPECT_EQ(question.buttons, MessageButtons::kOkCancel);
    EXPECT_EQ(question.icon, MessageIcon::kQuestion);
    EXPECT_EQ(env.dialogs.Asked()[1].caption, "Import Video Clip/Picture");
    // The file dialog opens on the missing path.
    EXPECT_EQ(env.dialogs.Asked()[1].path, gone);
  }
  // Cancelling the question, or the file dialog, fails the import.
  for (const bool at_question : {true, false}) {
    Clip clip;
    // Clears only the questions recorded in the last round; the dialog scripts stay as set up.
    env.dialogs.ClearAsked();
    if (!at_question) env.dialogs.Push(ScriptedAnswer::Message(MessageAnswer::kOk));
    env.dialogs.Push(ScriptedAnswer::Cancel());
    EXPECT_FALSE(ImportMedia(clip, gone));
    EXPECT_EQ(env.dialogs.Asked().size(), at_question ? 1u : 2u);
  }
}

TEST(Import, AnAddressNeedsADownloader) {
  test::TestEnv env;
  Clip clip;
  std::string reason;
  // An upper-case scheme still counts as an address, and no dialog may open.
  EXPECT_FALSE(ImportMedia(clip, "HTTP://example.invalid/clip.avi", &reason));
  EXPECT_EQ(reason, "Clips from an address (http://, ftp://) cannot be imported yet.");
  EXPECT_TRUE(env.dialogs.Asked().empty());
}

TEST(ClipInfo, TheLinesOfEachKindOfClip) {
  test::TestEnv env;
  struct Case {
    std::string name, arguments, text;
  };
  // The audio text gives length, rate, bits and channels, the video text gives length and size,
  // and the still image gives only its size.
  const Case cases[] = {
      {"tone.wav", "-f lavfi -i sine=sample_rate=22050 -t 1.5 -c:a pcm_u8 -ac 1",
       "Clip Name: tone.wav\nClip Type: Audio\n\nLength: 1.500 Seconds\nAudio Format: 22050 Hz, / 8 Bits / 1 Chan.\n"},
      {"movie.avi", "-f lavfi -i testsrc=size=32x24:rate=10 -t 2 -c:v rawvideo -pix_fmt bgr24",
       "Clip Name: movie.avi\nClip Type: Video\n\nLength: 2.000 Seconds\nDimensions (width/height): 32/24\n"},
      {"still.png", "-f lavfi -i testsrc=size=32x24 -frames:v 1",
       "Clip Name: still.png\nClip Type: Still Image\n\nDimensions (width/height): 32/24\n"},
  };
  for (const Case& c : cases) {
    Clip clip;
    ASSERT_TRUE(ImportMedia(clip, Ffmpeg(env, c.name, c.arguments))) << c.name;
    EXPECT_EQ(ClipInfoText(clip), c.text);
  }
  Clip empty;
  // A clip with nothing imported still gives both lines and the blank line, with the type Unknown.
  EXPECT_EQ(ClipInfoText(empty), "Clip Name: \nClip Type: Unknown\n\n");
}

}  // namespace
}  // namespace corvex
