// Project file speed: saving and loading 512 clips with 8 key-framed variables of 100 keys each, and
// evaluating a variable of 10,000 keys.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "model/clip.h"
#include "model/project_file.h"

namespace {

using corvex::Clip;

/// Stands in for the media import: a media clip declares the rectangle variables.
bool DeclaringImport(Clip& clip, const std::string&) {
  // Installed as the media import hook for the load benchmark, so each clip read back declares the
  // same variables its saved clip declared here.
  clip.Variables().DeclareAll(corvex::kRectangleVariables);
  return true;
}

std::unique_ptr<Clip> BigProject() {
  auto root = Clip::MakeDetachedRoot();
  for (int i = 0; i < corvex::kMaxSubClips; ++i) {
    auto c = std::make_unique<Clip>();
    c->SetName("clip " + std::to_string(i));
    c->SetMediaPath("/media/clip.avi");
    DeclaringImport(*c, "");
    for (const corvex::VariableDecl& d : corvex::kRectangleVariables) {
      if (d.kind == corvex::kVarHeading) continue;
      // The 100 keys lie 40 ms apart, at 0 … 3960, with values cycling 0, 0.1 … 0.9; for example k
      // = 13 gives a key at 520 with value 0.3.
      for (int k = 0; k < 100; ++k) c->Variables().SetKey(d.key, k * 40, (k % 10) / 10.0);
    }
    // Starts are staggered by 100 ms, and each 4000-ms range holds all of its clip's keys.
    c->SetRange(i * 100, 4000);
    root->AddSubClip(std::move(c));
  }
  root->Apply();
  return root;
}

std::string BenchFile() {
  return (std::filesystem::temp_directory_path() / "corvex_bench_project.tap").string();
}

void BM_SaveProject(benchmark::State& state) {
  auto root = BigProject();
  const std::string path = BenchFile();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // A new file each time, as a save through a temporary file makes one; truncating an old file instead
    // would make the file system flush it first and measure the disk.
    std::filesystem::remove(path);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    root->Save(f);
    // Read before fclose, the position is the byte count written; the last pass's count feeds the
    // throughput and the file size.
    bytes = static_cast<std::size_t>(std::ftell(f));
    std::fclose(f);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
  std::filesystem::remove(path);
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveProjectToMemory(benchmark::State& state) {
  auto root = BigProject();
  std::size_t bytes = 0;
  for (auto _ : state) {
    char* data = nullptr;
    std::size_t size = 0;
    // The buffer and size are final only after fclose, hence the size is read and the buffer freed
    // after it.
    std::FILE* f = open_memstream(&data, &size);
    root->Save(f);
    std::fclose(f);
    bytes = size;
    std::free(data);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_SaveProjectToMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadProject(benchmark::State& state) {
  corvex::Factories().import_media = DeclaringImport;
  const std::string path = BenchFile();
  {
    auto root = BigProject();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    root->Save(f);
    std::fclose(f);
  }
  const auto bytes = std::filesystem::file_size(path);
  // The same root takes every load; only the reading is timed, not building a new root.
  auto root = Clip::MakeDetachedRoot();
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!root->Load(f)) state.SkipWithError("load failed");
    std::fclose(f);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  corvex::Factories().import_media = nullptr;
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ValueAt10000Keys(benchmark::State& state) {
  corvex::Variable v(corvex::VariableDecl{"IDS_SRC_L", 45, 0, 1, 0, -1, -1, 0});
  // Keys every 10 ms cover 0 … 99,990; the lookup times run from -100 to 100,100, so both times
  // before the first key and times after the last are measured.
  for (int k = 0; k < 10000; ++k) v.SetKey(k * 10, (k % 100) / 100.0);
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::int32_t> time(-100, 100100);
  std::int32_t times[1024];
  for (auto& t : times) t = time(rng);
  std::size_t i = 0;
  for (auto _ : state) {
    // The 1,024 times are drawn before the loop, so only the lookup is timed; the mask wraps the
    // index.
    benchmark::DoNotOptimize(v.ValueAt(times[i++ & 1023]));
  }
}
BENCHMARK(BM_ValueAt10000Keys);

}  // namespace

BENCHMARK_MAIN();
