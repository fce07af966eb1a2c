/*
 * Keeps the options record and the dialog's controls in step under one rule. There must be at
 * least one target audience, and only one unless multi rate is on. Each user action arrives as a
 * call naming what changed. ReadControls copies the controls into the record, ApplyTargetRule
 * corrects it, and ShowRecord copies the corrected record back for the dialog to show.
 */
#include "realmedia_options.h"

namespace corvex::rm {

namespace {

/// The list item whose data is `value`, or −1 when none has it.
template <std::size_t N>
int ItemWithData(const std::array<const char*, N>&, std::int32_t value) {
  // The item for a value is the value itself when it is a valid index: with four labels, 3 gives 3
  // and 4 gives −1.
  return value >= 0 && value < static_cast<std::int32_t>(N) ? value : -1;
}

}  // namespace

void RealMediaOptionsRules::ApplyTargetRule(RealMediaOptions& record) {
  int count = 0;
  for (std::uint8_t on : record.targets) count += on != 0 ? 1 : 0;
  // Single rate with two targets checked, or any rate with none checked, both end with 56K as the
  // only target.
  if (count == 0 || (record.multi_rate == 0 && count > 1)) {
    record.targets.fill(0);
    record.targets[k56K] = 1;
  }
}

void RealMediaOptionsRules::Opened() {
  controls_.audio_selection = 0;
  controls_.video_selection = 0;
  ApplyTargetRule(record_);
  ShowRecord();
}

void RealMediaOptionsRules::TargetClicked(int target) {
  if (target < 0 || target >= kTargetCount) return;
  if (controls_.multi_rate) {
    ReadControls();
  } else {
    // In single rate a click makes that target the only one, even when the click had just
    // unchecked its box.
    record_.targets.fill(0);
    record_.targets[static_cast<std::size_t>(target)] = 1;
  }
  ApplyTargetRule(record_);
  ShowRecord();
}

void RealMediaOptionsRules::RateClicked(bool multi_rate) {
  controls_.multi_rate = multi_rate;
  ReadControls();
  ApplyTargetRule(record_);
  ShowRecord();
}

void RealMediaOptionsRules::AudioFormatChanged(int selection) {
  controls_.audio_selection = selection;
  // No ShowRecord follows, since the combo box already shows this choice.
  ReadControls();
}

void RealMediaOptionsRules::VideoQualityChanged(int selection) {
  controls_.video_selection = selection;
  ReadControls();
}

void RealMediaOptionsRules::ReadControls() {
  record_.multi_rate = controls_.multi_rate ? 1 : 0;
  for (int i = 0; i < kTargetCount; ++i) {
    record_.targets[static_cast<std::size_t>(i)] = controls_.checked[static_cast<std::size_t>(i)] ? 1 : 0;
  }
  // Each item's data is its index, so a selection reads as itself.
  record_.audio_content = controls_.audio_selection >= 0 ? controls_.audio_selection : kAudioFormatFallback;
  record_.video_quality = controls_.video_selection >= 0 ? controls_.video_selection : kVideoQualityFallback;
}

void RealMediaOptionsRules::ShowRecord() {
  for (int i = 0; i < kTargetCount; ++i) {
    controls_.checked[static_cast<std::size_t>(i)] = record_.targets[static_cast<std::size_t>(i)] != 0;
  }
  controls_.multi_rate = record_.multi_rate != 0;
  controls_.audio_selection = ItemWithData(kAudioFormatLabel, record_.audio_content);
  controls_.video_selection = ItemWithData(kVideoQualityLabel, record_.video_quality);
}

}  // namespace corvex::rm
