// The menu keys on a 200,000-song catalogue with 20,000 singers: each key as the dispatcher
// runs it, the Enter that lists the largest language's long titles (query, stroke-order sort,
// first page), picking a song from that list, Page Down through lists of 30 and 30,000 rows,
// the stroke-order sort itself with and without kept keys, and the Enter that opens the
// surname picker of the largest singer group and the singer picker of its largest surname.
// Run: build/vocari_bench --benchmark_filter=Menu
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <map>
#include <set>

#include "catalogue/sample_catalogues.h"
#include "catalogue/text.h"
#include "fakes/form_fixture.h"
#include "platform/sqlite/catalogue_files.h"
#include "platform/sqlite/sqlite_catalogue_store.h"

namespace {

using namespace vocari;
using menu::State;

constexpr std::size_t kSongs = 200000;
constexpr std::size_t kSingers = 20000;
// Action codes of the menu keys.
constexpr std::uint8_t kCtrlA = 0, kEsc = 12, kUp = 16, kDown = 17, kRight = 18, kPageDown = 41, kEnter = 42;

// A started jukebox on the fake platform whose catalogue is the synthetic one in SQLite.
class MenuBench {
 public:
  static MenuBench& Get() {
    static MenuBench instance;
    return instance;
  }
  Form1& f() { return *fx_.form; }
  void key(std::uint8_t code) { f().input.DoFunctions(code); }

  // From closed menus to the word-count panel of 國語 with the count `steps_right` steps
  // right of 5 (5 steps: 多).
  void OpenWordPanel(int steps_right) {
    f().menus.transition(State::Closed);
    f().EnterBlocked = false;
    key(kCtrlA);
    while (f().menus.top_index() != 0) key(kDown);
    key(kEnter);
    key(kRight);
    key(kEnter);
    for (int i = 0; i < steps_right; ++i) key(kRight);
  }

  // The singer-group panel on the group with the most songs.
  void OpenGroupPanel() {
    f().menus.transition(State::Closed);
    f().EnterBlocked = false;
    key(kCtrlA);
    while (f().menus.top_index() != 1) key(kDown);
    key(kEnter);
    for (int i = 0; i < largest_group_; ++i) key(kRight);
  }
  // Its surname picker with the cursor on the surname with the most singers.
  void OpenSurnames() {
    OpenGroupPanel();
    key(kEnter);
    auto& p = f().menus.frmSinger;
    const auto at = [&p] { return p.row() * p.columns() + p.col(); };
    while (p.Visible() && at() > 0) p.MoveLeft();
    while (p.Visible() && p.current_text() != largest_surname_ && at() + 1 < p.filled()) p.MoveRight();
  }
  const std::string& largest_surname() const { return largest_surname_; }

 private:
  MenuBench() {
    const auto db = sqlite::CatalogueDbPath(folder_.path());
    catalogue::SyntheticRowSource source(kSongs, 2024, kSingers);
    sqlite::ImportIntoCatalogue(db, source, {});
    fx_.form->Form_Load();
    fx_.loop.WaitSeconds(1);
    fx_.form->catalogue.Bind(sqlite::OpenSqliteCatalogue(db, sqlite::OpenMode::Existing));
    FindLargestSingerLists();
  }
  void FindLargestSingerLists() {
    const char* const groups[] = {"男", "女", "合", "團"};
    std::map<std::string, std::size_t> songs;
    std::map<std::string, std::set<std::string>> singers;  // group + surname: names
    f().catalogue.store()->ForEachRow([&](const catalogue::SongRecord& r) {
      const std::string group(catalogue::FirstChars(r.sex, 1));
      ++songs[group];
      singers[group + std::string(catalogue::FirstChars(r.singer, 1))].insert(r.singer);
    });
    for (int g = 0; g < 4; ++g)
      if (songs[groups[g]] > songs[groups[largest_group_]]) largest_group_ = g;
    const std::string group = groups[largest_group_];
    std::size_t most = 0;
    for (const auto& [key, names] : singers)
      if (key.starts_with(group) && names.size() > most) {
        most = names.size();
        largest_surname_ = key.substr(group.size());
      }
  }
  fakes::TempFolder folder_;
  fakes::FormFixture fx_;
  int largest_group_ = 0;
  std::string largest_surname_;
};

// Times each iteration's key alone; `prepare` runs untimed before it.
template <typename Prepare, typename Key>
void Keys(benchmark::State& state, Prepare&& prepare, Key&& body) {
  std::vector<double> ms;
  for (auto _ : state) {
    state.PauseTiming();
    prepare();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    body();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  state.counters["p50_ms"] = ms[ms.size() / 2];
  state.counters["max_ms"] = ms.back();
  state.counters["rows"] = static_cast<double>(MenuBench::Get().f().catalogue.MSFlexGrid1.rows());
}

// Enter on 多 of 國語: the largest list, first with no kept sort keys, then again.
void MenuEnterLargestList(benchmark::State& state, bool keys_kept) {
  auto& b = MenuBench::Get();
  Keys(
      state,
      [&] {
        b.OpenWordPanel(5);
        if (!keys_kept) b.f().menus.title_order() = menu::TitleOrder(util::MakeStrokeOrderCollator());
      },
      [&] { b.key(kEnter); });
  if (b.f().menus.state() != State::WordList) state.SkipWithError("not in the list");
}
BENCHMARK_CAPTURE(MenuEnterLargestList, first, false)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK_CAPTURE(MenuEnterLargestList, keys_kept, true)->Unit(benchmark::kMillisecond)->Iterations(20);

// The largest list's query alone: what the Enter above costs before sorting and drawing.
void MenuQueryLargestList(benchmark::State& state) {
  auto& b = MenuBench::Get();
  Keys(
      state, [] {}, [&] { benchmark::DoNotOptimize(b.f().catalogue.store()->FindByLanguageLongTitles("國語", "多")); });
}
BENCHMARK(MenuQueryLargestList)->Unit(benchmark::kMillisecond)->Iterations(20);

// Enter on a language: the five-character songs of 國語 into the grid, sorted.
void MenuEnterLanguage(benchmark::State& state) {
  auto& b = MenuBench::Get();
  Keys(
      state,
      [&] {
        b.f().menus.transition(State::Closed);
        b.key(kCtrlA);
        b.key(kEnter);
        b.key(kRight);
      },
      [&] { b.key(kEnter); });
}
BENCHMARK(MenuEnterLanguage)->Unit(benchmark::kMillisecond)->Iterations(20);

// Picking a song from the largest list: the lookup, the queue, the list searched again.
void MenuPickFromLargestList(benchmark::State& state) {
  auto& b = MenuBench::Get();
  b.OpenWordPanel(5);
  b.key(kEnter);
  long row = 0;
  Keys(
      state,
      [&] {
        b.f().catalogue.MSFlexGrid1.set_current_row(row += 7);
        b.f().EnterBlocked = false;
        b.f().Timer1keycode.set_Enabled(false);  // the queued song is not loaded here
      },
      [&] { b.key(kEnter); });
}
BENCHMARK(MenuPickFromLargestList)->Unit(benchmark::kMillisecond)->Iterations(20);

// The small keys: Ctrl+A, Down on the top menu, Right on a panel, Esc, Down in a list.
void MenuSmallKeys(benchmark::State& state) {
  auto& b = MenuBench::Get();
  b.OpenWordPanel(5);
  b.key(kEnter);
  int i = 0;
  const std::uint8_t cycle[] = {kDown, kUp, kEsc, kRight, kEnter, kEsc, kEsc, kEsc, kCtrlA, kCtrlA, kDown, kUp};
  Keys(
      state, [] {}, [&] { b.key(cycle[i++ % std::size(cycle)]); });
}
BENCHMARK(MenuSmallKeys)->Unit(benchmark::kMillisecond)->Iterations(240);

// Page Down through a list of `rows` rows: the cost must not grow with the list.
void MenuPageDown(benchmark::State& state) {
  auto& b = MenuBench::Get();
  Form1& f = b.f();
  const auto rows = static_cast<std::size_t>(state.range(0));
  std::vector<catalogue::SongRecord> list(rows);
  for (std::size_t r = 0; r < rows; ++r) {
    list[r].code = fmt::format("{:05d}", r);
    list[r].title = fmt::format("歌{}", r);
    list[r].singer = "歌手";
  }
  f.menus.transition(State::Closed);
  f.catalogue.SetData1Rows(std::move(list));
  f.catalogue.SnapshotResultGrid();
  f.menus.transition(State::WordList);
  long row = 0;
  Keys(
      state,
      [&] {
        row = (row + 5) % static_cast<long>(rows - 5);
        f.catalogue.MSFlexGrid1.set_current_row(row);
      },
      [&] { b.key(kPageDown); });
}
BENCHMARK(MenuPageDown)->Arg(30)->Arg(30000)->Unit(benchmark::kMicrosecond)->Iterations(500);

// The stroke-order sort of the largest list alone, with the keys kept from the last sort.
void MenuSortLargestList(benchmark::State& state, bool keys_kept) {
  auto& b = MenuBench::Get();
  auto rows = b.f().catalogue.store()->FindByLanguageLongTitles("國語", "多");
  menu::TitleOrder order(util::MakeStrokeOrderCollator());
  catalogue::ResultGrid grid;
  grid.Fill(rows);
  order.Sort(grid);
  Keys(
      state,
      [&] {
        grid.Fill(rows);
        if (!keys_kept) order = menu::TitleOrder(util::MakeStrokeOrderCollator());
      },
      [&] { order.Sort(grid); });
  state.counters["rows"] = static_cast<double>(rows.size());
}
BENCHMARK_CAPTURE(MenuSortLargestList, keys_kept, true)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(MenuSortLargestList, first, false)->Unit(benchmark::kMillisecond)->Iterations(10);

// Enter on the largest singer group: its surnames listed, sorted and laid into the strip.
void PickerOpenSurnamesOfLargestGroup(benchmark::State& state) {
  auto& b = MenuBench::Get();
  Keys(
      state, [&] { b.OpenGroupPanel(); }, [&] { b.key(kEnter); });
  state.counters["entries"] = static_cast<double>(b.f().menus.frmSinger.filled());
  if (!b.f().menus.frmSinger.Visible()) state.SkipWithError("the surname picker did not open");
}
BENCHMARK(PickerOpenSurnamesOfLargestGroup)->Unit(benchmark::kMillisecond)->Iterations(20);

// Enter on that group's largest surname: its singers listed once each, sorted, laid out.
void PickerOpenSingersOfLargestSurname(benchmark::State& state) {
  auto& b = MenuBench::Get();
  Keys(
      state, [&] { b.OpenSurnames(); }, [&] { b.key(kEnter); });
  state.counters["entries"] = static_cast<double>(b.f().menus.FrmSinger2.filled());
  if (b.f().SingerName != b.largest_surname()) state.SkipWithError("not the largest surname");
}
BENCHMARK(PickerOpenSingersOfLargestSurname)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
