#include "effects/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/ids.h"
#include "effects/catalogue.h"

namespace corvex {
namespace {

struct Key {
  StringId id;
  std::int32_t time;
  double value;
};

/// A "Volume/Pan" effect with `keys`, its current time at `now`.
std::unique_ptr<Effect> VolumePan(std::initializer_list<Key> keys, std::int32_t now = 0) {
  auto made = CreateAudioEffect(kEffectVolumePan, nullptr, nullptr, nullptr);
  auto* effect = dynamic_cast<Effect*>(made.get());
  if (!effect) return nullptr;
  made.release();
  for (const Key& k : keys) effect->Variables().SetKey(k.id, k.time, k.value);
  effect->SetCurrentTime(now);
  return std::unique_ptr<Effect>(effect);
}

/// Runs the effect over `samples` (interleaved left, right); the destination starts as a different pattern, so
/// a frame left unwritten shows.
std::vector<std::int16_t> Apply(Effect& effect, const std::vector<std::int16_t>& samples) {
  std::vector<std::int16_t> out(samples.size(), 0x5A5A);
  EXPECT_EQ(effect.ProcessAudio(samples.data(), out.data(), samples.size() * sizeof(std::int16_t)), 1);
  return out;
}

std::vector<std::int16_t> RandomSamples(std::size_t count, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  std::vector<std::int16_t> samples(count);
  for (std::int16_t& s : samples) s = static_cast<std::int16_t>(sample(random));
  // The ends of the range are where a wrong rounding or a clamp would show.
  samples[0] = -32768;
  samples[1] = 32767;
  return samples;
}

TEST(VolumePan, DefaultsCopyTheBlockUnchanged) {
  auto effect = VolumePan({});
  const std::vector<std::int16_t> samples = RandomSamples(2 * 1000, 7);
  EXPECT_EQ(Apply(*effect, samples), samples);
}

TEST(VolumePan, ScalesEachChannelByTheVolumeAndItsPanGainTruncatingTowardZero) {
  struct Case {
    double volume, pan;
    std::int16_t left_in, right_in;
    std::int16_t left_out, right_out;
  };
  const Case cases[] = {
      // Pan 0.5 keeps the right channel and halves the left: left = trunc(x·0.25), right = trunc(x·0.5).
      {0.5, 0.5, 1001, 1001, 250, 500},
      {0.5, 0.5, -1001, -1001, -250, -500},
      {0.5, 0.5, 32767, -32768, 8191, -16384},
      {0.5, 0, -3, -3, -1, -1},  // −1.5 truncates toward zero
      {0.5, 0, 3, 1, 1, 0},
      {1, -1, 12345, 12345, 12345, 0},   // full left
      {1, 1, 12345, -12345, 0, -12345},  // full right
      {1, -0.25, 1000, 1000, 1000, 750},
      {0, 0, 32767, -32768, 0, 0},
      {1, 0, -32768, 32767, -32768, 32767},
      {0.75, 0.5, 1000, -1000, 375, -750},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("volume " + std::to_string(c.volume) + " pan " + std::to_string(c.pan) + " in " +
                 std::to_string(c.left_in) + "/" + std::to_string(c.right_in));
    auto effect = VolumePan({{kVarVolume, 0, c.volume}, {kVarPan, 0, c.pan}});
    const std::vector<std::int16_t> out = Apply(*effect, {c.left_in, c.right_in, c.left_in, c.right_in});
    EXPECT_EQ(out, (std::vector<std::int16_t>{c.left_out, c.right_out, c.left_out, c.right_out}));
  }
}

// Every sample against the plain formula trunc(x × v × g) in floating point, for settings across the ranges.
TEST(VolumePan, EverySampleIsThePlainFormula) {
  const std::vector<std::int16_t> samples = RandomSamples(2 * 5000, 11);
  for (const double volume : {0.0, 0.1, 0.3333, 0.5, 0.999, 1.0}) {
    for (const double pan : {-1.0, -0.7, -0.01, 0.0, 0.25, 0.5, 1.0}) {
      SCOPED_TRACE("volume " + std::to_string(volume) + " pan " + std::to_string(pan));
      auto effect = VolumePan({{kVarVolume, 0, volume}, {kVarPan, 0, pan}});
      const std::vector<std::int16_t> out = Apply(*effect, samples);
      const double left = 1 - std::max(pan, 0.0);
      const double right = 1 - std::max(-pan, 0.0);
      int wrong = 0;
      for (std::size_t i = 0; i < samples.size(); i += 2) {
        wrong += out[i] != static_cast<std::int16_t>(std::trunc(samples[i] * volume * left));
        wrong += out[i + 1] != static_cast<std::int16_t>(std::trunc(samples[i + 1] * volume * right));
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// A volume ramp from 1 at 0 ms to 0 at 1000 ms over one second of sound: frame 0 takes the value at the block's
// start, and the value is taken again after every frame whose index is a multiple of 441, so frames 1 … 441
// sound at 10 ms, 442 … 882 at 20 ms, …, and the last 440 frames at 1000 ms.
TEST(VolumePan, AVolumeRampChangesInTenMillisecondSteps) {
  constexpr std::int16_t kLevel = 10000;
  constexpr std::size_t kFrames = 44100;
  auto effect = VolumePan({{kVarVolume, 0, 1}, {kVarVolume, 1000, 0}});
  const std::vector<std::int16_t> out = Apply(*effect, std::vector<std::int16_t>(2 * kFrames, kLevel));
  struct StepPoint {
    std::size_t frame;
    std::int16_t expected;  // 10,000 × the volume at the step's time
  };
  const StepPoint points[] = {
      {0, 10000},    {1, 9900},     {440, 9900},   {441, 9900},  {442, 9800}, {882, 9800}, {883, 9700},
      {22049, 5000}, {22050, 5000}, {22051, 4900}, {43659, 100}, {43660, 0},  {44099, 0},
  };
  for (const StepPoint& p : points) {
    SCOPED_TRACE("frame " + std::to_string(p.frame));
    EXPECT_EQ(out[2 * p.frame], p.expected);
    EXPECT_EQ(out[2 * p.frame + 1], p.expected);
  }
  // Everywhere the step's value through the plain formula: the value changes only right after the frames
  // 0, 441, 882, …, and there by 100 (a hundredth of the level).
  int changes = 0;
  for (std::size_t i = 0; i < kFrames; ++i) {
    const std::size_t step = (i + kAudioStepFrames - 1) / kAudioStepFrames;
    const double volume = effect->GetValueAt(static_cast<std::int32_t>(10 * step), kVarVolume);
    ASSERT_EQ(out[2 * i], static_cast<std::int16_t>(kLevel * volume * 1.0)) << i;
    if (i > 0 && out[2 * i] != out[2 * i - 2]) {
      ++changes;
      EXPECT_EQ((i - 1) % kAudioStepFrames, 0u) << i;
      EXPECT_NEAR(out[2 * i - 2] - out[2 * i], 100, 1) << i;
    }
  }
  EXPECT_EQ(changes, 100);
}

// The steps count from the effect's current time, which the mixer sets to the time of the block's first frame.
TEST(VolumePan, StepsStartAtTheEffectsCurrentTime) {
  struct Case {
    std::int32_t now;
    std::int16_t first, second, after_second_step;
  };
  const Case cases[] = {
      {0, 1000, 990, 980},
      {500, 500, 490, 480},
      {995, 5, 0, 0},
      {-20, 1000, 1000, 1000},  // before the first key its value holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("now " + std::to_string(c.now));
    auto effect = VolumePan({{kVarVolume, 0, 1}, {kVarVolume, 1000, 0}}, c.now);
    const std::vector<std::int16_t> out = Apply(*effect, std::vector<std::int16_t>(2 * 500, 1000));
    EXPECT_EQ(out[0], c.first);
    EXPECT_EQ(out[2], c.second);
    EXPECT_EQ(out[2 * 441], c.second);
    EXPECT_EQ(out[2 * 442], c.after_second_step);
  }
}

// Only whole frames are written; bytes after the last whole frame stay as they were.
TEST(VolumePan, WritesWholeFramesOnly) {
  auto effect = VolumePan({{kVarVolume, 0, 0.5}});
  const std::vector<std::int16_t> samples = {100, 200, 300, 400, 500};
  std::vector<std::int16_t> out(samples.size(), 7);
  EXPECT_EQ(effect->ProcessAudio(samples.data(), out.data(), 10), 1);
  EXPECT_EQ(out, (std::vector<std::int16_t>{50, 100, 150, 200, 7}));
  EXPECT_EQ(effect->ProcessAudio(samples.data(), out.data(), 0), 1);
}

}  // namespace
}  // namespace corvex
