#pragma once
// What a rescan does with each file it found and each song it did not: pure bookkeeping
// over paths, sizes, modification times and song numbers, no file is opened here.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace vocari::catalogue::scan {

struct FoundFile {
  std::string path;  // absolute, as the walk reached it
  std::uint64_t size = 0;
  std::int64_t mtime = 0;  // nanoseconds of the file system clock
};

// What the last scan saw of a file it put into the catalogue.
struct KnownFile {
  std::string code;
  std::uint64_t size = 0;
  std::int64_t mtime = 0;
};
using KnownFiles = std::unordered_map<std::string, KnownFile>;  // by path

struct CatalogueSong {
  std::string code;
  std::string path;
};

struct PlanItem {
  enum class Kind { New, Changed, Moved, Unchanged };
  Kind kind = Kind::New;
  std::string code;      // Changed, Moved, Unchanged: the song's number
  std::string old_path;  // Moved: where the song was
};

struct ScanPlan {
  std::vector<PlanItem> items;         // one per found file, same order
  std::vector<CatalogueSong> removed;  // songs whose files are gone
  std::vector<std::string> held_back;  // why songs with missing files were kept
  std::size_t kept_missing = 0;        // songs with missing files that were kept
};

struct PlanInput {
  std::vector<std::filesystem::path> roots;       // the scanned folders, absolute
  std::vector<std::filesystem::path> unreadable;  // folders the walk could not list
  const std::vector<CatalogueSong>* songs = nullptr;
  const KnownFiles* known = nullptr;
  const std::vector<FoundFile>* found = nullptr;
  bool remove_missing = false;  // remove even when most of a folder's songs are missing
  // Whether a path outside the scanned folders still exists (a song there may have moved in).
  std::function<bool(const std::string&)> exists;
};

// A file keeps its song's number when the catalogue lists its path, or, when it moved,
// when a missing song had the same name and size. Songs whose files are missing under a
// scanned folder are removed, unless more than half of that folder's songs are missing
// (an unmounted or failing drive looks like that): then none is removed.
ScanPlan PlanScan(const PlanInput& input);

bool IsUnder(const std::string& path, const std::filesystem::path& folder);

// Song numbers for new files: five digits, never one in use or handed out before in
// this run, never 00000 to 00003 (the command codes typed while a song plays).
class CodeAllocator {
 public:
  // next: the first number to try; nothing means one after the highest in use.
  CodeAllocator(std::set<int> used, std::optional<int> next);
  // The preferred number (from the file name) when it is free, else the next free one;
  // nothing when every number is taken.
  std::optional<std::string> Take(const std::string& preferred);

 private:
  std::set<int> used_;
  int next_;
};

std::string FormatCode(int code);
// The value of a five-digit code; nothing for any other text.
std::optional<int> ParseCode(std::string_view code);

}  // namespace vocari::catalogue::scan
