// The "RealMedia(tm)" writer: it encodes nothing itself but configures the build engine library from the
// make's settings and its own options, and hands every picture and sound block to the engine's pins.
#pragma once

#include <cstdint>
#include <string>

#include "build_engine.h"
#include "export/corvex_export.h"
#include "realmedia_options.h"

namespace corvex::rm {

/// Bytes of the access-path block handed to the engine.
inline constexpr std::size_t kAccessPathBlockSize = 2048;
/// The bitmap header in front of the pixels of the picture buffer.
inline constexpr std::size_t kBitmapHeaderSize = 40;

/// The access-path block for a program in `program_folder` (with its trailing slash).
std::string AccessPathBlock(const std::string& program_folder);
/// The folder of the running program, with its trailing slash.
std::string ProgramFolder();

class RealMediaWriter final : public OutputWriter {
 public:
  /// Loads the engine from `engine_path`, or when that is null from the program's folder and then by the
  /// system's library search, and creates it. Without it the writer is not available.
  explicit RealMediaWriter(const char* engine_path = nullptr);
  ~RealMediaWriter();

  /// Whether the engine was loaded and created, so that the writer can be handed out.
  bool Available() const { return engine_ != nullptr; }

  int Open(void* owner_window) override;
  int Close() override;
  std::uint8_t ShowOptions(void* owner_window) override;
  int WriteVideoFrame(std::int32_t time_ms, const ExportFrame* frame) override;
  int WriteAudioBlock(std::int32_t time_ms, const void* samples, std::int32_t bytes) override;
  bool SupportsAudio() override { return true; }
  bool SupportsVideo() override { return true; }
  const char* DefaultExtension(bool video_on, bool audio_on) override;

  RealMediaOptions& options() { return options_; }
  /// The picture buffer: the bitmap header, then the pixels of the last frame written.
  const std::uint8_t* video_buffer() const { return video_buffer_; }

 private:
  bool SetUpEncoder();
  bool FindPins();
  bool DescribeClip();
  bool SetTargets();
  bool SetUpAudioPin();
  bool SetUpVideoPin();
  void TearDown();
  void UnloadEngine();

  void* engine_module_ = nullptr;
  BuildEngine* engine_ = nullptr;
  int encoder_open_ = 0;
  std::uint8_t* video_buffer_ = nullptr;
  int audio_on_ = 0;
  int video_on_ = 0;
  // Events and image maps are never made, but their pins are looked for in the same way.
  int event_pin_wanted_ = 0;
  int image_map_pin_wanted_ = 0;
  ClipProperties* clip_properties_ = nullptr;
  TargetSettings* target_settings_ = nullptr;
  InputPin* audio_pin_ = nullptr;
  InputPin* video_pin_ = nullptr;
  InputPin* event_pin_ = nullptr;
  InputPin* image_map_pin_ = nullptr;
  MediaSample* video_sample_ = nullptr;
  MediaSample* audio_sample_ = nullptr;
  ClassFactory* class_factory_ = nullptr;
  VideoPinProperties* video_pin_properties_ = nullptr;
  AudioPinProperties* audio_pin_properties_ = nullptr;
  RealMediaOptions options_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
};

}  // namespace corvex::rm
