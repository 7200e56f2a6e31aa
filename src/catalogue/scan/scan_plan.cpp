/*
 * Decides what a rescan does, touching the disk only through the optional exists callback.
 * PlanScan maps catalogue paths to songs and marks each song whose file was found. It then classes
 * each found file as unchanged, changed, moved from a missing song with the same name and size, or
 * new. Last, it removes songs whose files are gone under a scanned folder, unless the per-folder
 * guard holds them all back. CodeAllocator hands out free five-digit song numbers from a set of
 * used codes.
 */
#include "catalogue/scan/scan_plan.h"

#include <fmt/format.h>

#include <map>
#include <unordered_set>

namespace vocari::catalogue::scan {

namespace {

constexpr int kFirstSongCode = 4;  // 00000 to 00003 are command codes
constexpr int kLastSongCode = 99999;

// Only '/' is treated as a separator.
std::string FileName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The added trailing slash keeps /music2/a.mpg from counting as under /music; an empty folder
// contains no path.
bool IsUnder(const std::string& path, const std::filesystem::path& folder) {
  std::string prefix = folder.string();
  if (prefix.empty()) return false;
  if (prefix.back() != '/') prefix += '/';
  return path.compare(0, prefix.size(), prefix) == 0;
}

ScanPlan PlanScan(const PlanInput& input) {
  const auto& songs = *input.songs;
  const auto& known = *input.known;
  const auto& found = *input.found;
  ScanPlan plan;
  plan.items.resize(found.size());

  // The keys view the songs' own strings, so songs must outlive this map. When two songs share a
  // path, emplace keeps the first.
  std::unordered_map<std::string_view, std::size_t> song_by_path;
  for (std::size_t i = 0; i < songs.size(); ++i) {
    if (!songs[i].path.empty()) song_by_path.emplace(songs[i].path, i);
  }
  std::vector<bool> seen(songs.size(), false);
  for (const auto& file : found) {
    if (auto it = song_by_path.find(file.path); it != song_by_path.end()) seen[it->second] = true;
  }
  const auto under_root = [&](const std::string& path) {
    for (const auto& root : input.roots) {
      if (IsUnder(path, root)) return true;
    }
    return false;
  };

  // Songs not seen, by the name and size the last scan recorded: where moved files come from.
  std::multimap<std::pair<std::string, std::uint64_t>, std::size_t> missing_by_name;
  // A song is a move candidate only when the last scan recorded its path under the same code, so
  // the size recorded for it belongs to this song.
  for (std::size_t i = 0; i < songs.size(); ++i) {
    if (seen[i] || songs[i].path.empty()) continue;
    auto it = known.find(songs[i].path);
    if (it == known.end() || it->second.code != songs[i].code) continue;
    missing_by_name.emplace(std::make_pair(FileName(songs[i].path), it->second.size), i);
  }

  std::vector<bool> moved_away(songs.size(), false);
  for (std::size_t f = 0; f < found.size(); ++f) {
    const auto& file = found[f];
    PlanItem& item = plan.items[f];
    if (auto it = song_by_path.find(file.path); it != song_by_path.end()) {
      const auto& song = songs[it->second];
      item.code = song.code;
      // A file no scan has seen yet (the catalogue came from an import) keeps its row as it
      // is: hand-made titles are not replaced by what a file name says.
      auto k = known.find(file.path);
      // A listed file with no known record counts as unchanged.
      const bool changed = k != known.end() && (k->second.code != song.code || k->second.size != file.size ||
                                                k->second.mtime != file.mtime);
      item.kind = changed ? PlanItem::Kind::Changed : PlanItem::Kind::Unchanged;
      continue;
    }
    item.kind = PlanItem::Kind::New;
    auto [first, last] = missing_by_name.equal_range({FileName(file.path), file.size});
    for (auto it = first; it != last; ++it) {
      const auto& song = songs[it->second];
      // Each missing song can be claimed by one found file only.
      if (moved_away[it->second]) continue;
      // A song outside the scanned folders whose file still exists has not moved; when exists is
      // empty this check is skipped.
      if (!under_root(song.path) && input.exists && input.exists(song.path)) continue;
      moved_away[it->second] = true;
      item.kind = PlanItem::Kind::Moved;
      item.code = song.code;
      item.old_path = song.path;
      break;
    }
  }

  // Missing songs per scanned folder, for the unmounted-drive guard.
  std::vector<CatalogueSong> missing;
  bool hold = false;
  for (const auto& root : input.roots) {
    std::size_t total = 0;
    std::size_t gone = 0;
    for (std::size_t i = 0; i < songs.size(); ++i) {
      if (!IsUnder(songs[i].path, root)) continue;
      ++total;
      if (!seen[i] && !moved_away[i]) ++gone;
    }
    // Example: 6 of 10 songs gone holds back removals (12 > 10), while 5 of 10 does not. A single
    // held folder keeps missing songs in every folder.
    if (total > 0 && gone * 2 > total && !input.remove_missing) {
      hold = true;
      plan.held_back.push_back(
          fmt::format("{}: the files of {} of its {} songs are missing (is the drive mounted?); no song was removed. "
                      "Rescan with --remove-missing if they are really gone.",
                      root.string(), gone, total));
    }
  }
  for (std::size_t i = 0; i < songs.size(); ++i) {
    if (seen[i] || moved_away[i] || !under_root(songs[i].path)) continue;
    bool unreadable = false;
    // Songs under a folder the walk could not list go into kept_missing rather than removed.
    for (const auto& folder : input.unreadable) unreadable = unreadable || IsUnder(songs[i].path, folder);
    if (hold || unreadable) {
      ++plan.kept_missing;
    } else {
      plan.removed.push_back(songs[i]);
    }
  }
  return plan;
}

std::string FormatCode(int code) { return fmt::format("{:05d}", code); }

// Only exactly five ASCII digits parse; "123" and "12a45" give nothing.
std::optional<int> ParseCode(std::string_view code) {
  if (code.size() != 5) return std::nullopt;
  int value = 0;
  for (const char c : code) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Example: used {7, 20} and no next starts the search at 21, an empty set starts it at 4, and any
// start below 4 is raised to 4.
CodeAllocator::CodeAllocator(std::set<int> used, std::optional<int> next) : used_(std::move(used)) {
  next_ = next ? *next : (used_.empty() ? kFirstSongCode : *used_.rbegin() + 1);
  if (next_ < kFirstSongCode) next_ = kFirstSongCode;
}

std::optional<std::string> CodeAllocator::Take(const std::string& preferred) {
  // A free preferred number is taken without moving next_.
  if (auto code = ParseCode(preferred); code && *code >= kFirstSongCode && used_.insert(*code).second) {
    return FormatCode(*code);
  }
  // Past 99999 the search goes on from the lowest number once: gaps left by removed songs.
  for (int round = 0; round < 2; ++round) {
    while (next_ <= kLastSongCode && used_.count(next_) != 0) ++next_;
    if (next_ <= kLastSongCode) break;
    // Example: with 4, 5 and 99999 used and next_ at 99999, the first round runs past 99999 and
    // wraps to 4, the second round stops at 6, and the call returns 00006.
    next_ = kFirstSongCode;
    if (round == 1) return std::nullopt;
  }
  if (next_ > kLastSongCode) return std::nullopt;
  used_.insert(next_);
  return FormatCode(next_++);
}

}  // namespace vocari::catalogue::scan
