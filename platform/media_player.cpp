#include "platform/media_player.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#define SDL_MAIN_HANDLED
#include <SDL.h>

namespace corvex {

namespace {

constexpr char kDriverVariable[] = "SDL_AUDIODRIVER";
constexpr char kDummyDriver[] = "dummy";
/// Frames per device buffer: about 23 ms, so the position the device reports moves in small steps.
constexpr int kDeviceBufferFrames = 1024;
constexpr int kFrameBytes = kPlaybackChannels * static_cast<int>(sizeof(std::int16_t));
constexpr std::int64_t kMsPerSecond = 1000;

// Keywords of the command strings, compared without regard to case.
constexpr char kOpen[] = "open";
constexpr char kAlias[] = "alias";
constexpr char kSet[] = "set";
constexpr char kTime[] = "time";
constexpr char kFormat[] = "format";
constexpr char kMilliseconds[] = "milliseconds";
constexpr char kMs[] = "ms";
constexpr char kWindow[] = "window";
constexpr char kHandle[] = "handle";
constexpr char kPut[] = "put";
constexpr char kDestination[] = "destination";
constexpr char kAt[] = "at";
constexpr char kPlay[] = "play";
constexpr char kFrom[] = "from";
constexpr char kPause[] = "pause";
constexpr char kResume[] = "resume";
constexpr char kStatus[] = "status";
constexpr char kMode[] = "mode";
constexpr char kPosition[] = "position";
constexpr char kLength[] = "length";
constexpr char kStop[] = "stop";
constexpr char kClose[] = "close";

std::mutex& OpenerMutex() {
  static std::mutex m;
  return m;
}

PlaybackMediaOpener& Opener() {
  static PlaybackMediaOpener opener;
  return opener;
}

// SDL's audio is one per process: its start, its driver and its open devices are shared by every player.
std::mutex& AudioMutex() {
  static std::mutex m;
  return m;
}
bool audio_started = false;
int devices_open = 0;

/// Starts SDL audio on the dummy driver, which takes samples in real time without a sound card.
bool StartDummyAudio() {
  if (audio_started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  setenv(kDriverVariable, kDummyDriver, 1);
  audio_started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  return audio_started;
}

/// Starts SDL audio at the first use; a machine without a sound device still plays, silently.
bool StartAudio() {
  if (audio_started) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    audio_started = true;
    return true;
  }
  return StartDummyAudio();
}

bool OnDummyDriver() {
  const char* driver = SDL_GetCurrentAudioDriver();
  return driver && std::strcmp(driver, kDummyDriver) == 0;
}

/// A paused device of the player's format fed by `feed`; 0 when none can be opened.
SDL_AudioDeviceID OpenDevice(SDL_AudioCallback feed, void* userdata) {
  std::lock_guard<std::mutex> lock(AudioMutex());
  if (!StartAudio()) return 0;
  SDL_AudioSpec wanted{};
  wanted.freq = kPlaybackRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = kPlaybackChannels;
  wanted.samples = kDeviceBufferFrames;
  wanted.callback = feed;
  wanted.userdata = userdata;
  // No changes allowed: SDL converts to whatever the device wants, so the callback always fills our format.
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  // A driver that started but has no usable device (no server, a busy card) gives way to the dummy driver,
  // unless another player still plays on it.
  if (device == 0 && devices_open == 0 && !OnDummyDriver() && StartDummyAudio()) {
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  }
  if (device != 0) ++devices_open;
  return device;
}

void CloseDevice(SDL_AudioDeviceID device) {
  SDL_CloseAudioDevice(device);  // returns once the callback has finished for good
  std::lock_guard<std::mutex> lock(AudioMutex());
  --devices_open;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool Is(const std::string& token, const char* keyword) {
  return Lower(token) == keyword;
}

/// The words of a command; a quoted word keeps its spaces. Nothing when a quote is not closed.
std::optional<std::vector<std::string>> Words(const std::string& command) {
  std::vector<std::string> words;
  std::size_t i = 0;
  const std::size_t n = command.size();
  while (i < n) {
    if (std::isspace(static_cast<unsigned char>(command[i]))) {
      ++i;
      continue;
    }
    if (command[i] == '"') {
      const std::size_t end = command.find('"', i + 1);
      if (end == std::string::npos) return std::nullopt;
      words.push_back(command.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    std::size_t end = i;
    while (end < n && !std::isspace(static_cast<unsigned char>(command[end]))) ++end;
    words.push_back(command.substr(i, end - i));
    i = end;
  }
  return words;
}

/// A whole decimal number (optionally signed) and nothing else.
std::optional<std::int64_t> Number(const std::string& word) {
  if (word.empty()) return std::nullopt;
  char* end = nullptr;
  const long long value = std::strtoll(word.c_str(), &end, 10);
  if (end != word.c_str() + word.size()) return std::nullopt;
  return value;
}

std::int64_t FrameOfMs(std::int64_t ms) {
  return ms * kPlaybackRate / kMsPerSecond;
}

}  // namespace

void SetPlaybackMediaOpener(PlaybackMediaOpener opener) {
  std::lock_guard<std::mutex> lock(OpenerMutex());
  Opener() = std::move(opener);
}

/// What one open alias holds. The audio callback reads `sound`, `end_frame` and the two atomics; everything
/// else belongs to the player's mutex.
struct MediaPlayer::Session {
  std::string alias;
  /// Read only by the audio callback (or with the device locked): sound and pictures are separate readers so
  /// that decoding a picture never waits for the sound or the other way round.
  std::unique_ptr<PlaybackMedia> sound;
  std::unique_ptr<PlaybackMedia> pictures;
  std::int32_t length_ms = 0;
  std::int64_t end_frame = 0;
  SDL_AudioDeviceID device = 0;
  bool device_failed = false;
  /// The next frame the callback hands to the device: the sound clock.
  std::atomic<std::int64_t> next_frame{0};
  /// Set when the device asked for sound after the last frame of the media.
  std::atomic<bool> drained{false};

  Mode mode = Mode::kStopped;
  /// The steady clock of media without sound: the position at `started`, or the position while halted.
  std::int32_t clock_ms = 0;
  std::chrono::steady_clock::time_point started;
  std::uintptr_t window = 0;
  Rect destination;

  bool HasSound() const { return sound != nullptr; }

  static void Feed(void* userdata, Uint8* stream, int length) {
    auto* self = static_cast<Session*>(userdata);
    const int frames = length / kFrameBytes;
    const std::int64_t first = self->next_frame.load(std::memory_order_relaxed);
    const int count = static_cast<int>(std::clamp<std::int64_t>(self->end_frame - first, 0, frames));
    if (count > 0 && !self->sound->ReadSamples(first, count, reinterpret_cast<std::int16_t*>(stream))) {
      std::memset(stream, 0, static_cast<std::size_t>(count) * kFrameBytes);
    }
    const int rest = std::max(0, length - count * kFrameBytes);
    if (rest > 0)
      std::memset(stream + static_cast<std::ptrdiff_t>(count) * kFrameBytes, 0, static_cast<std::size_t>(rest));
    // The device took every frame before this request: the media has been heard to its end.
    if (count == 0) self->drained.store(true, std::memory_order_release);
    self->next_frame.store(first + count, std::memory_order_release);
  }
};

MediaPlayer::MediaPlayer() = default;

MediaPlayer::~MediaPlayer() {
  std::lock_guard<std::mutex> lock(mutex_);
  Close();
}

bool MediaPlayer::SendString(const std::string& command, std::string* reply) {
  if (reply) reply->clear();
  std::lock_guard<std::mutex> lock(mutex_);
  return Run(command, reply);
}

bool MediaPlayer::Run(const std::string& command, std::string* reply) {
  const auto words = Words(command);
  if (!words || words->size() < 2) return false;
  const std::vector<std::string>& w = *words;
  const std::string& verb = w[0];

  if (Is(verb, kOpen)) {
    if (w.size() != 4 || !Is(w[2], kAlias)) return false;
    return Open(w[1], w[3]);
  }
  // Every other command names the open alias second.
  if (!session_ || Lower(w[1]) != Lower(session_->alias)) return false;
  Session& s = *session_;
  const std::size_t n = w.size();

  if (Is(verb, kSet)) {
    // Milliseconds is the one time format the player keeps.
    return n == 5 && Is(w[2], kTime) && Is(w[3], kFormat) && (Is(w[4], kMilliseconds) || Is(w[4], kMs));
  }
  if (Is(verb, kWindow)) {
    if (n != 4 || !Is(w[2], kHandle)) return false;
    const auto handle = Number(w[3]);
    if (!handle || *handle == 0) return false;
    s.window = static_cast<std::uintptr_t>(*handle);
    return true;
  }
  if (Is(verb, kPut)) {
    if (n != 8 || !Is(w[2], kDestination) || !Is(w[3], kAt)) return false;
    std::int64_t v[4];
    for (int i = 0; i < 4; ++i) {
      const auto number = Number(w[static_cast<std::size_t>(4 + i)]);
      if (!number) return false;
      v[i] = *number;
    }
    if (v[2] < 0 || v[3] < 0) return false;
    s.destination = Rect{static_cast<std::int32_t>(v[0]), static_cast<std::int32_t>(v[1]),
                         static_cast<std::int32_t>(v[0] + v[2]), static_cast<std::int32_t>(v[1] + v[3])};
    return true;
  }
  if (Is(verb, kPlay)) {
    Refresh();
    if (n == 2) return Play(PositionMs());
    if (n != 4 || !Is(w[2], kFrom)) return false;
    const auto from = Number(w[3]);
    if (!from || *from < 0) return false;
    return Play(static_cast<std::int32_t>(std::min<std::int64_t>(*from, s.length_ms)));
  }
  if (Is(verb, kPause)) {
    if (n != 2) return false;
    Refresh();
    if (s.mode == Mode::kPlaying) Halt(Mode::kPaused);
    return true;
  }
  if (Is(verb, kResume)) {
    if (n != 2) return false;
    Refresh();
    return s.mode != Mode::kPaused || Play(PositionMs());
  }
  if (Is(verb, kStop)) {
    if (n != 2) return false;
    Refresh();
    if (s.mode != Mode::kStopped) Halt(Mode::kStopped);
    return true;
  }
  if (Is(verb, kClose)) {
    if (n != 2) return false;
    Close();
    return true;
  }
  if (Is(verb, kStatus)) {
    if (n != 3) return false;
    Refresh();
    std::string answer;
    if (Is(w[2], kMode)) {
      if (s.device_failed) {
        answer = player_mode::kNotReady;
      } else {
        answer = s.mode == Mode::kPlaying  ? player_mode::kPlaying
                 : s.mode == Mode::kPaused ? player_mode::kPaused
                                           : player_mode::kStopped;
      }
    } else if (Is(w[2], kPosition)) {
      answer = std::to_string(PositionMs());
    } else if (Is(w[2], kLength)) {
      answer = std::to_string(s.length_ms);
    } else {
      return false;
    }
    if (reply) *reply = answer;
    return true;
  }
  return false;
}

bool MediaPlayer::Open(const std::string& path, const std::string& alias) {
  if (session_) return false;  // one alias at a time
  PlaybackMediaOpener opener;
  {
    std::lock_guard<std::mutex> lock(OpenerMutex());
    opener = Opener();
  }
  if (!opener || path.empty()) return false;
  std::unique_ptr<PlaybackMedia> media = opener(path);
  if (!media || (!media->HasAudio() && !media->HasVideo())) return false;

  auto s = std::make_unique<Session>();
  s->alias = alias;
  s->length_ms = std::max<std::int32_t>(0, media->LengthMs());
  s->end_frame = FrameOfMs(s->length_ms);
  const bool video = media->HasVideo();
  if (media->HasAudio()) {
    s->sound = std::move(media);
    if (video) s->pictures = opener(path);
  } else {
    s->pictures = std::move(media);
  }
  session_ = std::move(s);
  return true;
}

bool MediaPlayer::Play(std::int32_t from_ms) {
  Session& s = *session_;
  if (s.HasSound()) {
    if (s.device == 0) {
      s.device = OpenDevice(&Session::Feed, &s);
      s.device_failed = s.device == 0;
      if (s.device_failed) return false;
    }
    SDL_LockAudioDevice(s.device);
    s.next_frame.store(FrameOfMs(from_ms), std::memory_order_relaxed);
    s.drained.store(false, std::memory_order_relaxed);
    SDL_UnlockAudioDevice(s.device);
    SDL_PauseAudioDevice(s.device, 0);
  } else {
    s.clock_ms = from_ms;
    s.started = std::chrono::steady_clock::now();
  }
  s.mode = Mode::kPlaying;
  return true;
}

void MediaPlayer::Halt(Mode mode) {
  Session& s = *session_;
  if (s.device != 0) {
    SDL_PauseAudioDevice(s.device, 1);
  } else {
    s.clock_ms = PositionMs();
  }
  s.mode = mode;
}

void MediaPlayer::Close() {
  if (!session_) return;
  if (session_->device != 0) CloseDevice(session_->device);
  session_.reset();
}

void MediaPlayer::Refresh() {
  Session& s = *session_;
  if (s.mode != Mode::kPlaying) return;
  const bool ended = s.HasSound() ? s.drained.load(std::memory_order_acquire) : PositionMs() >= s.length_ms;
  if (ended) Halt(Mode::kStopped);
}

std::int32_t MediaPlayer::PositionMs() const {
  const Session& s = *session_;
  if (s.HasSound()) {
    const std::int64_t frame = std::min(s.next_frame.load(std::memory_order_acquire), s.end_frame);
    return static_cast<std::int32_t>(frame * kMsPerSecond / kPlaybackRate);
  }
  if (s.mode != Mode::kPlaying) return s.clock_ms;
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - s.started).count();
  return static_cast<std::int32_t>(std::min<std::int64_t>(s.clock_ms + elapsed, s.length_ms));
}

std::unique_ptr<Surface> MediaPlayer::CurrentFrame() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!session_ || !session_->pictures) return nullptr;
  Refresh();
  Surface* frame = session_->pictures->FrameAt(PositionMs());
  return frame ? DuplicateSurface(frame) : nullptr;
}

std::uintptr_t MediaPlayer::WindowHandle() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return session_ ? session_->window : 0;
}

Rect MediaPlayer::Destination() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return session_ ? session_->destination : Rect{};
}

}  // namespace corvex
