// The persistent settings of a clip: one fixed 5800-byte block that lives inside the clip and is written to
// the project file unchanged. Integers are little-endian; the project builds for little-endian hosts only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/time_grid.h"

namespace corvex {

// Capacity of each effect chain and the length of both effect-type arrays: 64 four-byte entries
// take 256 bytes, the 580 to 836 step asserted below.
inline constexpr int kMaxEffects = 64;
inline constexpr int kLocatorCount = 8;
inline constexpr std::size_t kClipRecordSize = 5800;
// The name runs from offset 4 to 260, where media_path begins.
inline constexpr std::size_t kNameSize = 256;
// The path runs from offset 260 to 520, where start begins.
inline constexpr std::size_t kPathSize = 260;

/// The clip record byte for byte.
struct ClipRecord {
  std::uint32_t record_length;
  char name[kNameSize];
  char media_path[kPathSize];  ///< for the root clip: the project file's path
  std::int32_t start;
  std::int32_t length;
  std::int32_t offset;
  std::int32_t view_span;
  std::int32_t view_start;
  std::int32_t make_start;
  std::int32_t make_end;
  std::int32_t import_marker;  ///< 10000 when a media clip was imported; never read
  std::int32_t track;
  std::int32_t audio_mute;
  std::int32_t video_mute;
  std::int32_t sub_clip_count;
  std::int32_t container;
  // The video count comes before the audio count, but the audio type array comes before the video
  // one.
  std::int32_t video_effect_count;
  std::int32_t audio_effect_count;
  std::int32_t audio_effect_types[kMaxEffects];
  std::int32_t video_effect_types[kMaxEffects];
  std::int32_t reserved1;
  // The grid takes bytes 1096 to 1119 (24 bytes). Its fields sit at +8, +12, +16 and +20, as the
  // asserts below require.
  GridSettings grid;
  // Eight four-byte locators fill bytes 1120 to 1151.
  std::int32_t locators[kLocatorCount];
  std::int32_t audio_master_index;
  std::int32_t audio_format;
  std::int32_t video_format;
  std::int32_t frame_rate;
  std::int32_t make_audio;
  // A single byte at 1172; reserved2 pads three bytes so that type falls on the four-byte boundary
  // at 1176.
  std::uint8_t auto_adjust;
  std::uint8_t reserved2[3];
  std::int32_t type;
  // 5800 − 1180 = 4620 bytes fill the record out to its fixed size.
  std::uint8_t reserved3[4620];
};

// Each offset is pinned, so any reorder, resize or padding change stops the build rather than
// shifting fields against stored project files.
static_assert(sizeof(ClipRecord) == kClipRecordSize);
static_assert(offsetof(ClipRecord, record_length) == 0);
static_assert(offsetof(ClipRecord, name) == 4);
static_assert(offsetof(ClipRecord, media_path) == 260);
static_assert(offsetof(ClipRecord, start) == 520);
static_assert(offsetof(ClipRecord, length) == 524);
static_assert(offsetof(ClipRecord, offset) == 528);
static_assert(offsetof(ClipRecord, view_span) == 532);
static_assert(offsetof(ClipRecord, view_start) == 536);
static_assert(offsetof(ClipRecord, make_start) == 540);
static_assert(offsetof(ClipRecord, make_end) == 544);
static_assert(offsetof(ClipRecord, import_marker) == 548);
static_assert(offsetof(ClipRecord, track) == 552);
static_assert(offsetof(ClipRecord, audio_mute) == 556);
static_assert(offsetof(ClipRecord, video_mute) == 560);
static_assert(offsetof(ClipRecord, sub_clip_count) == 564);
static_assert(offsetof(ClipRecord, container) == 568);
static_assert(offsetof(ClipRecord, video_effect_count) == 572);
static_assert(offsetof(ClipRecord, audio_effect_count) == 576);
static_assert(offsetof(ClipRecord, audio_effect_types) == 580);
static_assert(offsetof(ClipRecord, video_effect_types) == 836);
static_assert(offsetof(ClipRecord, reserved1) == 1092);
static_assert(offsetof(ClipRecord, grid) == 1096);
// The layout of GridSettings is part of the block, so its inner offsets are checked here too.
static_assert(offsetof(ClipRecord, grid) + offsetof(GridSettings, unit_size) == 1104);
static_assert(offsetof(ClipRecord, grid) + offsetof(GridSettings, units_per_bar) == 1108);
static_assert(offsetof(ClipRecord, grid) + offsetof(GridSettings, quantize) == 1112);
static_assert(offsetof(ClipRecord, grid) + offsetof(GridSettings, reserved) == 1116);
static_assert(offsetof(ClipRecord, locators) == 1120);
static_assert(offsetof(ClipRecord, audio_master_index) == 1152);
static_assert(offsetof(ClipRecord, audio_format) == 1156);
static_assert(offsetof(ClipRecord, video_format) == 1160);
static_assert(offsetof(ClipRecord, frame_rate) == 1164);
static_assert(offsetof(ClipRecord, make_audio) == 1168);
static_assert(offsetof(ClipRecord, auto_adjust) == 1172);
static_assert(offsetof(ClipRecord, reserved2) == 1173);
static_assert(offsetof(ClipRecord, type) == 1176);
static_assert(offsetof(ClipRecord, reserved3) == 1180);

}  // namespace corvex
