// Scan figures on a generated tree of tagged WAV files (lang/group/singer/file): the first
// scan into an empty catalogue and a rescan with nothing changed, in files per second, with
// the peak memory of the process. VOCARI_SCAN_BENCH_FILES sets the number (100000).
// Run: build/vocari_bench --benchmark_filter=Scan
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "catalogue/scan/scanner.h"
#include "catalogue/scan/song_files.h"
#include "platform/sqlite/catalogue_files.h"
#include "platform/sqlite/sqlite_catalogue_store.h"
#include "platform/taglib/taglib_tag_reader.h"

namespace {

using namespace vocari;
namespace fs = std::filesystem;
using namespace vocari::catalogue::scan;

// Packs v into four bytes, least significant first, as RIFF size fields are stored; for example,
// 0x00000102 becomes the bytes 02 01 00 00.
std::string Le32(std::uint32_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
          static_cast<char>(v >> 24)};
}

// Builds a RIFF chunk: the four-character id, the little-endian size, then the data. Odd-length
// data gets a zero pad byte before the size is taken, so a 5-byte payload is written with size 6.
std::string Chunk(const std::string& id, std::string data) {
  if (data.size() % 2 != 0) data += '\0';
  return id + Le32(static_cast<std::uint32_t>(data.size())) + data;
}

// One folder per language, group and singer; tiny WAV files with RIFF INFO title and artist.
class BenchTree {
 public:
  // A function-local static is built on the first call, so the tree is generated once per process
  // and shared by both scan benchmarks. Its destructor removes the folder at exit.
  static BenchTree& Get() {
    static BenchTree tree;
    return tree;
  }
  ~BenchTree() {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  const fs::path& songs() const { return songs_; }
  const fs::path& install() const { return install_; }
  std::size_t files() const { return files_; }

 private:
  BenchTree() {
    const char* env = std::getenv("VOCARI_SCAN_BENCH_FILES");
    // strtoul gives 0 for a value that is not a number, which leaves a tree with no files.
    files_ = env != nullptr ? std::strtoul(env, nullptr, 10) : 100000;
    // The process id in the folder name keeps two concurrent runs apart.
    folder_ = fs::temp_directory_path() / fmt::format("vocari-scan-bench-{}", getpid());
    songs_ = folder_ / "songs";
    install_ = folder_ / "install";
    fs::create_directories(install_);
    const char* langs[] = {"國語", "台語", "日語", "英語", "粵語", "客語", "童謠", "其他"};
    const char* groups[] = {"男歌手", "女歌手", "合唱", "團體"};
    const std::string format{1, 0, 1, 0, '\x40', '\x1f', 0, 0, '\x80', '\x3e', 0, 0, 2, 0, 16, 0};
    for (std::size_t i = 0; i < files_; ++i) {
      // Each run of 80 consecutive files shares a singer number, which cycles after 3200 files.
      // The language changes with every file and the group every 8 files. For example, file 6500
      // gets langs[4], groups[0] and singer 81 % 40 = 1.
      const std::size_t singer = i / 80 % 40;
      const fs::path dir = songs_ / langs[i % 8] / groups[i / 8 % 4] / fmt::format("歌手{:02}", singer);
      fs::create_directories(dir);
      // Each string carries its own terminating NUL inside the chunk data; Chunk then pads it to
      // an even length.
      const std::string info = Chunk("INAM", fmt::format("第{}首歌 月光", i) + '\0') +
                               Chunk("IART", fmt::format("歌手{:02}", singer) + '\0');
      // The LIST size counts the 4-byte "INFO" tag plus the sub-chunks that follow it.
      const std::string body = "WAVE" + Chunk("fmt ", format) + "LIST" +
                               Le32(static_cast<std::uint32_t>(4 + info.size())) + "INFO" + info +
                               Chunk("data", std::string(32, '\0'));
      // The RIFF size is the body length, which covers "WAVE" and every chunk but not the RIFF tag
      // or the size field itself.
      std::ofstream(dir / fmt::format("歌{}.wav", i), std::ios::binary)
          << "RIFF" << Le32(static_cast<std::uint32_t>(body.size())) << body;
    }
  }

  std::size_t files_ = 0;
  fs::path folder_, songs_, install_;
};

void Scan(benchmark::State& state) {
  auto& tree = BenchTree::Get();
  ScanReport report;
  for (auto _ : state) {
    // The known-files list written to KTV.scan at the end of each run is what the next run reads,
    // so the second benchmark sees the first one's results.
    auto store = sqlite::OpenSqliteCatalogue(sqlite::CatalogueDbPath(tree.install()), sqlite::OpenMode::Create);
    KnownFiles known = ReadKnownFiles(tree.install() / "KTV.scan");
    taglib::TagLibTagReader tags;
    ScanOptions options;
    options.roots = {tree.songs()};
    options.patterns = DefaultPatterns();
    report = RunScan(*store, tags, known, options);
    WriteKnownFiles(tree.install() / "KTV.scan", known);
  }
  rusage usage{};
  // ru_maxrss is the peak for the whole process so far, including generating the tree. It is
  // divided by 1024 on the reading that it is in kilobytes, as on Linux.
  getrusage(RUSAGE_SELF, &usage);
  state.counters["files"] = static_cast<double>(report.found);
  state.counters["added"] = static_cast<double>(report.added);
  state.counters["unchanged"] = static_cast<double>(report.unchanged);
  // kIsRate divides the count by the elapsed time, which is wall time here because of UseRealTime.
  state.counters["files_per_s"] = benchmark::Counter(static_cast<double>(report.found), benchmark::Counter::kIsRate);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The first run fills the empty catalogue; the second finds nothing changed.
void BM_ScanFirst(benchmark::State& state) { Scan(state); }
// Same body as BM_ScanFirst; it differs only in running second, after the first run has filled the
// catalogue and KTV.scan.
void BM_ScanUnchanged(benchmark::State& state) { Scan(state); }
// One iteration only, since a repeat would no longer be a first scan.
BENCHMARK(BM_ScanFirst)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanUnchanged)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
