/*
 * Drives MediaPlayer through its text commands, with SetPlaybackMediaOpener pointed at OpenMadeUp
 * so that three fixed paths open in-memory media of known length and known pictures. The fixture's
 * members, including the player, are built before its constructor body installs the opener, and
 * the destructor clears the opener again. Status wraps "status clip <what>". WaitForMode polls
 * that status, because playback moves on a clock the test thread does not drive. The cases cover
 * command parsing, opening and closing by alias, sound timed by the audio device, pictures-only
 * media timed by the steady clock, and which media give frames.
 */
#include "platform/media_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/scoped_env.h"

namespace corvex {
namespace {

// Every value ReadSamples writes is this level, so the sound never falls silent before LengthMs.
constexpr std::int16_t kToneLevel = 1000;

/// Made-up media: a constant tone of `length_ms` and pictures whose every pixel is the time they show.
class MadeUpMedia : public PlaybackMedia {
 public:
  // Only the video flag creates a surface, an 8 × 6 one that FrameAt repaints for every frame;
  // HasVideo is just whether that surface exists.
  MadeUpMedia(std::int32_t length_ms, bool audio, bool video)
      : length_ms_(length_ms), audio_(audio), frame_(video ? Surface::Create(8, 6) : nullptr) {}
  bool HasVideo() const override { return frame_ != nullptr; }
  bool HasAudio() const override { return audio_; }
  std::int32_t LengthMs() const override { return length_ms_; }
  // The start position is ignored, and two values are written per requested sample: a count of 512
  // fills 1024 values. The call always reports success.
  bool ReadSamples(std::int64_t, int count, std::int16_t* out) override {
    std::fill(out, out + 2 * count, kToneLevel);
    return true;
  }
  // The single surface is filled with the time as its pixel value, so a frame asked for at 600 ms
  // is 600 everywhere. The returned pointer stays owned by the media, and the next call overwrites
  // it.
  Surface* FrameAt(std::int32_t ms) override {
    if (!frame_) return nullptr;
    FillRectangle(frame_.get(), 0, 0, frame_->Width(), frame_->Height(), static_cast<std::uint32_t>(ms));
    return frame_.get();
  }

 private:
  std::int32_t length_ms_;
  bool audio_;
  std::unique_ptr<Surface> frame_;
};

// The three lengths all differ, so "status clip length" shows which media was opened.
constexpr std::int32_t kSoundMs = 1000;
constexpr std::int32_t kPicturesMs = 600;
constexpr std::int32_t kMovieMs = 800;

/// The player's media by name: "tone.wav" (sound), "slides.avi" (pictures), "my movie.mov" (both).
std::unique_ptr<PlaybackMedia> OpenMadeUp(const std::string& path) {
  if (path == "tone.wav") return std::make_unique<MadeUpMedia>(kSoundMs, true, false);
  if (path == "slides.avi") return std::make_unique<MadeUpMedia>(kPicturesMs, false, true);
  if (path == "my movie.mov") return std::make_unique<MadeUpMedia>(kMovieMs, true, true);
  // Any other path opens nothing, which the tests use as a file that cannot be read.
  return nullptr;
}

class MediaPlayerTest : public ::testing::Test {
 protected:
  MediaPlayerTest() { SetPlaybackMediaOpener(&OpenMadeUp); }
  // The opener is set through a free function rather than on the player, so it is reset here.
  ~MediaPlayerTest() override { SetPlaybackMediaOpener(nullptr); }

  std::string Status(const std::string& what) {
    std::string reply;
    // This is EXPECT, not ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value; on failure the reply is returned as the call left it.
    EXPECT_TRUE(player.SendString("status clip " + what, &reply)) << what;
    return reply;
  }
  // std::stoi throws if the reply is not a number, for example an empty reply from a rejected
  // status.
  int Position() { return std::stoi(Status("position")); }
  /// Waits (generously) until the mode is `mode`; false when it never was.
  bool WaitForMode(const std::string& mode) {
    // With 5 ms between polls, the 20 s deadline allows roughly 4000 status queries.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (Status("mode") == mode) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // No sound card is needed: the dummy driver takes samples in real time.
  test::ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
  // Members are built in declaration order, so the audio driver variable is already set when the
  // player is constructed.
  MediaPlayer player;
};

TEST_F(MediaPlayerTest, CommandsAreCheckedWordForWord) {
  // ASSERT, because every case below refers to the alias clip.
  ASSERT_TRUE(player.SendString("open tone.wav alias clip", nullptr));
  struct Case {
    const char* command;
    bool accepted;
  };
  const Case cases[] = {
      {"set clip time format milliseconds", true},
      {"SET Clip TIME FORMAT MS", true},
      {"set clip time format frames", false},
      {"window clip handle 4660", true},
      {"window clip handle 0", false},
      {"window clip handle x12", false},
      {"put clip destination at 10 20 300 200", true},
      {"put clip destination at 10 20 300", false},
      {"put clip destination at 10 20 -3 200", false},
      {"play clip from soon", false},
      {"play clip from -5", false},
      {"status clip volume", false},
      {"status other mode", false},
      {"stop other", false},
      {"rewind clip", false},
      {"status", false},
      {"", false},
      {"open \"unclosed alias clip", false},
      {"open tone.wav alias second", false},  // one alias at a time
  };
  for (const Case& c : cases) {
    // The reply is pre-filled, so each case proves the command, whether accepted or not, leaves an
    // empty reply.
    std::string reply = "left over";
    EXPECT_EQ(player.SendString(c.command, &reply), c.accepted) << c.command;
    EXPECT_EQ(reply, "") << c.command;
  }
  // Only accepted commands take effect: the handle from 4660 stays, and the rejected 0 and x12
  // change nothing.
  EXPECT_EQ(player.WindowHandle(), 4660u);
  // The destination is given as x, y, width, height: 10 20 300 200 becomes right 10 + 300 = 310
  // and bottom 20 + 200 = 220.
  EXPECT_EQ(player.Destination(), (Rect{10, 20, 310, 220}));
  EXPECT_EQ(Status("mode"), "stopped");  // opened, not yet played
  EXPECT_EQ(Status("length"), std::to_string(kSoundMs));
}

TEST_F(MediaPlayerTest, OpenTakesQuotedPathsAndRefusesWhatCannotBeRead) {
  // The unknown path is refused, so no alias clip exists and the following status fails.
  EXPECT_FALSE(player.SendString("open nowhere.wav alias clip", nullptr));
  EXPECT_FALSE(player.SendString("status clip mode", nullptr));
  // Without the ALIAS keyword the open is refused.
  EXPECT_FALSE(player.SendString("open tone.wav clip", nullptr));
  // The quotes keep the space inside the path; keywords and the alias match regardless of case.
  ASSERT_TRUE(player.SendString("OPEN \"my movie.mov\" ALIAS Clip", nullptr));
  EXPECT_EQ(Status("length"), std::to_string(kMovieMs));
  ASSERT_TRUE(player.SendString("close clip", nullptr));
  EXPECT_FALSE(player.SendString("status clip mode", nullptr));
  // The alias is gone after the first close, so a second close fails.
  EXPECT_FALSE(player.SendString("close clip", nullptr));
}

TEST_F(MediaPlayerTest, SoundPlaysToItsEndOnTheDeviceClock) {
  ASSERT_TRUE(player.SendString("open tone.wav alias clip", nullptr));
  ASSERT_TRUE(player.SendString("play clip from 0", nullptr));
  ASSERT_TRUE(WaitForMode("playing"));
  int last = 0;
  bool moved = false;
  // Position is sampled for as long as the mode reads playing; it must never go backwards or past
  // the length.
  for (std::string mode = Status("mode"); mode == "playing"; mode = Status("mode")) {
    const int at = Position();
    EXPECT_GE(at, last);
    EXPECT_LE(at, kSoundMs);
    moved = moved || at > 0;
    last = at;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(Status("mode"), "stopped");
  // Once playback ends, the position rests exactly at the length, 1000.
  EXPECT_EQ(Position(), kSoundMs);
}

TEST_F(MediaPlayerTest, PlayFromStartsThereAndStopAndPauseHoldThePosition) {
  ASSERT_TRUE(player.SendString("open tone.wav alias clip", nullptr));
  ASSERT_TRUE(player.SendString("play clip from 500", nullptr));
  // Read straight after play, so the position can only be at or past the 500 asked for.
  const int start = Position();
  EXPECT_GE(start, 500);
  EXPECT_LE(start, kSoundMs);
  ASSERT_TRUE(player.SendString("pause clip", nullptr));
  const std::string mode = Status("mode");
  EXPECT_TRUE(mode == "paused" || mode == "stopped") << mode;  // a slow machine may have heard it all
  const int held = Position();
  // A paused clip's position does not move over 50 ms.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Position(), held);
  ASSERT_TRUE(player.SendString("stop clip", nullptr));
  EXPECT_EQ(Status("mode"), "stopped");
  // Stop holds the position rather than rewinding it.
  EXPECT_EQ(Position(), held);
}

TEST_F(MediaPlayerTest, PicturesWithoutSoundRunOnTheSteadyClock) {
  ASSERT_TRUE(player.SendString("open slides.avi alias clip", nullptr));
  // Before play the frame is the one at time 0, so its pixel is 0.
  EXPECT_EQ(player.CurrentFrame()->PixelAt(0, 0), 0u);
  ASSERT_TRUE(player.SendString("play clip from 100", nullptr));
  EXPECT_GE(Position(), 100);
  ASSERT_TRUE(WaitForMode("stopped"));
  EXPECT_EQ(Position(), kPicturesMs);
  // The picture is the one at the position.
  auto frame = player.CurrentFrame();
  ASSERT_NE(frame, nullptr);
  // Every pixel equals the frame's time, so any pixel, here (3,2), shows the final 600.
  EXPECT_EQ(frame->PixelAt(3, 2), static_cast<std::uint32_t>(kPicturesMs));
}

TEST_F(MediaPlayerTest, OnlyMediaWithPicturesGiveFrames) {
  ASSERT_TRUE(player.SendString("open tone.wav alias clip", nullptr));
  // Sound-only media gives no frame, and neither does a closed clip.
  EXPECT_EQ(player.CurrentFrame(), nullptr);
  ASSERT_TRUE(player.SendString("close clip", nullptr));
  EXPECT_EQ(player.CurrentFrame(), nullptr);
  ASSERT_TRUE(player.SendString("open \"my movie.mov\" alias clip", nullptr));
  ASSERT_TRUE(player.SendString("play clip from 200", nullptr));
  auto frame = player.CurrentFrame();
  ASSERT_NE(frame, nullptr);
  // The pixel is the time shown, so it lies between the start, 200, and the length, 800.
  EXPECT_GE(frame->PixelAt(0, 0), 200u);
  EXPECT_LE(frame->PixelAt(0, 0), static_cast<std::uint32_t>(kMovieMs));
  EXPECT_TRUE(WaitForMode("stopped"));
}

}  // namespace
}  // namespace corvex
