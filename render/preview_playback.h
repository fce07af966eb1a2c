// Preview playback: the worker plays the clip to preview through the media player while the arrangement's
// time follows the player's position, so the time line and the composite view move with the sound.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/geometry.h"
#include "platform/surface.h"

namespace corvex {

class Clip;

/// The command strings the job sends, each "{}" standing for a value; the alias is always "clip".
namespace playback_command {
inline constexpr char kOpen[] = "open \"{}\" alias clip";
inline constexpr char kTimeFormat[] = "set clip time format milliseconds";
inline constexpr char kWindow[] = "window clip handle {}";
inline constexpr char kDestination[] = "put clip destination at {} {} {} {}";
inline constexpr char kPlayFrom[] = "play clip from {}";
inline constexpr char kStatusMode[] = "status clip mode";
inline constexpr char kStatusPosition[] = "status clip position";
inline constexpr char kClose[] = "close clip";
}  // namespace playback_command

/// How often the job asks whether the player has started, with kPlaybackPoll between the questions.
inline constexpr int kPlaybackStartPolls = 1000;
inline constexpr std::chrono::milliseconds kPlaybackPoll{10};

/// What the job says to the player: a command string and, for status queries, the reply.
class CommandStrings {
 public:
  virtual ~CommandStrings() = default;
  virtual bool Send(const std::string& command, std::string* reply) = 0;
  /// The player's picture at its current position; nullptr when it shows none.
  virtual std::unique_ptr<Surface> CurrentFrame() { return nullptr; }
};

/// What the job needs beyond the clips and the player.
struct PlaybackSettings {
  /// Lets the interface run between two updates (and waits between the start polls).
  std::function<void(std::chrono::milliseconds)> sleep;
  /// Where the composite view lies in the window; empty when unknown (the player then gets no destination).
  std::function<Rect(Clip& root)> composite_view;
};

/// The settings of the registered job: a real sleep and the composite view of the window layer.
PlaybackSettings DefaultPlaybackSettings();
/// The window layer tells where its composite view lies in the page.
void SetCompositeViewLocator(std::function<Rect(Clip& root)> locator);

/// Plays the root's clip to preview (on the worker thread) until the player stops, the media ends or the
/// root's stop flag is set; then clears the playback's busy bit, both clips and the stop flag.
void RunPreviewPlayback(Clip& root, CommandStrings& player, const PlaybackSettings& settings);

/// "Play": when the root has a window and a worker, `clip` has a movie, AVI or wave source and neither a
/// make nor a playback runs, sets the clip to preview, waits until the worker is idle, clears the stop
/// flag, marks the playback busy and posts the playback command. False when it did not start.
bool StartPreviewPlayback(Clip& root, Clip* clip);

/// Installs the job as the worker's playback command, playing through a MediaPlayer.
void RegisterPreviewPlayback();

}  // namespace corvex
