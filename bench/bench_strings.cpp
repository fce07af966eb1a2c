// Start-up costs of the settings: filling the text table and reading a translation file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/global_settings.h"
#include "platform/ini_file.h"

namespace {

void BM_ResetToBuiltIn(benchmark::State& state) {
  corvex::StringTable table;
  for (auto _ : state) {
    table.ResetToBuiltIn();
    // Reading one entry after each reset keeps the refill from being optimised away.
    benchmark::DoNotOptimize(table.Text(412).data());
  }
}
BENCHMARK(BM_ResetToBuiltIn);

void BM_LoadTranslation(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "corvex_bench_strings";
  std::filesystem::create_directories(dir);
  const std::string skn = (dir / "default.skn").string();
  {
    std::ofstream out(skn);
    out << "[Translation]\n";
    // A translation of ids 1 … 1023, each with its own short text.
    for (int id = 1; id <= 1023; ++id) out << id << "=Text number " << id << "\n";
  }
  // The settings file lives in the same temporary folder and goes with it at the end.
  corvex::GlobalSettings settings(std::make_unique<corvex::SettingsStore>((dir / "settings.ini").string()), 0x0409);
  // Every iteration reads the same translation file again.
  for (auto _ : state) benchmark::DoNotOptimize(settings.LoadTranslation(skn));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadTranslation)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
