// The choices a user makes for an FFmpeg writer, and their rules: ranges, defaults, clamping and the named
// lists. Kept free of Qt and FFmpeg so the rules can be checked without a window or an encoder.
#pragma once

#include <string>
#include <vector>

namespace corvex::ffw {

/// The three kinds of file the FFmpeg writers make.
enum class Family { kMp4H264, kWebmVp9, kFfv1Flac };

/// One integer option: its range and default.
struct IntRange {
  int low;
  int high;
  int fallback;
  int Clamp(int value) const { return value < low ? low : value > high ? high : value; }
};

/// The layouts an FFV1 stream may take: its version and how many slices each frame is cut into.
struct Ffv1Layout {
  const char* label;
  int level;
  /// 0 lets the encoder pick; slices allow slice threads and make damage stay local.
  int slices;
  bool slice_crc;
};

class WriterOptions {
 public:
  explicit WriterOptions(Family family);

  Family family() const { return family_; }

  /// Whether the family has a constant-quality setting (x264, VP9), a speed (x264 preset, VP9 cpu-used)
  /// and a lossy audio bit rate (AAC, Opus).
  bool HasQuality() const { return family_ != Family::kFfv1Flac; }
  bool HasAudioBitRate() const { return family_ != Family::kFfv1Flac; }
  bool HasLayout() const { return family_ == Family::kFfv1Flac; }

  /// CRF: x264 0–51 (23), VP9 0–63 (32).
  IntRange QualityRange() const;
  int quality() const { return quality_; }
  void SetQuality(int crf) { quality_ = QualityRange().Clamp(crf); }

  /// x264 presets, fastest first; VP9 cpu-used values "0" (slowest) … "8" as text. Empty for FFV1.
  const std::vector<std::string>& SpeedChoices() const;
  int speed_index() const { return speed_index_; }
  const std::string& speed() const { return SpeedChoices()[static_cast<std::size_t>(speed_index_)]; }
  /// Out-of-range indexes are clamped; a name that is not in the list keeps the current choice.
  void SetSpeedIndex(int index);
  bool SetSpeed(const std::string& name);

  /// Audio bit rate in kbit/s: AAC 32–512 (160), Opus 16–510 (128).
  IntRange AudioBitRateRange() const;
  int audio_kbps() const { return audio_kbps_; }
  void SetAudioKbps(int kbps) { audio_kbps_ = AudioBitRateRange().Clamp(kbps); }

  static const std::vector<Ffv1Layout>& Layouts();
  int layout_index() const { return layout_index_; }
  const Ffv1Layout& layout() const { return Layouts()[static_cast<std::size_t>(layout_index_)]; }
  void SetLayoutIndex(int index);

  /// Puts every option back to its default.
  void Reset();

 private:
  Family family_;
  int quality_ = 0;
  int speed_index_ = 0;
  int audio_kbps_ = 0;
  int layout_index_ = 0;
};

}  // namespace corvex::ffw
