// The audio mixer: the sound of one interval of an arrangement as 16-bit stereo samples at 44,100 Hz, built from
// the seconds each media clip keeps of its source and run through each clip's audio-effect chain.
//
// Sound runs on one grid of 44,100 samples per second of the arrangement's time. Every clip keeps its place on
// that grid whatever the intervals are: sample n of the arrangement plays the clip's source frame
// floor((n − D) × R / 44,100), where R is the source's frames per second and D the grid sample of the time at
// which the clip's local time is 0. Consecutive intervals therefore join without a dropped or repeated sample,
// and a clip starts and stops at its own samples, also inside an interval.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/pcm_convert.h"

namespace corvex {

class Clip;

/// Output frames per second; a frame is two 16-bit samples, left first.
inline constexpr std::int64_t kMixRate = kStereoRate;
inline constexpr std::size_t kMixFrameBytes = 4;

/// How long before its start a clip is already loaded: the longest interval a make's work buffers hold (two
/// seconds), so that a clip that begins inside an interval has its first second ready.
inline constexpr std::int32_t kMixLoadAheadMs = 2000;

/// The grid sample at time `t_ms`: floor(t_ms × 44,100 / 1,000), toward minus infinity for negative times.
std::int64_t GridSample(std::int64_t t_ms);
/// The output bytes of the interval from `start_ms` to `end_ms` on the grid; intervals whose lengths come from
/// here meet exactly.
std::size_t IntervalBytes(std::int32_t start_ms, std::int32_t end_ms);

/// The load pass, on a clip whose tree has been given the interval's time: every audible media clip below (or
/// the clip itself) that sounds at its current time, or begins within kMixLoadAheadMs after it, makes sure the six
/// seconds from its current time (rounded down to a second) are in its cache, reading each missing second once.
/// A container loads only its audio master when it has one, otherwise its audible sub-clips in order, and shows
/// each on its progress line. `mode` tells what the caller loads for (a make passes 2); every mode loads alike.
/// False when the clip is not audible, or when a media clip's cache had no block to spare.
bool LoadAudio(Clip& clip, int mode);

/// The mix pass: adds the sound of the interval that starts at the clip's current time (the interval's first
/// output frame is GridSample(current time), the clip's local time being the arrangement's time) to `mix`, in
/// 16-bit two's-complement arithmetic that wraps around. The interval is `length_bytes` / 4 frames; its
/// duration in ms is the caller's description of the same interval (the length, taken from the grid, decides).
/// `work_a` and `work_b` hold at least `length_bytes` each; what they held is lost. Each contributing media
/// clip sounds from its first to its last sample inside the interval and is silent elsewhere in it, and seconds
/// not loaded are silent. False when the clip is not audible (nothing is added) or, for a media clip, when its
/// sound has a format the mixer cannot read.
bool MixAudio(Clip& clip, std::int16_t* mix, std::int16_t* work_a, std::int16_t* work_b, std::int32_t duration_ms,
              std::size_t length_bytes);

}  // namespace corvex
