#include "export/make_timing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>

namespace corvex {
namespace {

TEST(MakeTiming, FrameCountsAndTimes) {
  struct Case {
    std::int32_t start, end;
    int fps;
    std::int32_t frames;
    std::int32_t last_time;  // of frame frames − 1
  };
  const Case cases[] = {
      {0, 2500, 15, 37, 2432},     // 15 × 2.5 = 37.5 frames, truncated
      {0, 1000, 25, 25, 960},      // whole frames: every 40 ms
      {1000, 1999, 30, 29, 1964},  // 29.97 frames
      {500, 500, 15, 0, 500},      // an empty range makes nothing
      {900, 100, 15, 0, 900},      // nor does a reversed one
      {0, 10 * 60 * 1000, 30, 18000, 599966},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "…" + std::to_string(c.end) + " at " + std::to_string(c.fps));
    const MakeTiming t = MakeTimingOf(c.start, c.end, c.fps);
    EXPECT_EQ(t.frames, c.frames);
    if (c.frames > 0) {
      EXPECT_EQ(t.FrameTime(0), c.start);
      EXPECT_EQ(t.FrameTime(c.frames - 1), c.last_time);
      EXPECT_EQ(t.FrameTime(c.frames), c.end);  // the last frame lasts until the end of the range
    }
  }
  EXPECT_EQ(MakeTimingOf(0, 1000, 0).frames, 0);
}

TEST(MakeTiming, TenMinutesAtThirtyFramesGrowSteadily) {
  const MakeTiming t = MakeTimingOf(0, 10 * 60 * 1000, 30);
  for (std::int64_t i = 1; i <= t.frames; ++i) {
    const std::int32_t step = t.FrameTime(i) - t.FrameTime(i - 1);
    ASSERT_TRUE(step == 33 || step == 34) << i;
  }
}

// Each frame's sound runs to the next frame's first sample: the blocks add up to the range's samples, and a
// frame whose time has a fraction of a sample gets the sample that cutting by milliseconds would drop.
TEST(MakeTiming, FramesCarryTheirOwnSamplesAndTogetherTheWholeRange) {
  const MakeTiming t = MakeTimingOf(0, 2500, 15);
  EXPECT_EQ(t.FrameTime(36), 2432);
  EXPECT_EQ(t.AudioBytes(36), 11996u);  // 110,250 − 107,251 = 2,999 sample frames
  EXPECT_EQ(t.AudioBytes(0), 2954u * 4);
  EXPECT_EQ(t.AudioBytes(37), 0u);
  for (const auto& [start, end, fps] :
       {std::tuple{0, 2500, 15}, std::tuple{1234, 98765, 24}, std::tuple{7, 60007, 30}}) {
    const MakeTiming m = MakeTimingOf(start, end, fps);
    std::size_t total = 0;
    for (std::int64_t i = 0; i < m.frames; ++i) total += m.AudioBytes(i);
    const std::int64_t samples =
        (static_cast<std::int64_t>(end) * 44100 / 1000) - (static_cast<std::int64_t>(start) * 44100 / 1000);
    EXPECT_EQ(total, static_cast<std::size_t>(samples) * 4) << start << "…" << end;
  }
}

}  // namespace
}  // namespace corvex
