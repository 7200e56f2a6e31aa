/*
 * Runs whole-catalogue passes through store.ForEachRow: export, statistics, missing-file and
 * duplicate-number checks, and repair. Every pass sees rows in table order. RepairCatalogue
 * combines a batch rewrite, the duplicate scan and a batch delete in one transaction.
 */
#include "catalogue/maintenance.h"

#include <fmt/format.h>

#include <unordered_map>

#include "catalogue/text.h"
#include "platform/catalogue_store.h"
#include "util/csv.h"

namespace vocari::catalogue {

std::size_t ExportCsv(CatalogueStore& store, std::ostream& out) {
  // A single vector of views is reused for each line. Each line is written inside the callback,
  // while the row it points into is still valid.
  std::vector<std::string_view> fields(kColumnNames.begin(), kColumnNames.end());
  out << CsvLine(fields);
  std::size_t rows = 0;
  store.ForEachRow([&](const SongRecord& row) {
    for (std::size_t i = 0; i < kColumnCount; ++i) fields[i] = row.field(i);
    out << CsvLine(fields);
    ++rows;
  });
  return rows;
}

CatalogueStats ComputeStats(CatalogueStore& store) {
  CatalogueStats stats;
  store.ForEachRow([&](const SongRecord& row) {
    ++stats.songs;
    if (TrimBlanks(row.path).empty()) ++stats.without_path;
    ++stats.by_language[row.lang];
    ++stats.by_group[FirstCharNoBlanks(row.sex)];
    ++stats.by_channel[row.channel];
    const auto love = std::string(TrimBlanks(row.love_song));
    // Empty and "0" both mean no category, so neither is counted.
    if (!love.empty() && love != "0") ++stats.by_favourites[love];
  });
  return stats;
}

std::filesystem::path ResolveSongPath(const std::filesystem::path& install_folder, const std::string& ktv_path) {
  std::filesystem::path path(std::string(TrimBlanks(ktv_path)));
  // For example, "songs\\a.mpg" becomes the install folder joined with that path, while an
  // absolute path is used as is.
  if (path.is_relative()) return install_folder / path;
  return path;
}

std::vector<MissingFile> FindMissingFiles(CatalogueStore& store, const std::filesystem::path& install_folder,
                                          const std::function<bool(const std::filesystem::path&)>& exists) {
  std::vector<MissingFile> missing;
  store.ForEachRow([&](const SongRecord& row) {
    if (TrimBlanks(row.path).empty()) return;
    auto resolved = ResolveSongPath(install_folder, row.path);
    bool found = false;
    if (exists) {
      found = exists(resolved);
    } else {
      std::error_code ec;
      // The error_code form makes an unreadable path count as missing instead of throwing.
      found = std::filesystem::is_regular_file(resolved, ec);
    }
    if (!found) missing.push_back({row, std::move(resolved)});
  });
  return missing;
}

std::vector<DuplicateCode> FindDuplicateCodes(CatalogueStore& store) {
  std::vector<DuplicateCode> duplicates;
  std::unordered_map<std::string, std::size_t> first;  // code -> position
  std::size_t position = 0;
  store.ForEachRow([&](const SongRecord& row) {
    ++position;
    const auto [seen, inserted] = first.emplace(row.code, position);
    // For example, codes A, B, A give one entry, {position 3, first_position 1}.
    if (!inserted) duplicates.push_back({position, seen->second, row});
  });
  return duplicates;
}

Repair RepairCatalogue(CatalogueStore& store) {
  // Read inside the write transaction, so the list is exactly what is deleted.
  auto batch = store.BeginBatch(false);
  Repair repair;
  repair.text_fields_rewritten = batch->RewriteTextAsUtf8();
  repair.removed = FindDuplicateCodes(store);
  const std::size_t removed = batch->RemoveLaterDuplicates();
  // A mismatch means the scan and the delete disagree. Throwing before Commit leaves the catalogue
  // untouched.
  if (removed != repair.removed.size()) {
    throw CatalogueError(
        fmt::format("repair stopped: {} rows listed twice but {} would be deleted", repair.removed.size(), removed));
  }
  batch->Commit();
  return repair;
}

}  // namespace vocari::catalogue
