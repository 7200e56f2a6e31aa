#pragma once
// Builds and refreshes the catalogue from folders of song files. Tags are read on worker
// threads; the catalogue is changed on the calling thread in one transaction, so an
// interrupted scan leaves it exactly as it was.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalogue/scan/name_pattern.h"
#include "catalogue/scan/scan_plan.h"
#include "catalogue/song_record.h"
#include "platform/catalogue_store.h"
#include "platform/tag_reader.h"

namespace vocari::catalogue::scan {

struct DeriveContext {
  const std::vector<NamePattern>* patterns = nullptr;
  const std::unordered_map<std::string, std::string>* singer_groups = nullptr;
};

// The fields of a new song from its file: title and singer from the tags where present,
// else from the name; language, group and channel from the name, else the folders, else
// the title's script, singers.csv and the file type.
struct DerivedSong {
  SongRecord row;              // everything but the code
  std::string preferred_code;  // from the name, when it holds one
  std::string problem;         // set when no title was found: the file is left out
  std::vector<std::string> warnings;
};
DerivedSong DeriveSong(const std::string& path, const std::optional<MediaTags>& tags, const DeriveContext& context);

struct ScanProgress {
  std::size_t done = 0;   // files looked at
  std::size_t total = 0;  // files found
};

struct ScanOptions {
  std::vector<std::filesystem::path> roots;  // absolute
  std::vector<NamePattern> patterns;         // tried in order
  std::optional<int> start_code;
  bool dry_run = false;
  bool remove_missing = false;
  std::unordered_map<std::string, std::string> singer_groups;
  unsigned threads = 0;           // 0: one per core
  std::size_t batch_files = 512;  // files read and written per step
  std::function<bool()> stop;     // polled between steps; true abandons the scan
  std::function<void(const ScanProgress&)> progress;
};

struct SkippedFile {
  std::string path;
  std::string reason;
};

struct ScanReport {
  std::size_t found = 0;
  std::size_t added = 0;
  std::size_t updated = 0;
  std::size_t moved = 0;
  std::size_t removed = 0;
  std::size_t unchanged = 0;
  std::size_t kept_missing = 0;
  std::vector<SkippedFile> skipped;    // files left out, with the reason
  std::vector<std::string> warnings;   // per file (a cut title) or folder
  std::vector<std::string> held_back;  // why songs with missing files were kept
  bool interrupted = false;            // stopped: nothing was changed
};

// known: what the last scan saw; on success it becomes what this scan saw (the caller
// stores it after the catalogue has been committed).
ScanReport RunScan(CatalogueStore& store, TagReader& tags, KnownFiles& known, const ScanOptions& options);

}  // namespace vocari::catalogue::scan
