// Throughput of the two costs of a build: compressing one entry, and a whole build of a list of
// files on disk (reading, compressing, writing, replacing the package).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/format/EntryDeflater.h"
#include "core/packaging/BuildHost.h"
#include "core/packaging/PackageBuild.h"

namespace {

// Half random bytes, half repeated text: roughly what game assets compress like.
std::string AssetLikeBytes(std::size_t size) {
  std::mt19937 engine(42);
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = (i / 4096) % 2 == 0 ? static_cast<char>(engine() & 0xFF) : "texture "[i % 8];
  }
  return bytes;
}

// Counts what a compressor produces and drops it.
struct CountedOutput final : tessor::CompressedOutput {
  std::size_t produced = 0;
  void Append(const std::uint8_t*, std::size_t count) override { produced += count; }
};

void BM_DeflateBuffer(benchmark::State& state) {
  const std::string input = AssetLikeBytes(static_cast<std::size_t>(state.range(0)));
  tessor::EntryDeflater deflater;
  CountedOutput output;
  for (auto _ : state) {
    tessor::RecordCompressor& compressor = deflater.For(input.size());
    compressor.Begin(input.size());
    compressor.Take(reinterpret_cast<const std::uint8_t*>(input.data()), input.size(), output);
    compressor.Finish(output);
  }
  benchmark::DoNotOptimize(output.produced);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_DeflateBuffer)->Arg(4 << 10)->Arg(256 << 10)->Arg(8 << 20);

struct FileNames : tessor::PathList {
  std::vector<std::string> paths;
  std::int32_t Count() const override { return static_cast<std::int32_t>(paths.size()); }
  std::string PathAt(std::int32_t i) const override {
    return paths.at(static_cast<std::size_t>(i));
  }
};

struct QuietHost : tessor::BuildHost {
  std::string output;
  std::optional<std::string> ChoosePackagePath() override { return output; }
  std::string CurrentPackagePath() override { return output; }
  bool UsePassword() override { return false; }
  std::string PasswordText() override { return {}; }
  bool UseCryptography() override { return false; }
  bool UseAutosave() override { return false; }
  void SetProgressMaximum(std::int32_t) override {}
  void SetProgress(std::int32_t) override {}
  bool InterruptRequested() override { return false; }
  void Autosave(const std::string&) override {}
};

void BM_BuildPackage(benchmark::State& state) {
  char pattern[] = "/tmp/tessor-bench-XXXXXX";
  const std::string folder = ::mkdtemp(pattern);
  FileNames list;
  const std::string content = AssetLikeBytes(static_cast<std::size_t>(state.range(1)));
  for (int i = 0; i < state.range(0); ++i) {
    list.paths.push_back(folder + "/asset" + std::to_string(i));
    std::ofstream(list.paths.back(), std::ios::binary) << content;
  }
  QuietHost host;
  host.output = folder + "/out.tedf";
  tessor::BuildReport report;
  tessor::RandomGenerator generator(tessor::RandomGenerator::FixedSeed(1));
  for (auto _ : state) {
    tessor::PackageBuild build(list, report, host, generator);
    tessor::RunBuild(build);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0) *
                          state.range(1));
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_BuildPackage)
    ->Args({200, 16 << 10})
    ->Args({8, 4 << 20})
    ->Unit(benchmark::kMillisecond);

}  // namespace
