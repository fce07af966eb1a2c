// Mixing speed: ten minutes of eight overlapping sound clips (six of 44,100 Hz 16-bit stereo, two of 22,050 Hz
// 8-bit mono), mixed as a make at 15 frames per second mixes them: the time set, the load pass and the mix pass
// for every frame's interval, the interval lengths taken from the 44,100-Hz grid. Reports how many times faster
// than real time that runs and what one interval allocates.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "app/ids.h"
#include "bench/allocation_count.h"
#include "effects/catalogue.h"
#include "model/clip.h"
#include "render/audio_mixer.h"

namespace {

using corvex::Clip;

constexpr std::int32_t kProjectMs = 10 * 60 * 1000;
constexpr int kFramesPerSecond = 15;

/// Sound made up in memory: every second of it is the same second of a rising and falling pattern, so reading
/// costs a pointer and the benchmark measures the mixer.
class SyntheticSound : public corvex::MediaSource {
 public:
  SyntheticSound(std::uint32_t rate, int channels, int bits) {
    format_ = corvex::PcmFormat::Of(rate, channels, bits);
    second_.resize(format_.average_bytes_per_second);
    for (std::size_t i = 0; i < second_.size(); ++i) second_[i] = static_cast<std::uint8_t>((i * 13) >> 3);
  }
  bool HasVideo() const override { return false; }
  bool HasAudio() const override { return true; }
  std::int32_t LengthMs() const override { return kProjectMs; }
  const corvex::PcmFormat& AudioFormat() const override { return format_; }
  std::size_t AudioBlockBytes() const override { return second_.size(); }
  const std::uint8_t* ReadAudio(std::int32_t) override { return second_.data(); }

 private:
  corvex::PcmFormat format_;
  std::vector<std::uint8_t> second_;
};

/// Eight clips, each starting a little later than the one before and running to the end; with `effects` every
/// clip runs a Volume/Pan of its own with a volume ramp and a pan.
std::unique_ptr<Clip> Project(bool effects) {
  auto root = Clip::MakeDetachedRoot();
  root->SetRange(0, kProjectMs);
  for (int i = 0; i < 8; ++i) {
    auto clip = std::make_unique<Clip>();
    const std::int32_t start = i * 1337;
    clip->SetRange(start, kProjectMs - start);
    clip->Record().track = i;
    const bool mono = i % 4 == 3;
    clip->SetSources(
        nullptr, nullptr,
        mono ? std::make_unique<SyntheticSound>(22050, 1, 8) : std::make_unique<SyntheticSound>(44100, 2, 16));
    if (effects) {
      auto effect = corvex::CreateAudioEffect(corvex::kEffectVolumePan, clip.get(), nullptr, nullptr);
      effect->Variables().SetKey(corvex::kVarVolume, 0, 1.0);
      effect->Variables().SetKey(corvex::kVarVolume, kProjectMs, 0.0);
      effect->Variables().SetKey(corvex::kVarPan, 0, (i - 4) / 4.0);
      clip->AppendEffect(false, std::move(effect));
    }
    root->AddSubClip(std::move(clip));
  }
  root->SetCurrentTime(0);
  return root;
}

/// The buffers a make owns: the mix and the two work buffers, two seconds each.
struct MixBuffers {
  std::vector<std::int16_t> mix = std::vector<std::int16_t>(352800 / 2);
  std::vector<std::int16_t> a = std::vector<std::int16_t>(352800 / 2);
  std::vector<std::int16_t> b = std::vector<std::int16_t>(352800 / 2);
};

/// One frame of a make: the interval from frame `k` to frame `k` + 1. Returns a sample, so nothing is optimised away.
std::int16_t MixFrame(Clip& root, MixBuffers& buffers, std::int64_t k) {
  const auto t0 = static_cast<std::int32_t>(k * 1000 / kFramesPerSecond);
  const auto t1 = static_cast<std::int32_t>((k + 1) * 1000 / kFramesPerSecond);
  const std::size_t bytes = corvex::IntervalBytes(t0, t1);
  root.SetCurrentTime(t0);
  std::fill(buffers.mix.begin(), buffers.mix.begin() + static_cast<std::ptrdiff_t>(bytes / 2), 0);
  corvex::LoadAudio(root, 2);
  corvex::MixAudio(root, buffers.mix.data(), buffers.a.data(), buffers.b.data(), t1 - t0, bytes);
  return buffers.mix[bytes / 4];
}

void BM_MixTenMinutes(benchmark::State& state) {
  const bool effects = state.range(0) != 0;
  auto root = Project(effects);
  MixBuffers buffers;
  constexpr std::int64_t kIntervals = static_cast<std::int64_t>(kProjectMs) * kFramesPerSecond / 1000;
  // Each clip makes its blocks when it is first loaded, shortly before it starts (the last starts at 9.4 s);
  // after that nothing may be allocated.
  for (std::int64_t k = 0; k < 12 * kFramesPerSecond; ++k) MixFrame(*root, buffers, k);
  const long long before = corvex::bench::Allocations();
  for (auto _ : state) {
    for (std::int64_t k = 0; k < kIntervals; ++k) benchmark::DoNotOptimize(MixFrame(*root, buffers, k));
  }
  const double intervals = static_cast<double>(state.iterations()) * static_cast<double>(kIntervals);
  state.counters["allocs_per_interval"] = static_cast<double>(corvex::bench::Allocations() - before) / intervals;
  // Seconds of sound per second of mixing: the real-time factor.
  state.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * (kProjectMs / 1000.0), benchmark::Counter::kIsRate);
  state.SetLabel(effects ? "8 clips, each with Volume/Pan" : "8 clips");
}
BENCHMARK(BM_MixTenMinutes)->Arg(0)->Arg(1)->ArgName("effects")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
