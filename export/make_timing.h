// The times of a make's frames and the sound each frame carries. The frame times come from whole
// milliseconds with one 64-bit product, so a long make neither overflows nor drifts; each frame's sound
// runs from its own first sample on the 44,100 Hz grid to the next frame's, so the blocks join without a
// dropped or repeated sample and the sound lasts exactly as long as the pictures.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvex {

/// The frames of a make range.
struct MakeTiming {
  std::int32_t start = 0;     ///< ms
  std::int32_t duration = 0;  ///< ms, never negative
  std::int32_t frames = 0;    ///< trunc(fps × duration / 1000)

  /// The time of frame `i` (0 … frames): start + duration × i / frames; frame `frames` is the range's end.
  std::int32_t FrameTime(std::int64_t i) const;
  /// The bytes of 16-bit stereo sound frame `i` carries: its grid samples up to the next frame's, times 4.
  std::size_t AudioBytes(std::int64_t i) const;
};

/// The frames of the range `start` … `end` at `fps` frames per second; none for an empty or reversed range or
/// a rate of 0 or less.
MakeTiming MakeTimingOf(std::int32_t start, std::int32_t end, int fps);

}  // namespace corvex
