// The choices of the RealMedia options dialog and the rules that keep them consistent. The rules work on a
// plain picture of the dialog's controls, so that the dialog only mirrors them and tests drive them
// without a window.
#pragma once

#include <array>
#include <cstdint>

namespace corvex::rm {

/// The audiences a make can target, in the order of the dialog's check boxes.
enum Target : int { k28K, k56K, kDualIsdn, kCorporateLan, k256K, k384K, k512K };
inline constexpr int kTargetCount = 7;
/// The engine's audience number of each target, in target order.
inline constexpr std::array<std::int32_t, kTargetCount> kTargetAudience = {0, 1, 3, 5, 6, 7, 8};
inline constexpr std::array<const char*, kTargetCount> kTargetLabel = {"28K",  "56K",  "Dual ISDN", "Corporate LAN",
                                                                       "256K", "384K", "512K"};

inline constexpr std::array<const char*, 4> kAudioFormatLabel = {"Voice", "Voice Background", "Music", "Music Stereo"};
inline constexpr std::array<const char*, 4> kVideoQualityLabel = {"Normal", "Smooth Motion", "Sharp Image",
                                                                  "Slideshow"};
// What a combo box without a selection reads as.
inline constexpr std::int32_t kAudioFormatFallback = 2;
inline constexpr std::int32_t kVideoQualityFallback = 0;

/// The options of the RealMedia writer; they last as long as the writer, from make to make.
struct RealMediaOptions {
  std::uint8_t multi_rate = 0;  ///< 0 "Single Rate", 1 "Multi Rate Surestream"
  std::uint8_t reserved = 1;
  std::array<std::uint8_t, kTargetCount> targets = {0, 1, 0, 0, 0, 0, 0};
  std::int32_t audio_content = 2;  ///< index into kAudioFormatLabel
  std::int32_t video_quality = 0;  ///< index into kVideoQualityLabel
};

/// The state of the dialog's controls. A combo box's selection is an item index, or −1 for none; each item
/// carries its index as data.
struct OptionControls {
  bool multi_rate = false;  ///< which of the two radio buttons is on
  std::array<bool, kTargetCount> checked = {};
  int audio_selection = -1;
  int video_selection = -1;
};

/// What the dialog does with its record and its controls on each user action.
class RealMediaOptionsRules {
 public:
  explicit RealMediaOptionsRules(RealMediaOptions& record) : record_(record) {}

  const OptionControls& controls() const { return controls_; }
  /// For the dialog, to copy what the user changed before telling the rules which control it was.
  OptionControls& mutable_controls() { return controls_; }
  const RealMediaOptions& record() const { return record_; }

  /// The dialog opens: both lists filled with their first items selected, the target rule applied and the
  /// record shown.
  void Opened();
  /// The user clicked target check box `target`; its check mark has already flipped in the controls.
  void TargetClicked(int target);
  /// The user chose "Single Rate" (false) or "Multi Rate Surestream" (true).
  void RateClicked(bool multi_rate);
  /// The user picked an item (or −1 for none) in the audio format or the video quality list.
  void AudioFormatChanged(int selection);
  void VideoQualityChanged(int selection);

  /// At most one target in single rate, and never none: 56K stands in for a choice that breaks the rule.
  static void ApplyTargetRule(RealMediaOptions& record);

 private:
  void ReadControls();
  void ShowRecord();

  RealMediaOptions& record_;
  OptionControls controls_;
};

}  // namespace corvex::rm
