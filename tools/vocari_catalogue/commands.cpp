/*
 * Runs the subcommands of vocari-catalogue against the SQLite catalogue of an install folder.
 * Every import of rows, from an Access file, a CSV file, the demo catalogue or synthetic songs,
 * goes through Import, which refuses an existing catalogue with repeated song numbers, then
 * imports with terminal progress and prints the report. Export, stats and check open the existing
 * catalogue only. Failures are thrown as ImportError for the caller to print.
 */
#include "commands.h"

#include <fmt/format.h>
#include <fmt/ostream.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>

#include "catalogue/csv_source.h"
#include "catalogue/maintenance.h"
#include "catalogue/sample_catalogues.h"
#include "platform/sqlite/access_source.h"
#include "platform/sqlite/catalogue_files.h"
#include "platform/sqlite/sqlite_catalogue_store.h"

namespace vocari::tool {

namespace {

using catalogue::ImportError;

// Lists of warnings, skipped rows and repeated numbers print at most this many entries.
constexpr std::size_t kSkippedShown = 50;

// A .mdb or .accdb extension in any letter case is enough; otherwise all 19 header bytes must be
// read and bytes 4 to 18 must name the Jet or ACE engine.
bool LooksLikeAccess(const std::filesystem::path& file) {
  auto ext = file.extension().string();
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".mdb" || ext == ".accdb") return true;
  std::ifstream in(file, std::ios::binary);
  // Zero-filled so a short read compares zeros, never leftover stack bytes.
  char header[19] = {};
  in.read(header, sizeof header);
  const std::string_view engine(header + 4, 15);
  return in.gcount() == sizeof header && (engine == "Standard Jet DB" || engine == "Standard ACE DB");
}

// Names match exactly, so capitalised spellings such as "UTF-8" are rejected.
catalogue::CsvEncoding ParseEncoding(const std::string& name) {
  if (name == "auto") return catalogue::CsvEncoding::Auto;
  if (name == "utf-8" || name == "utf8") return catalogue::CsvEncoding::Utf8;
  if (name == "big5" || name == "cp950") return catalogue::CsvEncoding::Big5;
  throw ImportError(fmt::format("unknown encoding \"{}\" (auto, utf-8 or big5)", name));
}

// Progress on the terminal, one overwritten line, only when stderr is a terminal.
catalogue::ImportProgress TerminalProgress() {
  // Without a terminal the empty callback is returned and no progress is shown.
  if (isatty(STDERR_FILENO) == 0) return {};
  return [](std::size_t rows) {
    // The carriage return rewrites one line; PrintReport ends it with a newline.
    fmt::print(stderr, "\r{} rows read", rows);
    std::fflush(stderr);
    return true;
  };
}

// At most kSkippedShown lines of a list, then how many more there are.
template <typename Item, typename Print>
void PrintSome(std::ostream& out, const std::vector<Item>& items, const char* more, Print print) {
  std::size_t shown = 0;
  for (const auto& item : items) {
    // For 53 items, the first 50 are printed, then "... and 3 more".
    if (shown++ == kSkippedShown) {
      fmt::print(out, "... and {} more {}\n", items.size() - kSkippedShown, more);
      break;
    }
    print(item);
  }
}

void PrintReport(const catalogue::ImportReport& report, std::ostream& out) {
  // Ends the open progress line, only where TerminalProgress drew one.
  if (isatty(STDERR_FILENO) != 0) fmt::print(stderr, "\n");
  fmt::print(out, "{} rows read: {} added, {} replaced, {} skipped\n", report.rows_read, report.rows_added,
             report.rows_replaced, report.skipped.size());
  for (const auto& note : report.notes) fmt::print(out, "note: {}\n", note);
  PrintSome(out, report.warnings, "rows with warnings",
            [&](const catalogue::RowWarning& w) { fmt::print(out, "warning row {}: {}\n", w.position, w.warning); });
  PrintSome(out, report.skipped, "skipped rows", [&](const catalogue::SkippedRow& skipped) {
    fmt::print(out, "skipped row {}: {}\n", skipped.position, skipped.reason);
  });
}

int Import(const std::filesystem::path& install_folder, catalogue::RowSource& source, bool replace, std::ostream& out) {
  catalogue::ImportOptions options;
  options.replace_all = replace;
  options.progress_every = 5000;
  const auto db_file = sqlite::CatalogueDbPath(install_folder);
  std::error_code ec;
  // The duplicate check runs only when the catalogue file already exists.
  if (std::filesystem::exists(db_file, ec)) {
    // Rows replace the row with their number: a number listed twice has no one row to replace.
    auto store = sqlite::OpenSqliteCatalogue(db_file, sqlite::OpenMode::Existing);
    if (const auto twice = catalogue::FindDuplicateCodes(*store); !twice.empty()) {
      throw ImportError(fmt::format("{}: {} row(s) repeat a song number; run \"vocari-catalogue check --repair\" first",
                                    db_file.string(), twice.size()));
    }
  }
  // store from the check above was released at the end of its block, before this import opens the
  // database.
  const auto report = sqlite::ImportIntoCatalogue(db_file, source, options, TerminalProgress());
  PrintReport(report, out);
  return 0;
}

std::unique_ptr<CatalogueStore> OpenExisting(const std::filesystem::path& install_folder) {
  return sqlite::OpenSqliteCatalogue(sqlite::CatalogueDbPath(install_folder), sqlite::OpenMode::Existing);
}

void PrintCounts(std::ostream& out, const char* title, const std::map<std::string, std::int64_t>& counts) {
  fmt::print(out, "{}:\n", title);
  for (const auto& [key, count] : counts) fmt::print(out, "  {:<8} {:>8}\n", key.empty() ? "(empty)" : key, count);
}

}  // namespace

int RunImport(const std::filesystem::path& install_folder, const ImportCommand& command, std::ostream& out) {
  // Access detection comes first; any other file is read as CSV, and an unknown encoding name
  // throws before the file is opened.
  if (LooksLikeAccess(command.source)) {
    auto source = sqlite::OpenAccessCatalogue(command.source);
    return Import(install_folder, *source, command.replace, out);
  }
  auto source = catalogue::OpenCsvCatalogue(command.source, ParseEncoding(command.encoding));
  return Import(install_folder, source, command.replace, out);
}

int RunExport(const std::filesystem::path& install_folder, const std::filesystem::path& target, std::ostream& out) {
  auto store = OpenExisting(install_folder);
  // No summary is printed here, so standard output carries only the CSV.
  if (target == "-") {
    catalogue::ExportCsv(*store, std::cout);
    return 0;
  }
  // Written beside the target and renamed, so an existing file is never left half-written.
  const std::filesystem::path partial = target.string() + ".partial";
  std::size_t rows = 0;
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    if (!file) throw ImportError(fmt::format("{}: cannot be written", target.string()));
    rows = catalogue::ExportCsv(*store, file);
    // Flushing first makes late write errors show in the stream state checked next.
    file.flush();
    if (!file) {
      std::error_code ec;
      // The partial file is removed on failure; an error from this removal is ignored so the write
      // error is the one reported.
      std::filesystem::remove(partial, ec);
      throw ImportError(fmt::format("{}: write error", target.string()));
    }
  }
  // Runs only after the block has closed the partial file, so a complete file is moved onto
  // target.
  std::filesystem::rename(partial, target);
  fmt::print(out, "{} rows written to {}\n", rows, target.string());
  return 0;
}

int RunStats(const std::filesystem::path& install_folder, std::ostream& out) {
  auto store = OpenExisting(install_folder);
  const auto stats = catalogue::ComputeStats(*store);
  fmt::print(out, "songs: {}\nwithout a file: {}\n", stats.songs, stats.without_path);
  PrintCounts(out, "languages (Lang)", stats.by_language);
  PrintCounts(out, "singer groups (Sex)", stats.by_group);
  PrintCounts(out, "channels (KtvChannel)", stats.by_channel);
  PrintCounts(out, "favourites (LoveSong)", stats.by_favourites);
  return 0;
}

// Exits with 1 when repeated numbers remain or a song file is missing; with repair the repeats are
// deleted, so only missing files count.
int RunCheck(const std::filesystem::path& install_folder, bool repair, std::ostream& out) {
  auto store = OpenExisting(install_folder);
  bool problems = false;
  if (repair) {
    const auto repaired = catalogue::RepairCatalogue(*store);
    const auto& removed = repaired.removed;
    if (repaired.text_fields_rewritten > 0) {
      fmt::print(out, "{} text field(s) that were not UTF-8 rewritten as UTF-8\n", repaired.text_fields_rewritten);
    }
    for (const auto& d : removed) {
      fmt::print(out, "removed row {}: {}\t{}\t{} (the number is kept at row {})\n", d.position, d.song.code,
                 d.song.title, d.song.singer, d.first_position);
    }
    if (!removed.empty()) fmt::print(out, "{} row(s) with a repeated song number removed\n", removed.size());
  } else {
    const auto twice = catalogue::FindDuplicateCodes(*store);
    PrintSome(out, twice, "rows with a repeated song number", [&](const catalogue::DuplicateCode& d) {
      fmt::print(out, "repeated number at row {}: {}\t{}\t{} (first at row {})\n", d.position, d.song.code,
                 d.song.title, d.song.singer, d.first_position);
    });
    if (!twice.empty()) {
      fmt::print(out, "{} row(s) repeat a song number (check --repair keeps the first of each)\n", twice.size());
      problems = true;
    }
  }
  // Checked in both modes after any repair; each line gives number, title and resolved path.
  const auto missing = catalogue::FindMissingFiles(*store, install_folder);
  for (const auto& m : missing) {
    fmt::print(out, "{}\t{}\t{}\n", m.song.code, m.song.title, m.resolved.string());
  }
  fmt::print(out, "{} song file(s) missing\n", missing.size());
  return problems || !missing.empty() ? 1 : 0;
}

int RunGenerateDemo(const std::filesystem::path& install_folder, std::ostream& out) {
  catalogue::VectorRowSource source(catalogue::DemoCatalogue(install_folder));
  // Both generators pass replace, so the catalogue is emptied before their rows go in.
  return Import(install_folder, source, true, out);
}

int RunGenerate(const std::filesystem::path& install_folder, std::size_t songs, std::uint32_t seed, std::ostream& out) {
  catalogue::SyntheticRowSource source(songs, seed);
  return Import(install_folder, source, true, out);
}

}  // namespace vocari::tool
