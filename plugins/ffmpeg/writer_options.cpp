/*
 * Holds the per-family rules behind WriterOptions: integer ranges with defaults, named speed lists
 * and the FFV1 layout table. The setters clamp or reject their input, so speed() and layout(),
 * which index their lists without checks, always find an element. Reset, which the constructor
 * calls, puts every field back to its family's default.
 */
#include "writer_options.h"

namespace corvex::ffw {

namespace {

const std::vector<std::string>& X264Presets() {
  static const std::vector<std::string> presets = {"ultrafast", "superfast", "veryfast", "faster",  "fast",
                                                   "medium",    "slow",      "slower",   "veryslow"};
  return presets;
}

const std::vector<std::string>& Vp9Speeds() {
  static const std::vector<std::string> speeds = {"0", "1", "2", "3", "4", "5", "6", "7", "8"};
  return speeds;
}

// Keeps an index inside a list of `count` entries. For example, with 9 entries, 12 becomes 8 and
// -1 becomes 0. An empty list yields 0.
int Clamped(int index, std::size_t count) {
  if (count == 0 || index < 0) return 0;
  return index >= static_cast<int>(count) ? static_cast<int>(count) - 1 : index;
}

}  // namespace

WriterOptions::WriterOptions(Family family) : family_(family) {
  Reset();
}

IntRange WriterOptions::QualityRange() const {
  switch (family_) {
    case Family::kMp4H264: return {0, 51, 23};
    case Family::kWebmVp9: return {0, 63, 32};
    case Family::kFfv1Flac: break;
  }
  // FFV1 has no such setting: a 0–0 range makes every Clamp return 0.
  return {0, 0, 0};
}

const std::vector<std::string>& WriterOptions::SpeedChoices() const {
  // A list with one entry keeps index 0 valid, so speed() still has an element to return for FFV1.
  static const std::vector<std::string> none = {""};
  switch (family_) {
    case Family::kMp4H264: return X264Presets();
    case Family::kWebmVp9: return Vp9Speeds();
    case Family::kFfv1Flac: break;
  }
  return none;
}

void WriterOptions::SetSpeedIndex(int index) {
  speed_index_ = Clamped(index, SpeedChoices().size());
}

// A linear search by exact text. An unknown name returns false and leaves the current index.
bool WriterOptions::SetSpeed(const std::string& name) {
  const auto& choices = SpeedChoices();
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (choices[i] == name) {
      speed_index_ = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

IntRange WriterOptions::AudioBitRateRange() const {
  switch (family_) {
    case Family::kMp4H264: return {32, 512, 160};
    // The 510 ceiling follows from the per-channel limit in the comment, for two channels.
    case Family::kWebmVp9: return {16, 510, 128};  // libopus refuses more than 256 kbit/s per channel
    case Family::kFfv1Flac: break;
  }
  return {0, 0, 0};
}

const std::vector<Ffv1Layout>& WriterOptions::Layouts() {
  // Level 3 with several slices lets the encoder use a thread per slice and a check sum per slice; one
  // slice at level 1 is the most widely readable.
  static const std::vector<Ffv1Layout> layouts = {
      {"Level 3, slices", 3, 0, true},
      {"Level 3, 16 slices", 3, 16, true},
      {"Level 1, one slice", 1, 0, false},
  };
  return layouts;
}

void WriterOptions::SetLayoutIndex(int index) {
  // Families without a layout row always hold index 0, whatever is passed in.
  layout_index_ = HasLayout() ? Clamped(index, Layouts().size()) : 0;
}

void WriterOptions::Reset() {
  quality_ = QualityRange().fallback;
  audio_kbps_ = AudioBitRateRange().fallback;
  speed_index_ = 0;
  // With speed_index_ already at 0, a name missing from the list would still leave a valid index.
  // "medium" is index 5 of the presets; "4" is index 4 of the VP9 speeds.
  if (family_ == Family::kMp4H264) SetSpeed("medium");
  if (family_ == Family::kWebmVp9) SetSpeed("4");
  // Index 0 is "Level 3, slices".
  layout_index_ = 0;
}

}  // namespace corvex::ffw
