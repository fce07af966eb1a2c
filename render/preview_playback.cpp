#include "render/preview_playback.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <mutex>
#include <thread>

#include "model/clip.h"
#include "platform/host_window.h"
#include "platform/media_player.h"
#include "platform/worker.h"
#include "render/blend.h"

namespace corvex {

namespace {

/// The timer message that has the page laid out and the composite view shown, as after a preview.
constexpr WParam kLayoutTimer = 1;

std::mutex& LocatorMutex() {
  static std::mutex m;
  return m;
}

std::function<Rect(Clip&)>& Locator() {
  static std::function<Rect(Clip&)> locator;
  return locator;
}

/// `pattern` with each "{}" replaced by the next of `values`.
std::string Fill(const char* pattern, std::initializer_list<std::string> values) {
  std::string out = pattern;
  std::size_t at = 0;
  for (const std::string& value : values) {
    at = out.find("{}", at);
    if (at == std::string::npos) break;
    out.replace(at, 2, value);
    at += value.size();
  }
  return out;
}

bool ReplyIs(const std::string& reply, const char* word) {
  std::string lower;
  for (unsigned char c : reply) {
    if (!std::isspace(c)) lower.push_back(static_cast<char>(std::tolower(c)));
  }
  std::string expected;
  for (const char* p = word; *p; ++p) {
    if (*p != ' ') expected.push_back(*p);
  }
  return lower == expected;
}

/// The source the player opens for a clip: its movie, AVI or wave file.
MediaSource* PlayedSource(const Clip& clip) {
  if (clip.MovieSource()) return clip.MovieSource();
  if (clip.AviSource()) return clip.AviSource();
  return clip.WaveSource();
}

bool PlaysVideo(const Clip& clip) {
  for (MediaSource* source : {clip.MovieSource(), clip.AviSource()}) {
    if (source && source->HasVideo()) return true;
  }
  return false;
}

bool ShowsAviVideo(const Clip& clip) {
  return clip.AviSource() && clip.AviSource()->HasVideo();
}

/// Stretches `frame` over the root's output picture, which the composite view shows.
void ShowFrame(Clip& root, Surface* frame) {
  if (!frame || !root.MakeFrameBuffer(kFrameOutput)) return;
  Surface* output = root.FrameBuffer(kFrameOutput);
  BlendStretch(frame, Rect{0, 0, frame->Width(), frame->Height()}, output,
               Rect{0, 0, output->Width(), output->Height()}, false);
}

/// The preview clip's own AVI picture at local time `t`.
void ShowAviFrame(Clip& root, Clip& clip, std::int32_t t) {
  MediaSource* avi = clip.AviSource();
  avi->ReadFrame(clip.SourceTime(t));
  ShowFrame(root, avi->FrameSurface());
}

/// Steps 1 to 10 of a playback; the caller tidies up whatever happened here.
void Play(Clip& root, CommandStrings& player, const PlaybackSettings& settings) {
  using namespace playback_command;
  HostWindow* window = root.Window();
  Clip* preview = root.ClipToPreview();
  if (!root.IsContainer() || !window || !preview || !PlayedSource(*preview)) return;

  // With an audio master the master's sound is played, and the preview clip's AVI pictures are drawn here
  // in step with it.
  Clip* played = preview;
  const bool with_master = root.AudioMaster() && ShowsAviVideo(*preview);
  if (with_master) played = root.AudioMaster();
  if (!PlayedSource(*played)) return;
  root.SetClipBeingPlayed(played);

  const std::int32_t offset = played->CurrentTime() - root.CurrentTime();
  // The player cannot start before the media: the arrangement moves up to where the clip begins.
  if (played->CurrentTime() < 0) root.MoveRootTime(-played->CurrentTime());
  const std::int32_t position = root.CurrentTime() + offset;

  if (!player.Send(Fill(kOpen, {played->MediaPath()}), nullptr)) return;
  player.Send(kTimeFormat, nullptr);
  if (PlaysVideo(*played)) {
    const auto handle = reinterpret_cast<std::uintptr_t>(window);
    if (player.Send(Fill(kWindow, {std::to_string(handle)}), nullptr)) {
      const Rect view = settings.composite_view ? settings.composite_view(root) : Rect{};
      player.Send(Fill(kDestination, {std::to_string(view.left), std::to_string(view.top), std::to_string(view.Width()),
                                      std::to_string(view.Height())}),
                  nullptr);
    }
  }
  player.Send(Fill(kPlayFrom, {std::to_string(position)}), nullptr);

  std::string reply;
  bool playing = false;
  for (int poll = 0; poll < kPlaybackStartPolls && root.StopFlag().load() == 0; ++poll) {
    if (player.Send(kStatusMode, &reply) && ReplyIs(reply, player_mode::kPlaying)) {
      playing = true;
      break;
    }
    settings.sleep(kPlaybackPoll);
  }

  // How long one update takes on average: the AVI picture is read that far ahead so it meets the sound.
  std::int64_t update_sum_ms = 0;
  std::int64_t updates = 0;
  while (playing && root.StopFlag().load() == 0) {
    const bool answered = player.Send(kStatusMode, &reply);
    if (answered && ReplyIs(reply, player_mode::kStopped)) {
      root.StopFlag().store(1);
      break;
    }
    playing = answered && ReplyIs(reply, player_mode::kPlaying);
    if (player.Send(kStatusPosition, &reply)) {
      char* end = nullptr;
      const long at = std::strtol(reply.c_str(), &end, 10);
      if (end != reply.c_str() && at != 0) {
        const auto started = std::chrono::steady_clock::now();
        root.SetRootTime(static_cast<std::int32_t>(at) - offset);
        if (with_master) {
          const std::int64_t ahead = updates > 0 ? update_sum_ms / updates : 0;
          ShowAviFrame(root, *preview, static_cast<std::int32_t>(preview->CurrentTime() + ahead));
        } else if (PlaysVideo(*played)) {
          ShowFrame(root, player.CurrentFrame().get());
        }
        window->PostMessage(WM_TIMER, kLayoutTimer, 0);
        update_sum_ms +=
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
        ++updates;
      }
    }
    settings.sleep(kPlaybackPoll);
  }
  player.Send(kClose, nullptr);
}

/// The job's player: a MediaPlayer spoken to through its command strings.
class PlayerStrings : public CommandStrings {
 public:
  bool Send(const std::string& command, std::string* reply) override { return player_.SendString(command, reply); }
  std::unique_ptr<Surface> CurrentFrame() override { return player_.CurrentFrame(); }

 private:
  MediaPlayer player_;
};

}  // namespace

PlaybackSettings DefaultPlaybackSettings() {
  PlaybackSettings settings;
  settings.sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
  settings.composite_view = [](Clip& root) {
    std::lock_guard<std::mutex> lock(LocatorMutex());
    return Locator() ? Locator()(root) : Rect{};
  };
  return settings;
}

void SetCompositeViewLocator(std::function<Rect(Clip& root)> locator) {
  std::lock_guard<std::mutex> lock(LocatorMutex());
  Locator() = std::move(locator);
}

void RunPreviewPlayback(Clip& root, CommandStrings& player, const PlaybackSettings& settings) {
  Play(root, player, settings);
  root.BusyBits().fetch_and(~kBusyPlaying);
  root.SetClipBeingPlayed(nullptr);
  root.SetClipToPreview(nullptr);
  root.StopFlag().store(0);
}

bool StartPreviewPlayback(Clip& root, Clip* clip) {
  if (!root.Window() || !clip || !PlayedSource(*clip) || root.BusyBits().load() != 0) return false;
  root.SetClipToPreview(clip);
  if (root.PostBusyCommand(kWorkerPlayback, kBusyPlaying)) return true;
  root.SetClipToPreview(nullptr);
  return false;
}

void RegisterPreviewPlayback() {
  Jobs().playback = [](Clip& root) {
    PlayerStrings player;
    RunPreviewPlayback(root, player, DefaultPlaybackSettings());
  };
}

}  // namespace corvex
