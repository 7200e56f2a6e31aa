/*
 * Runs the scan subcommand. It turns the command into scan options: user patterns ahead of the
 * defaults, absolute root folders, and singer groups read from singers.csv. It then opens or
 * creates the catalogue and hands everything to the library scan, together with a tag reader, the
 * known-files record, a progress printer and a stop check that SIGINT and SIGTERM can trip while
 * the scan runs. After the scan it prints a summary. Unless the scan was interrupted or is a dry
 * run, it also writes the known-files record and, when there is anything to report, a full list
 * file.
 */
#include "scan_command.h"

#include <fmt/format.h>
#include <fmt/ostream.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>

#include "catalogue/scan/scanner.h"
#include "catalogue/scan/song_files.h"
#include "platform/sqlite/catalogue_files.h"
#include "platform/sqlite/sqlite_catalogue_store.h"
#include "platform/taglib/taglib_tag_reader.h"

namespace vocari::tool {

namespace {

namespace fs = std::filesystem;
using namespace catalogue::scan;
using Clock = std::chrono::steady_clock;

// A single budget shared by the skipped and warning lines. With 5 skipped files, up to 15 warnings
// still fit on screen.
constexpr std::size_t kListedOnScreen = 20;

// Set by the signal handler and polled through options.stop.
std::atomic<bool> g_stop{false};

extern "C" void OnStopSignal(int) { g_stop.store(true); }

// SIGINT and SIGTERM ask the scan to stop between steps; the transaction then rolls back.
class StopSignals {
 public:
  // Cleared on each construction so a stop from an earlier scan does not end this one at once.
  StopSignals() {
    g_stop = false;
    old_int_ = std::signal(SIGINT, OnStopSignal);
    old_term_ = std::signal(SIGTERM, OnStopSignal);
  }
  // Puts back whatever handlers were there before, so signals outside the scan behave as they did.
  ~StopSignals() {
    std::signal(SIGINT, old_int_);
    std::signal(SIGTERM, old_term_);
  }

 private:
  void (*old_int_)(int);
  void (*old_term_)(int);
};

// Turns a relative folder into an absolute one and strips trailing slashes, keeping a lone "/".
// For example, "songs/" run from /home/a becomes "/home/a/songs".
fs::path AbsoluteFolder(const fs::path& folder) {
  std::string text = fs::absolute(folder).lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// A bar with files per second on a terminal, otherwise a plain line at most once a second.
class ProgressPrinter {
 public:
  explicit ProgressPrinter(std::ostream& out) : out_(out), terminal_(isatty(STDERR_FILENO) != 0) {}

  void operator()(const ScanProgress& p) {
    const auto now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(p.done - first_done_) / seconds : 0.0;
    if (!started_) {
      started_ = true;
      first_done_ = p.done;
    }
    if (terminal_) {
      constexpr int kWidth = 30;
      // With 30 columns, 45 of 100 files gives 30*45/100 = 13 hashes. A total of zero draws a full
      // bar.
      const int filled = p.total == 0 ? kWidth : static_cast<int>(kWidth * p.done / p.total);
      fmt::print(stderr, "\r[{}{}] {}/{} files, {:.0f} files/s ", std::string(filled, '#'),
                 std::string(kWidth - filled, '.'), p.done, p.total, rate);
      std::fflush(stderr);
      return;
    }
    // A line a second or every twentieth of the files, whichever comes first.
    if (printed_ && p.done != p.total && now - last_line_ < std::chrono::seconds(1) &&
        p.done - last_done_ < p.total / 20) {
      // With fewer than 20 files, total/20 is 0, so the last test always fails and every update
      // prints a line.
      return;
    }
    printed_ = true;
    last_line_ = now;
    last_done_ = p.done;
    fmt::print(out_, "scanned {} of {} files ({:.0f} files/s)\n", p.done, p.total, rate);
    out_.flush();
  }

  // Ends the carriage-return bar with a newline so the summary starts on a fresh line. Nothing is
  // printed if no bar was drawn.
  void Finish() const {
    if (terminal_ && started_) fmt::print(stderr, "\n");
  }

 private:
  std::ostream& out_;
  bool terminal_;
  bool started_ = false;
  bool printed_ = false;
  std::size_t first_done_ = 0;
  std::size_t last_done_ = 0;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_line_{};
};

// Prefers an existing or imported catalogue. Only when neither is found does it create a new
// database file in the install folder.
std::unique_ptr<CatalogueStore> OpenForScan(const fs::path& install_folder, bool dry_run) {
  auto opened = sqlite::OpenOrImportCatalogue(install_folder);
  if (opened.store) return std::move(opened.store);
  // A dry run on a folder without a catalogue plans against an empty one in memory.
  if (dry_run) return sqlite::OpenSqliteCatalogue(":memory:", sqlite::OpenMode::Create);
  return sqlite::OpenSqliteCatalogue(sqlite::CatalogueDbPath(install_folder), sqlite::OpenMode::Create);
}

// Writes one tab-separated line per entry into a .partial file, then renames it over the target.
// If writing fails, it throws before the rename and leaves the previous list in place.
void WriteList(const fs::path& file, const ScanReport& report) {
  const fs::path partial = file.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    for (const auto& s : report.skipped) out << "left out\t" << s.path << '\t' << s.reason << '\n';
    for (const auto& w : report.warnings) out << "warning\t" << w << '\n';
    for (const auto& h : report.held_back) out << "kept\t" << h << '\n';
    out.flush();
    if (!out) throw std::runtime_error(fmt::format("{}: cannot be written", file.string()));
  }
  fs::rename(partial, file);
}

}  // namespace

int RunScan(const fs::path& install_folder, const ScanCommand& command, std::ostream& out) {
  ScanOptions options;
  for (const auto& text : command.patterns) options.patterns.emplace_back(text);  // throws BadPattern
  for (auto& pattern : DefaultPatterns()) options.patterns.push_back(std::move(pattern));
  for (const auto& folder : command.folders) options.roots.push_back(AbsoluteFolder(folder));
  options.start_code = command.start_code;
  options.dry_run = command.dry_run;
  options.remove_missing = command.remove_missing;
  std::vector<std::string> singer_warnings;
  // Singer-file warnings are kept apart here and placed ahead of the scan's own warnings once the
  // scan has finished.
  options.singer_groups = ReadSingerGroups(install_folder / "singers.csv", singer_warnings);

  auto store = OpenForScan(install_folder, command.dry_run);
  const fs::path known_file = install_folder / "KTV.scan";
  KnownFiles known = ReadKnownFiles(known_file);
  taglib::TagLibTagReader tags;
  ProgressPrinter printer(out);
  // Captures the printer by reference, which is fine because the printer outlives the scan call.
  options.progress = [&](const ScanProgress& p) { printer(p); };
  options.stop = [] { return g_stop.load(); };

  const auto start = Clock::now();
  ScanReport report;
  {
    // Scoped to the scan alone, so the handlers are restored before anything is printed.
    StopSignals signals;
    report = catalogue::scan::RunScan(*store, tags, known, options);
  }
  printer.Finish();
  if (report.interrupted) {
    fmt::print(out, "interrupted: the catalogue is unchanged\n");
    // Returns before the known-files record or the list is written.
    return 130;
  }
  if (!command.dry_run) WriteKnownFiles(known_file, known);
  report.warnings.insert(report.warnings.begin(), singer_warnings.begin(), singer_warnings.end());

  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  fmt::print(out, "{}{} song files in {:.1f} s ({:.0f} files/s)\n", command.dry_run ? "dry run, nothing changed: " : "",
             report.found, seconds, seconds > 0 ? static_cast<double>(report.found) / seconds : 0.0);
  fmt::print(out, "added {}, updated {}, moved {}, removed {}, unchanged {}, left out {}\n", report.added,
             report.updated, report.moved, report.removed, report.unchanged, report.skipped.size());
  for (const auto& h : report.held_back) fmt::print(out, "kept: {}\n", h);
  std::size_t shown = 0;
  for (const auto& s : report.skipped) {
    // The same counter carries on into the warnings loop. After a break here it is 21, so no
    // warnings are shown.
    if (shown++ == kListedOnScreen) break;
    fmt::print(out, "left out: {}: {}\n", s.path, s.reason);
  }
  for (const auto& w : report.warnings) {
    if (shown++ >= kListedOnScreen) break;
    fmt::print(out, "warning: {}\n", w);
  }
  if (!report.skipped.empty() || !report.warnings.empty() || !report.held_back.empty()) {
    if (command.dry_run) {
      fmt::print(out, "{} file(s) left out, {} warning(s)\n", report.skipped.size(), report.warnings.size());
    } else {
      const fs::path list = install_folder / "KTV.scan.txt";
      WriteList(list, report);
      fmt::print(out, "the full list: {}\n", list.string());
    }
  }
  // A root that is not a directory now makes the exit code 1. The error_code overload reports this
  // without throwing.
  bool all_read = true;
  for (const auto& root : options.roots) {
    std::error_code ec;
    all_read = all_read && fs::is_directory(root, ec);
  }
  return all_read ? 0 : 1;
}

}  // namespace vocari::tool
