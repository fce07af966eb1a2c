/*
 * Drives RunPreviewPlayback against a ScriptedPlayer that replays fixed mode and position replies
 * and records every command string, with FakeSource media on a clip that begins at kClipStart.
 * Each case sets the arrangement time, the clip to preview and the busy bits, runs the playback on
 * the test thread, then checks the sent strings, the final arrangement time and the cleared
 * playback state. The fixture replaces sleeping with a counter and the composite view with kView,
 * so polling loops finish at once and their length shows in sleeps. The last test goes through
 * StartPreviewPlayback and a swapped-in worker playback job, restored afterwards.
 */
#include "render/preview_playback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "model/clip.h"
#include "tests/support/fake_window.h"
#include "tests/support/project_builders.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

// Clip start in arrangement milliseconds; play offsets and final times are measured from it, e.g.
// arrangement time 1500 plays from 500 and a position reply of 900 gives 1900.
constexpr std::int32_t kClipStart = 1000;
constexpr std::int32_t kClipLength = 5000;
// Composite view handed to the playback; as left, top, right, bottom it becomes the destination
// "10 20 320 240", a width of 330 − 10 and a height of 260 − 20.
constexpr Rect kView{10, 20, 330, 260};

/// A source that has what the case asks for and remembers the frames asked of it.
class FakeSource : public MediaSource {
 public:
  // A source built with video owns a 16×12 surface, and that surface alone decides HasVideo; audio
  // is only the flag.
  FakeSource(Kind kind, bool video, bool audio)
      : kind_(kind), audio_(audio), frame_(video ? Surface::Create(16, 12) : nullptr) {}
  Kind SourceKind() const override { return kind_; }
  bool HasVideo() const override { return frame_ != nullptr; }
  bool HasAudio() const override { return audio_; }
  std::int32_t LengthMs() const override { return kClipLength; }
  Surface* FrameSurface() override { return frame_.get(); }
  // Records every time asked for, even without video, so tests can check which source times the
  // AVI pictures were read at; succeeds only when there is a surface.
  bool ReadFrame(std::int32_t t) override {
    frames_read.push_back(t);
    return frame_ != nullptr;
  }
  std::vector<std::int32_t> frames_read;

 private:
  Kind kind_;
  bool audio_;
  std::unique_ptr<Surface> frame_;
};

enum class Media { kWave, kMovie, kAvi, kNone };

/// A clip of the arrangement from kClipStart with a source of `media` in the file `path`.
Clip* AddMediaClip(Clip& root, Media media, const std::string& path) {
  auto clip = test::PlainClip(path, kClipStart, kClipLength);
  clip->SetMediaPath(path);
  using Kind = MediaSource::Kind;
  // The slot picks the role: a movie goes in the first argument of SetSources, an AVI in the
  // second and a wave in the third; kNone leaves the clip with no source, the case where playback
  // sends nothing.
  switch (media) {
    case Media::kWave:
      clip->SetSources(nullptr, nullptr, std::make_unique<FakeSource>(Kind::kWave, false, true));
      break;
    case Media::kMovie:
      clip->SetSources(std::make_unique<FakeSource>(Kind::kMovie, true, true), nullptr, nullptr);
      break;
    case Media::kAvi: clip->SetSources(nullptr, std::make_unique<FakeSource>(Kind::kAvi, true, false), nullptr); break;
    case Media::kNone: break;
  }
  // The pointer is taken before the unique_ptr is moved into the root.
  Clip* added = clip.get();
  root.AddSubClip(std::move(clip));
  return added;
}

/// A player that answers from a script and writes down every string it is sent.
class ScriptedPlayer : public CommandStrings {
 public:
  bool Send(const std::string& command, std::string* reply) override {
    sent.push_back(command);
    if (reply) reply->clear();
    // Any command starting with "open " answers `opens`, so a case can make the open fail; other
    // unscripted commands succeed with an empty reply.
    if (command.rfind("open ", 0) == 0) return opens;
    if (command == playback_command::kStatusMode) return Next(modes, mode_at, reply);
    if (command == playback_command::kStatusPosition) return Next(positions, position_at, reply);
    return true;
  }

  bool opens = true;
  /// Replies in order; the last one repeats. An empty reply stands for a failed query.
  std::vector<std::string> modes;
  std::vector<std::string> positions;
  std::vector<std::string> sent;

 private:
  static bool Next(const std::vector<std::string>& replies, std::size_t& at, std::string* reply) {
    if (replies.empty()) return false;
    // Clamping the index makes the last reply repeat, e.g. modes {"playing", "stopped"} answer
    // playing once and then stopped on every later query, which keeps polling loops finite.
    const std::string& r = replies[std::min(at++, replies.size() - 1)];
    if (r.empty()) return false;
    if (reply) *reply = r;
    return true;
  }
  std::size_t mode_at = 0;
  std::size_t position_at = 0;
};

class PreviewPlayback : public ::testing::Test {
 protected:
  PreviewPlayback() : root(Clip::MakeRoot(&window, nullptr, nullptr, nullptr)) {
    // No preview is composed meanwhile: the job alone moves the time here.
    root->Hold();
    // Sleeping only counts, so start polls and updates run instantly and the count shows how many
    // waits were asked for.
    settings.sleep = [this](std::chrono::milliseconds) { ++sleeps; };
    settings.composite_view = [](Clip&) { return kView; };
  }
  // Releases the hold taken in the constructor.
  ~PreviewPlayback() override { root->Release(); }

  // The window's address in decimal, as the expected "window clip handle" command carries it.
  std::string WindowHandle() { return std::to_string(reinterpret_cast<std::uintptr_t>(&window)); }

  test::TestEnv env;
  test::FakeWindow window;
  std::unique_ptr<Clip> root;
  PlaybackSettings settings;
  int sleeps = 0;
};

struct Case {
  const char* name;
  Media media;
  // Arrangement time before playing; its distance past kClipStart is the "play clip from" offset,
  // and an earlier time plays from 0.
  std::int32_t root_time;
  bool opens;
  std::vector<std::string> modes;
  std::vector<std::string> positions;
  /// What is sent, with "WINDOW" standing for the window's handle.
  std::vector<std::string> sent;
  // Expected time afterwards: kClipStart plus the last accepted nonzero position, the starting
  // time when none was accepted, or kClipStart when playback began before the clip.
  std::int32_t final_root_time;
};

TEST_F(PreviewPlayback, SendsTheCommandStringsInOrder) {
  // Tracing the first case: the first "playing" ends the start poll, then each update asks the
  // mode and, while it is playing in any letter case, the position, so 700 and 900 move the time
  // to 1700 and 1900, and "stopped" closes without a position query. A paused reply still reads
  // the position once (1000 + 1200 = 2200) before closing.
  const Case cases[] = {
      {"sound alone has no window or destination",
       Media::kWave,
       1500,
       true,
       {"playing", "playing", "Playing", "stopped"},
       {"700", "900"},
       {"open \"/media/tone.wav\" alias clip", "set clip time format milliseconds", "play clip from 500",
        "status clip mode", "status clip mode", "status clip position", "status clip mode", "status clip position",
        "status clip mode", "close clip"},
       1900},
      {"a movie is shown in the composite view",
       Media::kMovie,
       1500,
       true,
       {"playing", "stopped"},
       {},
       {"open \"/media/take.mov\" alias clip", "set clip time format milliseconds", "window clip handle WINDOW",
        "put clip destination at 10 20 320 240", "play clip from 500", "status clip mode", "status clip mode",
        "close clip"},
       1500},
      {"a clip not yet begun moves the arrangement to its start",
       Media::kWave,
       400,
       true,
       {"not ready", "PLAYING", "stopped"},
       {},
       {"open \"/media/tone.wav\" alias clip", "set clip time format milliseconds", "play clip from 0",
        "status clip mode", "status clip mode", "status clip mode", "close clip"},
       1000},
      {"position 0 and failed queries leave the time alone",
       Media::kWave,
       1500,
       true,
       {"playing", "playing", "playing", "stopped"},
       {"0", ""},
       {"open \"/media/tone.wav\" alias clip", "set clip time format milliseconds", "play clip from 500",
        "status clip mode", "status clip mode", "status clip position", "status clip mode", "status clip position",
        "status clip mode", "close clip"},
       1500},
      {"a paused player ends the updates",
       Media::kWave,
       1500,
       true,
       {"playing", "paused"},
       {"1200"},
       {"open \"/media/tone.wav\" alias clip", "set clip time format milliseconds", "play clip from 500",
        "status clip mode", "status clip mode", "status clip position", "close clip"},
       2200},
      {"a failed open sends nothing more",
       Media::kWave,
       1500,
       false,
       {"playing"},
       {},
       {"open \"/media/tone.wav\" alias clip"},
       1500},
      {"a clip without media plays nothing", Media::kNone, 1500, true, {"playing"}, {}, {}, 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    while (root->SubClipCount() > 0) root->DeleteSubClip(root->SubClip(0));
    const std::string path = c.media == Media::kMovie ? "/media/take.mov" : "/media/tone.wav";
    Clip* clip = AddMediaClip(*root, c.media, path);
    root->SetRootTime(c.root_time);
    root->SetClipToPreview(clip);
    // An extra low bit beside kBusyPlaying lets the check below show that only the playing bit is
    // cleared.
    root->BusyBits() = kBusyPlaying | 1;
    // A new player per case restarts the reply indices.
    ScriptedPlayer player;
    player.opens = c.opens;
    player.modes = c.modes;
    player.positions = c.positions;

    RunPreviewPlayback(*root, player, settings);

    std::vector<std::string> expected = c.sent;
    for (std::string& s : expected) {
      // The handle is substituted only here, since it depends on the fixture window's address.
      if (const auto at = s.find("WINDOW"); at != std::string::npos) s.replace(at, 6, WindowHandle());
    }
    EXPECT_EQ(player.sent, expected);
    EXPECT_EQ(root->CurrentTime(), c.final_root_time);
    // Whatever happened, the playback is over.
    EXPECT_EQ(root->BusyBits().load(), 1);
    EXPECT_EQ(root->StopFlag().load(), 0);
    EXPECT_EQ(root->ClipToPreview(), nullptr);
    EXPECT_EQ(root->ClipBeingPlayed(), nullptr);
  }
}

TEST_F(PreviewPlayback, APlayerThatNeverStartsIsAskedAThousandTimesThenClosed) {
  Clip* clip = AddMediaClip(*root, Media::kWave, "/media/tone.wav");
  root->SetRootTime(1500);
  root->SetClipToPreview(clip);
  ScriptedPlayer player;
  player.modes = {"stopped"};
  RunPreviewPlayback(*root, player, settings);
  // Open, time format and play, then one mode query per start poll, then close: no position is
  // asked when the player never reports playing.
  ASSERT_EQ(player.sent.size(), 3u + kPlaybackStartPolls + 1u);
  EXPECT_EQ(std::count(player.sent.begin(), player.sent.end(), "status clip mode"), kPlaybackStartPolls);
  EXPECT_EQ(player.sent.back(), "close clip");
  EXPECT_EQ(sleeps, kPlaybackStartPolls);
}

TEST_F(PreviewPlayback, TheStopFlagEndsThePlayback) {
  Clip* clip = AddMediaClip(*root, Media::kWave, "/media/tone.wav");
  root->SetRootTime(1500);
  root->SetClipToPreview(clip);
  ScriptedPlayer player;
  player.modes = {"playing"};
  player.positions = {"600"};
  int updates = 0;
  settings.sleep = [&](std::chrono::milliseconds) {
    if (++updates == 3) root->StopFlag() = 1;  // the user stops it during the third update
  };
  RunPreviewPlayback(*root, player, settings);
  // Three position queries go out before the flag set in the third sleep call is noticed, and the
  // flag is cleared again when playback ends.
  EXPECT_EQ(std::count(player.sent.begin(), player.sent.end(), "status clip position"), 3);
  EXPECT_EQ(player.sent.back(), "close clip");
  EXPECT_EQ(root->StopFlag().load(), 0);
}

TEST_F(PreviewPlayback, WithAnAudioMasterTheMasterPlaysAndTheAviPicturesFollow) {
  Clip* master = AddMediaClip(*root, Media::kWave, "/media/music.wav");
  Clip* preview = AddMediaClip(*root, Media::kAvi, "/media/pictures.avi");
  // With an audio master the player opens the master's sound, while the previewed AVI clip's
  // pictures are read from its source on each position reply.
  root->SetAudioMaster(master);
  root->SetRootTime(1500);
  root->SetClipToPreview(preview);
  ScriptedPlayer player;
  player.modes = {"playing", "playing", "playing", "stopped"};
  player.positions = {"800", "1100"};
  const std::size_t posted_before = window.PostedCount();

  RunPreviewPlayback(*root, player, settings);

  // The master has sound only: no window or destination for it.
  const std::vector<std::string> expected = {"open \"/media/music.wav\" alias clip",
                                             "set clip time format milliseconds",
                                             "play clip from 500",
                                             "status clip mode",
                                             "status clip mode",
                                             "status clip position",
                                             "status clip mode",
                                             "status clip position",
                                             "status clip mode",
                                             "close clip"};
  EXPECT_EQ(player.sent, expected);
  // 1000 + 1100, the master's last position.
  EXPECT_EQ(root->CurrentTime(), 2100);
  auto& frames = static_cast<FakeSource*>(preview->AviSource())->frames_read;
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], preview->SourceTime(800));   // the first picture at the clip's own time
  EXPECT_GE(frames[1], preview->SourceTime(1100));  // later ones ahead by the time an update takes
  // As many posts as pictures read, two here.
  EXPECT_EQ(window.PostedCount() - posted_before, 2u);
  ASSERT_NE(root->FrameBuffer(kFrameOutput), nullptr);
}

TEST_F(PreviewPlayback, StartingPostsThePlaybackToTheWorker) {
  Clip* clip = AddMediaClip(*root, Media::kWave, "/media/tone.wav");
  std::atomic<int> busy_seen{0};
  std::atomic<Clip*> preview_seen{nullptr};
  const WorkerJobs saved = Jobs();
  Jobs().playback = [&](Clip& r) {
    busy_seen = r.BusyBits().load();
    preview_seen = r.ClipToPreview();
    ScriptedPlayer player;
    player.opens = false;
    RunPreviewPlayback(r, player, settings);
  };
  // Nothing starts without a clip with media, or while a make or a playback runs.
  EXPECT_FALSE(StartPreviewPlayback(*root, nullptr));
  // The root itself has no media source.
  EXPECT_FALSE(StartPreviewPlayback(*root, root.get()));
  // Any other busy bit, here the one just below kBusyPlaying, blocks a start.
  root->BusyBits().store(kBusyPlaying >> 1);
  EXPECT_FALSE(StartPreviewPlayback(*root, clip));
  root->BusyBits().store(0);
  // A stop flag still set from before does not prevent a start.
  root->StopFlag().store(1);
  ASSERT_TRUE(StartPreviewPlayback(*root, clip));
  // The worker takes the command within its polling period; the playback's end clears the busy bit.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Polls with a deadline so a lost job fails the expectations instead of hanging the run.
  while (root->BusyBits().load() != 0 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  root->GetWorker()->WaitUntilIdle();
  Jobs() = saved;
  // The job ran with exactly the playing bit set.
  EXPECT_EQ(busy_seen.load(), kBusyPlaying);
  EXPECT_EQ(preview_seen.load(), clip);
  EXPECT_EQ(root->BusyBits().load(), 0);
  EXPECT_EQ(root->ClipToPreview(), nullptr);
}

}  // namespace
}  // namespace corvex
