#pragma once
// Whole-catalogue chores of the command-line tool: export, statistics, file check, and the
// check and repair of song numbers listed twice.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/song_record.h"

namespace vocari {
class CatalogueStore;
}

namespace vocari::catalogue {

// Writes a header row and every row, in table order, as UTF-8 CSV. Returns the row count.
std::size_t ExportCsv(CatalogueStore& store, std::ostream& out);

struct CatalogueStats {
  std::int64_t songs = 0;
  std::int64_t without_path = 0;
  std::map<std::string, std::int64_t> by_language;    // Lang as stored
  std::map<std::string, std::int64_t> by_group;       // first character of Sex, blanks removed
  std::map<std::string, std::int64_t> by_favourites;  // LoveSong, rows in no category left out
  std::map<std::string, std::int64_t> by_channel;     // KtvChannel
};

CatalogueStats ComputeStats(CatalogueStore& store);

struct MissingFile {
  SongRecord song;
  std::filesystem::path resolved;  // where the file was looked for
};

// The file a KtvPath names: relative paths are taken from the install folder.
std::filesystem::path ResolveSongPath(const std::filesystem::path& install_folder, const std::string& ktv_path);

// Rows whose KtvPath is set but names no existing file.
std::vector<MissingFile> FindMissingFiles(CatalogueStore& store, const std::filesystem::path& install_folder,
                                          const std::function<bool(const std::filesystem::path&)>& exists = {});

// A row whose song number an earlier row already has; positions count rows in table order
// from 1.
struct DuplicateCode {
  std::size_t position = 0;
  std::size_t first_position = 0;  // the earlier row with the number, the one that is kept
  SongRecord song;
};

std::vector<DuplicateCode> FindDuplicateCodes(CatalogueStore& store);

struct Repair {
  std::vector<DuplicateCode> removed;     // rows deleted because an earlier row has their number
  std::size_t text_fields_rewritten = 0;  // fields stored in Big5 or broken bytes, now UTF-8
};

// In one transaction: deletes the rows FindDuplicateCodes lists (each number keeps its first
// row) and rewrites stored text that is not UTF-8 as UTF-8. Throws CatalogueError; the
// catalogue is then unchanged.
Repair RepairCatalogue(CatalogueStore& store);

}  // namespace vocari::catalogue
