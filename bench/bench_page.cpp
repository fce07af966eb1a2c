// Drawing the window's time line: the arrangement page with 8, 64 and 512 clips, each with a picture for
// its strip's thumbnail, laid out and drawn as one redraw of a 1,024 × 768 page. The budget a redraw must
// stay under is one frame of a 60 Hz screen (16 ms); the counters give the time and its share of it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/global_settings.h"
#include "model/clip.h"
#include "platform/page_painter.h"
#include "platform/page_surface.h"
#include "platform/surface.h"
#include "ui/arrangement_page.h"
#include "ui/arrangement_painter.h"

namespace {

using corvex::Clip;

constexpr double kBudgetMs = 16.0;

std::unique_ptr<Clip> ProjectOf(int clips) {
  auto root = Clip::MakeDetachedRoot();
  const int lanes = clips <= 8 ? clips : 16;
  for (int i = 0; i < clips; ++i) {
    auto c = std::make_unique<Clip>();
    c->SetName("clip " + std::to_string(i));
    auto picture = corvex::Surface::Create(320, 240);
    for (int y = 0; y < 240; ++y) {
      for (int x = 0; x < 320; ++x) picture->Row(y)[x] = 0xFF000000u | static_cast<std::uint32_t>(x * 800 + y + i);
    }
    c->SetPicture(std::move(picture));
    c->Record().track = i % lanes;
    c->SetRange((i / lanes) * 2000, 1900);
    root->AddSubClip(std::move(c));
  }
  root->Apply();
  root->SetCurrentTime(root->GetLength() / 3);
  return root;
}

void BM_DrawArrangement(benchmark::State& state) {
  auto root = ProjectOf(static_cast<int>(state.range(0)));
  corvex::ArrangementPage page(*root);
  page.LayOut(1024, 768);
  page.FitLanes();
  corvex::PageSurface surface;
  surface.Resize(1024, 768);
  double total_ms = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    page.LayOut(1024, 768);
    corvex::PagePainter painter(surface);
    corvex::PaintArrangement(painter, page);
    benchmark::DoNotOptimize(surface.Row(400)[500]);
    total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["ms_per_redraw"] = benchmark::Counter(total_ms, benchmark::Counter::kAvgIterations);
  state.counters["share_of_16ms"] = benchmark::Counter(total_ms / kBudgetMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrawArrangement)
    ->ArgName("clips")
    ->Arg(8)
    ->Arg(64)
    ->Arg(512)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Offscreen drawing, and preferences kept away from the user's own.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const auto config = std::filesystem::temp_directory_path() / ("corvex-bench-page-" + std::to_string(getpid()));
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(config);
  return 0;
}
