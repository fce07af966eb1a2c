// Every video effect of the catalogue on an 800 × 600 area, one thread: megapixels per second and what one
// call allocates. bench/effects_vs_ffmpeg.sh sets these beside FFmpeg's nearest filters.
//   bench_effects [--threads=N] [Google Benchmark options]
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/ids.h"
#include "app/string_table.h"
#include "bench/allocation_count.h"
#include "effects/catalogue.h"
#include "effects/effect.h"
#include "platform/row_slicer.h"

namespace {

using namespace corvex;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
/// Calls timed per effect: each restores the picture first (untimed), so a fixed count keeps the run short.
constexpr int kCalls = 60;

/// A picture with smooth gradients, hard-edged blocks and a little noise, all opaque: keys find both pixels to
/// cut and pixels to keep, filters find both flat parts and edges.
std::unique_ptr<Surface> TestPicture() {
  auto s = Surface::Create(kWidth, kHeight);
  std::uint32_t noise = 12345;
  for (int y = 0; y < kHeight; ++y) {
    std::uint32_t* row = s->Row(y);
    for (int x = 0; x < kWidth; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const std::uint32_t n = (noise >> 28) & 7;
      const bool block = ((x / 100) + (y / 75)) % 2 == 0;
      const std::uint32_t r = block ? 20 + n : (x * 255 / kWidth);
      const std::uint32_t g = block ? 230 - n : (y * 255 / kHeight);
      const std::uint32_t b = block ? 30 + n : ((x + y) * 255 / (kWidth + kHeight));
      row[x] = PackPixel(255, r, g, b);
    }
  }
  return s;
}

/// The values an effect runs with where its defaults would leave the picture alone or do the least work.
struct Setting {
  StringId type;
  StringId variable;
  double value;
};
constexpr Setting kSettings[] = {
    {kEffectRotator, kVarAngle, 30},
    {kEffectWipe, kVarProgress, 0.2},
    {kEffectBlendLoopHorizontal, kVarPatternDisplacement, 0.3},
    {kEffectBlendLoopVertical, kVarPatternDisplacement, 0.3},
    {kEffectSquareRoot, kVarDistortX, 0.5},
    {kEffectSquareRoot, kVarDistortY, -0.5},
    {kEffectRotateX, kVarTopPosition, 0.5},
    {kEffectRotateY, kVarLeftPosition, 0.5},
    {kEffectOpacity, kVarOpacity, -0.3},
    {kEffectAdjuster, kVarAdjustSaturation, 0.5},
    {kEffectAdjuster, kVarAdjustRed, 0.1},
};

bool IsMatrixFilter(StringId type) {
  return type == kEffectBlur || type == kEffectEdgeDetect || type == kEffectKeySmoother;
}

void RunEffect(benchmark::State& state, StringId type, double matrix_size) {
  auto made = CreateVideoEffect(type, nullptr, nullptr, nullptr);
  auto& effect = dynamic_cast<Effect&>(*made);
  for (const Setting& s : kSettings) {
    if (s.type == type) effect.Variables().SetKey(s.variable, 0, s.value);
  }
  // The colour keys cut the green blocks.
  effect.Variables().SetKey(kVarKeyGreen, 0, 0.9);
  effect.Variables().SetKey(kVarKeyRed, 0, 0.08);
  effect.Variables().SetKey(kVarKeyBlue, 0, 0.12);
  if (IsMatrixFilter(type)) effect.Variables().SetKey(kVarMatrixSize, 0, matrix_size);
  effect.SetCurrentTime(0);
  const auto picture = TestPicture();
  auto source = Surface::Create(kWidth, kHeight);
  auto destination = Surface::Create(kWidth, kHeight);
  const auto restore = [&] {
    for (int y = 0; y < kHeight; ++y) {
      std::memcpy(source->Row(y), picture->Row(y), kWidth * sizeof(std::uint32_t));
      std::memcpy(destination->Row(y), picture->Row(y), kWidth * sizeof(std::uint32_t));
    }
  };
  restore();
  effect.Process(source.get(), destination.get(), 0, 0, kWidth, kHeight);  // scratch buffers grow here
  long long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    restore();
    const long long before = corvex::bench::Allocations();
    state.ResumeTiming();
    effect.Process(source.get(), destination.get(), 0, 0, kWidth, kHeight);
    allocations += corvex::bench::Allocations() - before;
  }
  state.counters["mpps"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight / 1e6, benchmark::Counter::kIsRate);
  state.counters["allocs_per_call"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.SetLabel(BuiltInText(type));
}

}  // namespace

int main(int argc, char** argv) {
  int threads = 1;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--threads=", 10) == 0) {
      threads = std::atoi(argv[i] + 10);
    } else {
      rest.push_back(argv[i]);
    }
  }
  SetRenderThreads(threads);
  for (const CatalogueEntry& entry : EffectCatalogue()) {
    if (entry.audio) continue;
    const StringId type = entry.type;
    if (IsMatrixFilter(type)) {
      // Matrix sizes 3, 8, 16 and 32 make windows of 3, 9, 17 and 33.
      for (const int size : {3, 8, 16, 32}) {
        const int window = size | 1;
        benchmark::RegisterBenchmark(
            ("BM_Effect/" + std::to_string(type) + "/window:" + std::to_string(window)).c_str(),
            [type, size](benchmark::State& s) { RunEffect(s, type, size); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(kCalls)
            ->UseRealTime();
      }
    } else {
      benchmark::RegisterBenchmark(("BM_Effect/" + std::to_string(type)).c_str(),
                                   [type](benchmark::State& s) { RunEffect(s, type, 3); })
          ->Unit(benchmark::kMillisecond)
          ->Iterations(kCalls)
          ->UseRealTime();
    }
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SetRenderThreads(1);
  return 0;
}
