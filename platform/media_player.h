// MediaPlayer: plays one media file at a time for the preview, commanded by text strings such as
// `open "take 1.mov" alias clip` or `status clip position`. Sound goes out through SDL2; the position is
// the sound the device has taken, or a steady clock for media without sound. The files are decoded by a
// layer above, which hands the player its opener.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/geometry.h"
#include "platform/surface.h"

namespace corvex {

/// The replies of "status … mode".
namespace player_mode {
inline constexpr char kPlaying[] = "playing";
inline constexpr char kStopped[] = "stopped";
inline constexpr char kPaused[] = "paused";
inline constexpr char kNotReady[] = "not ready";
}  // namespace player_mode

/// The player's sound: 16-bit stereo frames at 44,100 per second.
inline constexpr int kPlaybackRate = 44100;
inline constexpr int kPlaybackChannels = 2;

/// One media file as the player reads it. The player uses an instance from one thread at a time.
class PlaybackMedia {
 public:
  virtual ~PlaybackMedia() = default;
  virtual bool HasVideo() const = 0;
  virtual bool HasAudio() const = 0;
  virtual std::int32_t LengthMs() const = 0;
  /// Writes `count` stereo frames (left, right) of the player's format, the first being output frame
  /// `first_frame` counted from the start of the media; silence where the media has none. False when nothing
  /// could be read at all.
  virtual bool ReadSamples(std::int64_t first_frame, int count, std::int16_t* out) = 0;
  /// The picture shown at `ms`, valid until the next call; nullptr without video.
  virtual Surface* FrameAt(std::int32_t ms) = 0;
};

/// Opens a file for playing; nullptr when it cannot.
using PlaybackMediaOpener = std::function<std::unique_ptr<PlaybackMedia>(const std::string& path)>;
/// Installs the opener every player uses (the media layer registers one); nullptr removes it.
void SetPlaybackMediaOpener(PlaybackMediaOpener opener);

/// A player of one alias at a time. Every public function may be called from any thread.
class MediaPlayer {
 public:
  MediaPlayer();
  ~MediaPlayer();
  MediaPlayer(const MediaPlayer&) = delete;
  MediaPlayer& operator=(const MediaPlayer&) = delete;

  /// Runs one command string; false when it is unknown, names another alias or fails. Status queries put
  /// their answer in `reply` (when given); other commands leave it empty.
  bool SendString(const std::string& command, std::string* reply);

  /// A copy of the picture at the current position; nullptr when nothing with pictures is open.
  std::unique_ptr<Surface> CurrentFrame();
  /// What `window … handle` and `put … destination` last set (0 and an empty rectangle before).
  std::uintptr_t WindowHandle() const;
  Rect Destination() const;

 private:
  struct Session;
  enum class Mode { kStopped, kPlaying, kPaused };

  bool Run(const std::string& command, std::string* reply);
  bool Open(const std::string& path, const std::string& alias);
  bool Play(std::int32_t from_ms);
  void Halt(Mode mode);
  void Close();
  /// Ends a play that reached the end of the media.
  void Refresh();
  std::int32_t PositionMs() const;

  mutable std::mutex mutex_;
  std::unique_ptr<Session> session_;
};

}  // namespace corvex
