// Throughput of the two costs of a build: compressing one entry, and a whole build of a list of
// files on disk (reading, compressing, writing, replacing the package).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/format/Compressor.h"
#include "core/format/EntryDeflater.h"
#include "core/format/PieceWorkers.h"
#include "core/format/WholeBufferDeflater.h"
#include "core/format/ZlibStreamCompressor.h"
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

// The size of the large source of the rows below, in MiB: TESSOR_BENCH_LARGE_MIB, else 256.
std::size_t LargeSourceBytes(std::size_t defaultMib) {
  const char* text = std::getenv("TESSOR_BENCH_LARGE_MIB");
  const std::size_t mib = text != nullptr ? std::strtoull(text, nullptr, 10) : defaultMib;
  return (mib > 0 ? mib : defaultMib) << 20;
}

// The large source: the first bytes of the file TESSOR_BENCH_LARGE_FILE (the files of a corpus
// from make_corpus.py put one after another, say), else bytes made here.
std::string LargeSource(std::size_t size) {
  const char* path = std::getenv("TESSOR_BENCH_LARGE_FILE");
  if (path == nullptr) {
    return AssetLikeBytes(size);
  }
  std::string bytes(size, '\0');
  std::ifstream file(path, std::ios::binary);
  file.read(bytes.data(), static_cast<std::streamsize>(size));
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return bytes;
}

// The processor time of every thread of the process so far, in seconds.
double ProcessSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The wall and processor seconds one record took.
struct RecordTimes {
  double wall = 0;
  double processor = 0;
};

// One record of input under compressor with threads threads in all.
RecordTimes TimeRecord(tessor::Compressor compressor, const std::string& input, unsigned threads,
                       CountedOutput& output) {
  std::optional<tessor::PieceWorkers> workers;
  if (threads > 1) {
    workers.emplace(threads - 1);
  }
  tessor::EntryDeflater deflater(compressor, workers ? &*workers : nullptr);
  const auto start = std::chrono::steady_clock::now();
  const double processorStart = ProcessSeconds();
  tessor::RecordCompressor& record = deflater.For(input.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.data());
  if (std::uint8_t* whole = record.Begin(input.size())) {
    std::copy(bytes, bytes + input.size(), whole);
  } else {
    record.Take(bytes, input.size(), output);
  }
  record.Finish(output);
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          ProcessSeconds() - processorStart};
}

// One large source of fast (row 1) or smallest (row 2) on every core, against its one-core
// time in the same run, and its size against one stream of the same library and level. Past
// the whole-buffer limit (the default 256 MiB) the source goes through zlib in primed pieces;
// at TESSOR_BENCH_LARGE_MIB=100 libdeflate deflates it in pieces held whole.
void BM_LargeSourceOnEveryCore(benchmark::State& state) {
  const tessor::Compressor compressor =
      state.range(0) == 1 ? tessor::Compressor::kFast : tessor::Compressor::kSmallest;
  const std::string input = LargeSource(LargeSourceBytes(256));
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  CountedOutput oneCore;
  const RecordTimes one = TimeRecord(compressor, input, 1, oneCore);
  CountedOutput everyCore;
  RecordTimes every;
  for (auto _ : state) {
    everyCore.produced = 0;
    every = TimeRecord(compressor, input, cores, everyCore);
    state.SetIterationTime(every.wall);
  }
  // One stream as the table's libraries make it without pieces.
  const tessor::CompressionMethod method = tessor::MethodFor(compressor, input.size());
  std::size_t oneStream = 0;
  if (method.wholeBuffer) {
    tessor::WholeBufferDeflater whole(method.level);
    std::vector<std::uint8_t> out(tessor::WholeBufferBound(input.size()));
    oneStream = whole.Compress(reinterpret_cast<const std::uint8_t*>(input.data()), input.size(),
                               out.data(), out.size());
  } else {
    tessor::ZlibStreamCompressor zlib(method.level);
    CountedOutput counted;
    zlib.Begin(input.size());
    zlib.Take(reinterpret_cast<const std::uint8_t*>(input.data()), input.size(), counted);
    zlib.Finish(counted);
    oneStream = counted.produced;
  }
  state.counters["cores"] = cores;
  state.counters["one_core_s"] = one.wall;
  state.counters["vs_one_core"] = every.wall / one.wall;
  // On a busy machine the wall times say little: the processor time shows what the pieces cost
  // beside one core's work, and how much of the machine the run had.
  state.counters["one_core_cpu_s"] = one.processor;
  state.counters["cpu_s"] = every.processor;
  state.counters["bytes_out"] = static_cast<double>(everyCore.produced);
  state.counters["vs_one_stream"] =
      static_cast<double>(everyCore.produced) / static_cast<double>(oneStream);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_LargeSourceOnEveryCore)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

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

// A list that does not change, as the window's list between two edits.
struct SteadyNames final : tessor::PathList {
  std::vector<std::string> paths;
  std::int32_t Count() const override { return static_cast<std::int32_t>(paths.size()); }
  std::string PathAt(std::int32_t i) const override {
    return paths.at(static_cast<std::size_t>(i));
  }
  std::optional<std::uint64_t> Revision() const override { return 0; }
};

// A build of a long list of missing files, stepped as the window steps it from its event loop:
// longest_step_ms is the longest the loop would wait on the build (the window's own work
// between steps not counted), first_step_ms that of the step that starts it.
void BM_LongestStepOfALongList(benchmark::State& state) {
  char pattern[] = "/tmp/tessor-bench-XXXXXX";
  const std::string folder = ::mkdtemp(pattern);
  SteadyNames list;
  for (int i = 0; i < state.range(0); ++i) {
    list.paths.push_back(folder + "/missing/level" + std::to_string(i % 50) + "/texture_" +
                         std::to_string(i) + "_diffuse.dds");
  }
  QuietHost host;
  host.output = folder + "/out.tedf";
  tessor::BuildReport report;
  tessor::RandomGenerator generator(tessor::RandomGenerator::FixedSeed(1));
  double longest = 0;
  double first = 0;
  tessor::BuildResources resources;
  resources.workers = std::max(1u, std::thread::hardware_concurrency());  // as the window has
  for (auto _ : state) {
    report.ClearReport();
    tessor::PackageBuild build(list, report, host, generator, resources);
    bool started = false;
    for (;;) {
      const auto began = std::chrono::steady_clock::now();
      const tessor::PackageBuild::Next next = build.Step();
      const double took =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
              .count();
      longest = std::max(longest, took);
      if (!started) {
        first = std::max(first, took);
        started = true;
      }
      if (next == tessor::PackageBuild::Next::kDone) {
        break;
      }
    }
  }
  state.counters["longest_step_ms"] = longest;
  state.counters["first_step_ms"] = first;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LongestStepOfALongList)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(3)
    ->Unit(benchmark::kSecond);

}  // namespace
