/*
 * Turns a millisecond range and frame rate into frame times and per-frame sound sizes, with both
 * taken from the same whole-millisecond frame times.
 */
#include "export/make_timing.h"

#include <algorithm>
#include <cmath>

#include "render/audio_mixer.h"

namespace corvex {

MakeTiming MakeTimingOf(std::int32_t start, std::int32_t end, int fps) {
  MakeTiming timing;
  timing.start = start;
  const std::int64_t duration = static_cast<std::int64_t>(end) - start;
  if (duration <= 0 || fps <= 0) return timing;
  // A range from a very negative start to a very positive end can exceed 32 bits; it is capped.
  timing.duration = static_cast<std::int32_t>(std::min<std::int64_t>(duration, INT32_MAX));
  // For example, 30 fps over 1001 ms gives 30.03, so 30 frames.
  const double frames = std::trunc(fps * (timing.duration / 1000.0));
  timing.frames = static_cast<std::int32_t>(std::clamp(frames, 0.0, static_cast<double>(INT32_MAX)));
  return timing;
}

std::int32_t MakeTiming::FrameTime(std::int64_t i) const {
  if (frames <= 0) return start;
  i = std::clamp<std::int64_t>(i, 0, frames);
  // duration × i stays below 2^31 × 2^31: a 64-bit product cannot overflow.
  return static_cast<std::int32_t>(start + static_cast<std::int64_t>(duration) * i / frames);
}

std::size_t MakeTiming::AudioBytes(std::int64_t i) const {
  // The last frame's sound ends at FrameTime(frames), the range's end.
  if (i < 0 || i >= frames) return 0;
  return IntervalBytes(FrameTime(i), FrameTime(i + 1));
}

}  // namespace corvex
