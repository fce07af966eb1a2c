// Reading a movie's pictures in order: every frame of a 30-second 800 × 600 H.264 movie at 25 fps, decoded on
// one thread and drawn into the reader's frame surface, as a preview running forward asks for them.
// bench/media_vs_ffmpeg.sh sets this against the ffmpeg command decoding the same file to BGRA.
// The movie is CORVEX_BENCH_MOVIE when set, else one made here with the ffmpeg command.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "bench/allocation_count.h"
#include "media/readers.h"

namespace {

constexpr int kFps = 25;
constexpr int kSeconds = 30;
constexpr int kFrames = kFps * kSeconds;

/// The movie to read, made once per run when none is given.
std::string MoviePath() {
  static const std::string path = [] {
    if (const char* given = std::getenv("CORVEX_BENCH_MOVIE")) return std::string(given);
    const std::string made = (std::filesystem::temp_directory_path() / "corvex_bench_movie.mp4").string();
    const std::string command =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=800x600:rate=" + std::to_string(kFps) + " -t " +
        std::to_string(kSeconds) + " -c:v libx264 -pix_fmt yuv420p '" + made + "'";
    if (std::system(command.c_str()) != 0) return std::string();
    return made;
  }();
  return path;
}

void BM_ReadEveryFrame(benchmark::State& state) {
  const std::string path = MoviePath();
  long long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto reader = corvex::OpenMovieReaderWith(path, corvex::ReaderSettings{.decoder_threads = 1});
    if (!reader || !reader->HasVideo()) {
      state.SkipWithError("the movie cannot be read");
      return;
    }
    state.ResumeTiming();
    reader->ReadFrame(0);  // the first read may still set things up: timed, but not counted for allocations
    const long long before = corvex::bench::Allocations();
    for (int i = 1; i < kFrames; ++i) reader->ReadFrame(i * 1000 / kFps);
    state.PauseTiming();
    allocations += corvex::bench::Allocations() - before;
    reader.reset();
    state.ResumeTiming();
  }
  const double frames = static_cast<double>(state.iterations()) * kFrames;
  state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations) / (static_cast<double>(state.iterations()) * (kFrames - 1));
}
BENCHMARK(BM_ReadEveryFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
