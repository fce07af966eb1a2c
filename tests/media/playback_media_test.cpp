/*
 * Checks that files opened through the playback path report their streams and length and deliver
 * 16-bit stereo samples at kPlaybackRate, and that a MediaPlayer driven by command strings plays
 * such a clip to its end. The fixture makes each parameter's file with the ffmpeg command in its
 * temporary folder. It registers playback media when built and resets the opener to null when
 * destroyed. It also sets SDL_AUDIODRIVER to dummy while it lives.
 */
#include "media/playback_media.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/media_player.h"
#include "tests/support/ffmpeg_media.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

// One generated file: its name in the folder, the ffmpeg arguments that make it, the length the
// reader should report, and whether it carries pictures.
struct MediaFile {
  const char* name;
  const char* arguments;
  std::int32_t length_ms;
  bool video;
};

// A second of 440 Hz at a rate and in a layout the player does not use itself, and a short movie with sound.
const MediaFile kFiles[] = {
    {"sine.wav", "-f lavfi -i sine=frequency=440:sample_rate=22050 -t 1 -c:a pcm_u8 -ac 1", 1000, false},
    {"movie with sound.avi",
     "-f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i sine=frequency=440:sample_rate=44100 -t 1 -c:v mjpeg "
     "-c:a pcm_s16le -ac 2",
     1000, true},
};

class PlaybackMediaTest : public ::testing::TestWithParam<MediaFile> {
 protected:
  PlaybackMediaTest() { RegisterPlaybackMedia(); }
  ~PlaybackMediaTest() override { SetPlaybackMediaOpener(nullptr); }

  // A failed ffmpeg run is recorded as a failure, but the path is still returned, so the open that
  // follows fails visibly as well.
  std::string Made() {
    const std::string path = folder.Path(GetParam().name);
    EXPECT_TRUE(test::MakeWithFfmpeg(GetParam().arguments, path));
    return path;
  }
  // On a failed send the empty reply comes back, which matches no mode and makes std::stoi throw.
  std::string Status(const std::string& what) {
    std::string reply;
    EXPECT_TRUE(player.SendString("status clip " + what, &reply)) << what;
    return reply;
  }
  bool WaitForMode(const std::string& mode) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      if (Status("mode") == mode) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // Members are built in declaration order, so the driver variable is set before the player
  // exists. They are destroyed in reverse, so the player goes first.
  test::ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
  test::TempFolder folder;
  MediaPlayer player;
};

TEST_P(PlaybackMediaTest, SoundComesOutAsStereoAtThePlayersRate) {
  auto media = OpenPlaybackMedia(Made());
  ASSERT_NE(media, nullptr);
  EXPECT_TRUE(media->HasAudio());
  EXPECT_EQ(media->HasVideo(), GetParam().video);
  EXPECT_NEAR(media->LengthMs(), GetParam().length_ms, 50);
  // A quarter second from the middle: a tone, the same in both channels, and silence after the end.
  std::vector<std::int16_t> samples(2 * kPlaybackRate / 4);
  // The buffer holds two interleaved samples per frame for a count of kPlaybackRate / 4, so this
  // reads a quarter second starting half a second in.
  ASSERT_TRUE(media->ReadSamples(kPlaybackRate / 2, kPlaybackRate / 4, samples.data()));
  int loudest = 0;
  for (std::size_t i = 0; i < samples.size(); i += 2) {
    EXPECT_EQ(samples[i], samples[i + 1]);
    loudest = std::max(loudest, std::abs(static_cast<int>(samples[i])));
  }
  EXPECT_GT(loudest, 1000);
  // Two seconds in lies past the end of the one-second file.
  ASSERT_TRUE(media->ReadSamples(2 * kPlaybackRate, kPlaybackRate / 4, samples.data()));
  for (std::int16_t s : samples) ASSERT_EQ(s, 0);
}

TEST_P(PlaybackMediaTest, PlaysToTheEnd) {
  ASSERT_TRUE(player.SendString("open \"" + Made() + "\" alias clip", nullptr));
  ASSERT_TRUE(player.SendString("set clip time format milliseconds", nullptr));
  const int length = std::stoi(Status("length"));
  ASSERT_TRUE(player.SendString("play clip from 0", nullptr));
  ASSERT_TRUE(WaitForMode("playing"));
  int last = 0;
  // While playing, the position may never go back or pass the length, and a movie must always have
  // a current frame.
  while (Status("mode") == "playing") {
    const int at = std::stoi(Status("position"));
    EXPECT_GE(at, last);
    EXPECT_LE(at, length);
    last = at;
    if (GetParam().video) {
      EXPECT_NE(player.CurrentFrame(), nullptr);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(Status("mode"), "stopped");
  EXPECT_EQ(std::stoi(Status("position")), length);
  ASSERT_TRUE(player.SendString("close clip", nullptr));
}

// The two files differ in whether they have video, so the names Movie and Wave stay unique.
INSTANTIATE_TEST_SUITE_P(PlaybackFiles, PlaybackMediaTest, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.video ? "Movie" : "Wave"); });

// A text file and a missing file are both refused with null, and asking for the playback media of
// null gives null.
TEST(PlaybackMedia, NothingOpensWhatNoReaderReads) {
  test::TempFolder folder;
  EXPECT_EQ(OpenPlaybackMedia(folder.WriteFile(folder.Path("notes.txt"), "no media here")), nullptr);
  EXPECT_EQ(OpenPlaybackMedia(folder.Path("missing.wav")), nullptr);
  EXPECT_EQ(PlaybackMediaOf(nullptr), nullptr);
}

}  // namespace
}  // namespace corvex
