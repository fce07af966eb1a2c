// Composition speed at 800 × 600: N full-frame still layers, semi-transparent (alpha 127 after the
// opacity shift) or opaque, composed as the make composes them.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/allocation_count.h"
#include "model/clip.h"
#include "platform/row_slicer.h"
#include "render/blend.h"
#include "render/compositor.h"

namespace {

using corvex::Clip;

std::unique_ptr<Clip> Project(int layers, double opacity) {
  auto root = Clip::MakeDetachedRoot();
  root->SetVideoFormat(86);  // 800 × 600
  for (int i = 0; i < layers; ++i) {
    auto c = std::make_unique<Clip>();
    c->DeclareClipVariables(false);
    auto picture = corvex::Surface::Create(800, 600);
    // Opaque pictures of a different colour each; the opacity shift makes them see-through.
    corvex::FillRectangle(picture.get(), 0, 0, 800, 600, 0xFF000000u | (0x203040u * static_cast<unsigned>(i + 1)));
    c->SetPicture(std::move(picture));
    c->Variables().SetKey(corvex::kVarPreEffectOpacity, 0, opacity);
    c->Record().track = i;
    root->AddSubClip(std::move(c));
  }
  root->Apply();
  root->SetCurrentTime(0);
  return root;
}

void BM_Compose(benchmark::State& state) {
  const int layers = static_cast<int>(state.range(0));
  const bool opaque = state.range(1) != 0;
  auto root = Project(layers, opaque ? 1.0 : -0.5);
  corvex::ComposeArrangement(*root, corvex::kComposeMake);  // the first frame may set things up
  const long long before = corvex::bench::Allocations();
  for (auto _ : state) corvex::ComposeArrangement(*root, corvex::kComposeMake);
  state.counters["allocs_per_frame"] =
      static_cast<double>(corvex::bench::Allocations() - before) / static_cast<double>(state.iterations());
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel(opaque ? "opaque" : "semi-transparent");
}
BENCHMARK(BM_Compose)
    ->ArgsProduct({{1, 4, 8}, {0, 1}})
    ->ArgNames({"layers", "opaque"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

/// The blend inner loop against a plain copy of the same pixels (memory bandwidth is the limit).
void BM_BlendRows(benchmark::State& state) {
  auto src = corvex::Surface::Create(800, 600);
  auto dst = corvex::Surface::Create(800, 600);
  corvex::FillRectangle(src.get(), 0, 0, 800, 600, 0x80406080u);
  const corvex::Rect r{0, 0, 800, 600};
  for (auto _ : state) corvex::BlendStretch(src.get(), r, dst.get(), r, true);
  state.SetBytesProcessed(state.iterations() * 800 * 600 * 4);
}
BENCHMARK(BM_BlendRows)->UseRealTime();

void BM_CopyRows(benchmark::State& state) {
  auto src = corvex::Surface::Create(800, 600);
  auto dst = corvex::Surface::Create(800, 600);
  const corvex::Rect r{0, 0, 800, 600};
  for (auto _ : state) corvex::BlendStretch(src.get(), r, dst.get(), r, false);
  state.SetBytesProcessed(state.iterations() * 800 * 600 * 4);
}
BENCHMARK(BM_CopyRows)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // --threads=N: how many threads share each pixel loop (1 by default, as FFmpeg's single-threaded run).
  int threads = 1;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]).rfind("--threads=", 0) == 0) {
      threads = std::atoi(argv[i] + 10);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  corvex::SetRenderThreads(threads);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  corvex::SetRenderThreads(1);
  return 0;
}
