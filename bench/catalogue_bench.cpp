// Catalogue figures on a 200,000-song synthetic catalogue: lookup by number, the four
// category searches with the sort by title (and their queries alone), opening at start-up, and
// CSV import.
// Run: build/vocari_bench --benchmark_filter=Catalogue
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>

#include "catalogue/csv_source.h"
#include "catalogue/maintenance.h"
#include "catalogue/result_grid.h"
#include "catalogue/sample_catalogues.h"
#include "platform/sqlite/catalogue_files.h"
#include "platform/sqlite/sqlite_catalogue_store.h"

namespace {

using namespace vocari;

constexpr std::size_t kSongs = 200000;

// The synthetic catalogue and its CSV export, made once per run in a scratch folder.
class BenchCatalogue {
 public:
  // Function-local static, so the first call builds the catalogue once per process and later calls
  // share it; every benchmark here calls Get before its timed loop, so the import and export never
  // enter a figure.
  static BenchCatalogue& Get() {
    static BenchCatalogue instance;
    return instance;
  }
  // Runs at static destruction after all benchmarks; the error_code overload keeps a failed
  // removal from throwing at exit.
  ~BenchCatalogue() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  const std::filesystem::path& db() const { return db_; }
  const std::filesystem::path& csv() const { return csv_; }
  const std::filesystem::path& folder() const { return folder_; }
  CatalogueStore& store() { return *store_; }

 private:
  // Order matters: the folder must exist before the database path, the store is opened only after
  // the import has written it, and the CSV is exported from that store so it holds the same
  // 200,000 rows. mkdtemp fills in the XXXXXX in place, which is why it gets the string's writable
  // buffer.
  BenchCatalogue() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vocari-bench-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
    db_ = sqlite::CatalogueDbPath(folder_);
    catalogue::SyntheticRowSource source(kSongs, 2024);
    sqlite::ImportIntoCatalogue(db_, source, {});
    store_ = sqlite::OpenSqliteCatalogue(db_, sqlite::OpenMode::Existing);
    csv_ = folder_ / "catalogue.csv";
    std::ofstream out(csv_, std::ios::binary);
    catalogue::ExportCsv(*store_, out);
  }

  std::filesystem::path folder_, db_, csv_;
  std::unique_ptr<CatalogueStore> store_;
};

// Times each call itself so that the slowest percentile can be reported too.
template <typename Body>
void TimeEach(benchmark::State& state, Body&& body) {
  // One entry per iteration. All benchmarks here fix a positive iteration count, so the vector is
  // never empty when indexed.
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    body();
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(micros.begin(), micros.end());
  state.counters["p50_us"] = micros[micros.size() / 2];
  // The min keeps the index in range. With 20,000 iterations p99 is entry 19,800; with 50 it is
  // min(49, 49) = 49, the same as max.
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  state.counters["max_us"] = micros.back();
}

void CatalogueLookupByNumber(benchmark::State& state) {
  auto& store = BenchCatalogue::Get().store();
  // A fixed seed gives every run the same sequence of codes.
  std::mt19937 rng(1);
  TimeEach(state, [&] {
    // Five-digit numbers, about one in ten not in the catalogue.
    const auto code = fmt::format("{:05d}", rng() % 110000);
    benchmark::DoNotOptimize(store.FindByCode(code));
  });
}
BENCHMARK(CatalogueLookupByNumber)->Unit(benchmark::kMicrosecond)->Iterations(20000);

// A search as the menus run it: the query, then the rows into the result grid sorted by title.
template <typename Search>
void RunSearch(benchmark::State& state, Search&& search) {
  auto& store = BenchCatalogue::Get().store();
  std::size_t rows = 0;
  // A new grid each iteration, so every timing covers fill and sort from empty. The row count kept
  // is the last iteration's.
  TimeEach(state, [&] {
    catalogue::ResultGrid grid;
    grid.Fill(search(store));
    grid.SortByTitle();
    rows = grid.rows();
    benchmark::DoNotOptimize(grid);
  });
  state.counters["rows"] = static_cast<double>(rows);
}

using Rows = std::vector<catalogue::SongRecord>;
Rows QueryLanguageCount(CatalogueStore& s) { return s.FindByLanguageAndCount("國語", 7); }
Rows QueryLanguageLong(CatalogueStore& s) { return s.FindByLanguageLongTitles("國語", "多"); }
Rows QuerySinger(CatalogueStore& s) {
  // Static, so the singer is chosen on the first call only: the first 男 singer listed under 王, or
  // a fixed name when that list is empty. Later calls reuse it.
  static const std::string singer = [&] {
    const auto singers = s.ListSingers("男", "王");
    return singers.empty() ? std::string("王愛愛") : singers.front();
  }();
  return s.FindBySinger("男", singer, SingerMatch::Whole);
}
Rows QueryPhonetic(CatalogueStore& s) { return s.FindByNote("ㄅ"); }
Rows QueryFavourites(CatalogueStore& s) { return s.FindByLoveSong("99"); }

void CatalogueSearchLanguageCount(benchmark::State& state) { RunSearch(state, QueryLanguageCount); }
void CatalogueSearchLanguageLong(benchmark::State& state) { RunSearch(state, QueryLanguageLong); }
void CatalogueSearchSinger(benchmark::State& state) {
  QuerySinger(BenchCatalogue::Get().store());  // the singer is looked up before the timing
  RunSearch(state, QuerySinger);
}
void CatalogueSearchPhonetic(benchmark::State& state) { RunSearch(state, QueryPhonetic); }
void CatalogueSearchFavourites(benchmark::State& state) { RunSearch(state, QueryFavourites); }

// A search's query alone, without the grid and the sort: the floor its figure is read against.
template <Rows (*Query)(CatalogueStore&)>
void CatalogueQueryAlone(benchmark::State& state) {
  auto& store = BenchCatalogue::Get().store();
  // One untimed call first, so QuerySinger's one-time singer lookup stays out of the figures.
  Query(store);
  TimeEach(state, [&] { benchmark::DoNotOptimize(Query(store)); });
}
void CatalogueSurnameList(benchmark::State& state) {
  auto& store = BenchCatalogue::Get().store();
  TimeEach(state, [&] { benchmark::DoNotOptimize(store.ListSurnames("女")); });
}
BENCHMARK(CatalogueSearchLanguageCount)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(CatalogueSearchLanguageLong)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(CatalogueSearchSinger)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(CatalogueSearchPhonetic)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(CatalogueSearchFavourites)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(CatalogueSurnameList)->Unit(benchmark::kMillisecond)->Iterations(50);
// Each instantiation takes a query function as a template argument and so gets its own benchmark
// name.
BENCHMARK_TEMPLATE(CatalogueQueryAlone, QueryLanguageCount)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_TEMPLATE(CatalogueQueryAlone, QueryLanguageLong)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_TEMPLATE(CatalogueQueryAlone, QuerySinger)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_TEMPLATE(CatalogueQueryAlone, QueryPhonetic)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_TEMPLATE(CatalogueQueryAlone, QueryFavourites)->Unit(benchmark::kMillisecond)->Iterations(50);

// Start-up: open the file and learn whether it holds songs.
void CatalogueOpen(benchmark::State& state) {
  const auto db = BenchCatalogue::Get().db();
  TimeEach(state, [&] {
    // The store is local to the lambda, so closing it also falls inside each timed interval.
    auto store = sqlite::OpenSqliteCatalogue(db, sqlite::OpenMode::Existing);
    benchmark::DoNotOptimize(store->HasRows());
  });
}
BENCHMARK(CatalogueOpen)->Unit(benchmark::kMillisecond)->Iterations(30);

void CatalogueCsvImport(benchmark::State& state) {
  auto& bench = BenchCatalogue::Get();
  const auto target = bench.folder() / "import";
  for (auto _ : state) {
    // The folder is cleared untimed so each import starts with no database file. Only the CSV read
    // and the import are measured.
    state.PauseTiming();
    std::filesystem::remove_all(target);
    std::filesystem::create_directories(target);
    state.ResumeTiming();
    auto source = catalogue::OpenCsvCatalogue(bench.csv(), catalogue::CsvEncoding::Auto);
    const auto report = sqlite::ImportIntoCatalogue(sqlite::CatalogueDbPath(target), source, {});
    // The CSV was exported from the same synthetic catalogue, so a complete import adds exactly
    // kSongs rows.
    if (report.rows_added != kSongs) state.SkipWithError("import lost rows");
  }
}
BENCHMARK(CatalogueCsvImport)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
