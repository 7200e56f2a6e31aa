// Song-container unpacking: throughput and memory. A 200 MB media file (compressible like
// video with some redundancy) is packed once, then unpacked; the peak resident set growth
// during the unpack is reported alongside the rate.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "playback/container.h"

namespace {

namespace fs = std::filesystem;

long peak_rss_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

struct Files {
  fs::path dir = fs::temp_directory_path() / "vocari-bench-container";
  fs::path media = dir / "song.mpg", packed = dir / "song.XXX", out = dir / "1.RMVB";
  explicit Files(std::size_t bytes) {
    fs::create_directories(dir);
    std::ofstream o(media, std::ios::binary);
    std::mt19937 rng(1);
    std::vector<char> block(1 << 20);
    for (std::size_t done = 0; done < bytes; done += block.size()) {
      for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i % 64 < 40 ? rng() & 0xFF : i % 13);
      o.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    o.close();
    vocari::playback::CompressFile(media, packed, 1);
  }
  ~Files() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void BM_UnpackContainer200MB(benchmark::State& state) {
  static Files files(200u << 20);
  const long before = peak_rss_kb();
  for (auto _ : state) {
    auto r = vocari::playback::UncompressFile(files.packed, files.out);
    if (!r.ok) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(r.bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (200 << 20));
  state.counters["peak_rss_growth_MB"] = static_cast<double>(peak_rss_kb() - before) / 1024.0;
}
BENCHMARK(BM_UnpackContainer200MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
