// The OutputWriter every FFmpeg plug-in hands the program: the settings the program stored turned into an
// encoder of the plug-in's family.
#pragma once

#include "encoder.h"
#include "export/corvex_export.h"
#include "writer_options.h"

namespace corvex::ffw {

class FfmpegWriter final : public OutputWriter {
 public:
  /// `extensions`: for a make with video, and for a sound-only one, with their dots.
  FfmpegWriter(Family family, const char* writer_name, const char* video_extension, const char* audio_extension);

  int Open(void* owner_window) override;
  int Close() override;
  std::uint8_t ShowOptions(void* owner_window) override;
  int WriteVideoFrame(std::int32_t time_ms, const ExportFrame* frame) override;
  int WriteAudioBlock(std::int32_t time_ms, const void* samples, std::int32_t bytes) override;
  bool SupportsAudio() override { return true; }
  bool SupportsVideo() override { return true; }
  const char* DefaultExtension(bool video_on, bool audio_on) override;

 private:
  Family family_;
  const char* video_extension_;
  const char* audio_extension_;
  WriterOptions options_;
  MediaEncoder encoder_;
};

}  // namespace corvex::ffw
