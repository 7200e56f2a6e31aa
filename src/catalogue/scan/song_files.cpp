/*
 * Finds playable song files under the scan roots and keeps a record of them between scans. Walker
 * lists each folder once, sorts its entries, pairs each MP3 with a same-named LRC and then
 * descends into subfolders. FindSongFiles runs it over every root with one shared set of visited
 * folders. TagSource maps an LRC path back to its MP3. The known-files pair stores code, size and
 * time per path, and ReadSingerGroups maps singers to groups.
 */
#include "catalogue/scan/song_files.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "catalogue/scan/song_fields.h"
#include "util/csv.h"

namespace vocari::catalogue::scan {

namespace fs = std::filesystem;

namespace {

// Written as the first line; a file whose first line differs reads as empty, so every file is read
// again.
constexpr std::string_view kKnownHeader = "vocari-scan\t1";

std::string LowerExtension(const fs::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::int64_t ModTime(const fs::directory_entry& entry, std::error_code& ec) {
  return static_cast<std::int64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(entry.last_write_time(ec).time_since_epoch()).count());
}

struct Walker {
  FoundSongs out;
  std::set<fs::path> visited;  // canonical paths of the folders entered

  void Walk(const fs::path& folder) {
    std::error_code ec;
    const fs::path real = fs::canonical(folder, ec);
    // Canonical paths make a folder reached through a link, or from a second root, count as
    // already visited; a folder whose path cannot be resolved is passed over without a warning.
    if (ec || !visited.insert(real).second) return;
    std::vector<fs::directory_entry> entries;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) {
      out.unreadable.push_back(folder);
      out.warnings.push_back(fmt::format("{}: cannot be read ({})", folder.string(), ec.message()));
      return;
    }
    // A listing that fails part way marks the folder unreadable but still uses the entries read so
    // far.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) {
        out.unreadable.push_back(folder);
        break;
      }
      if (it->path().filename().string().rfind('.', 0) == 0) continue;
      entries.push_back(*it);
    }
    // Sorted by name, so files come out in name order within a folder and before those of its
    // subfolders, which are walked last.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    // Lyric files of the folder by lower-case name without extension.
    std::unordered_map<std::string, const fs::directory_entry*> lyrics;
    for (const auto& e : entries) {
      // The map points into entries, which is not changed afterwards; of two lyric files whose
      // names differ only in case, the first in sort order is kept.
      if (LowerExtension(e.path()) == ".lrc") lyrics.emplace(Lower(e.path().stem().string()), &e);
    }
    std::vector<fs::path> folders;
    for (const auto& e : entries) {
      std::error_code type_ec;
      if (e.is_directory(type_ec)) {
        folders.push_back(e.path());
        continue;
      }
      if (!e.is_regular_file(type_ec) || !IsSongFile(e.path())) continue;
      std::error_code stat_ec;
      FoundFile file{e.path().string(), e.file_size(stat_ec), ModTime(e, stat_ec)};
      // stat_ec is shared by the size and the time, so a failure of either leaves the file out.
      if (stat_ec) continue;  // vanished or a dangling link
      if (LowerExtension(e.path()) == ".mp3") {
        if (auto lrc = lyrics.find(Lower(e.path().stem().string())); lrc != lyrics.end()) {
          file.path = lrc->second->path().string();
          std::error_code lrc_ec;
          // The later time lets an edit of the lyrics alone mark the song as changed: an MP3 at
          // 100 with an LRC at 250 gives 250.
          file.mtime = std::max(file.mtime, ModTime(*lrc->second, lrc_ec));
        }
      }
      out.files.push_back(std::move(file));
    }
    for (const auto& sub : folders) Walk(sub);
  }
};

}  // namespace

bool IsVideoFile(const fs::path& file) {
  static constexpr std::array<std::string_view, 11> kVideo = {".rmvb", ".rm",  ".avi", ".mpg", ".mpeg", ".vob",
                                                              ".dat",  ".mkv", ".mp4", ".wmv", ".xxx"};
  const std::string ext = LowerExtension(file);
  return std::find(kVideo.begin(), kVideo.end(), ext) != kVideo.end();
}

bool IsSongFile(const fs::path& file) {
  static constexpr std::array<std::string_view, 4> kAudio = {".mp3", ".wav", ".kar", ".mid"};
  const std::string ext = LowerExtension(file);
  return IsVideoFile(file) || std::find(kAudio.begin(), kAudio.end(), ext) != kAudio.end();
}

FoundSongs FindSongFiles(const std::vector<fs::path>& roots) {
  Walker walker;
  for (const auto& root : roots) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
      walker.out.unreadable.push_back(root);
      walker.out.warnings.push_back(fmt::format("{}: no such folder", root.string()));
      continue;
    }
    walker.Walk(root);
  }
  return std::move(walker.out);
}

fs::path TagSource(const std::string& path) {
  const fs::path file(path);
  if (LowerExtension(file) != ".lrc") return file;
  // The usual case spellings of the extension are tried in turn; with none present, the LRC path
  // itself is returned.
  for (const char* ext : {".mp3", ".MP3", ".Mp3", ".mP3"}) {
    fs::path mp3 = file;
    mp3.replace_extension(ext);
    std::error_code ec;
    if (fs::exists(mp3, ec)) return mp3;
  }
  return file;
}

KnownFiles ReadKnownFiles(const fs::path& file) {
  KnownFiles known;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  if (!std::getline(in, line) || line != kKnownHeader) return known;
  while (std::getline(in, line)) {
    // code TAB size TAB mtime TAB path
    const auto t1 = line.find('\t');
    const auto t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
    const auto t3 = t2 == std::string::npos ? t2 : line.find('\t', t2 + 1);
    // A line needs three tabs, and everything after the third is the path:
    // "00012<TAB>42<TAB>7<TAB>a.mp3" gives code 00012, size 42 and mtime 7; a size or time that
    // does not parse drops just that line.
    if (t3 == std::string::npos) continue;
    KnownFile k;
    k.code = line.substr(0, t1);
    try {
      k.size = std::stoull(line.substr(t1 + 1, t2 - t1 - 1));
      k.mtime = std::stoll(line.substr(t2 + 1, t3 - t2 - 1));
    } catch (const std::exception&) {
      continue;
    }
    known[line.substr(t3 + 1)] = std::move(k);
  }
  return known;
}

void WriteKnownFiles(const fs::path& file, const KnownFiles& known) {
  // Everything goes to the .partial file first and is renamed over the old one only after a good
  // write, so a failed write leaves the previous record in place.
  const fs::path partial = file.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << kKnownHeader << '\n';
    for (const auto& [path, k] : known) {
      if (path.find_first_of("\t\n\r") != std::string::npos) continue;  // read again next time
      out << k.code << '\t' << k.size << '\t' << k.mtime << '\t' << path << '\n';
    }
    out.flush();
    if (!out) {
      std::error_code ec;
      fs::remove(partial, ec);
      throw std::runtime_error(fmt::format("{}: cannot be written", file.string()));
    }
  }
  fs::rename(partial, file);
}

std::unordered_map<std::string, std::string> ReadSingerGroups(const fs::path& file,
                                                              std::vector<std::string>& warnings) {
  std::unordered_map<std::string, std::string> groups;
  std::ifstream in(file, std::ios::binary);
  // An absent or unopenable file gives an empty map with no warning.
  if (!in) return groups;
  std::ostringstream text;
  text << in.rdbuf();
  std::string content = text.str();
  if (content.rfind("\xEF\xBB\xBF", 0) == 0) content.erase(0, 3);
  CsvParser parser(content);
  std::vector<std::string> fields;
  std::size_t line = 0;
  std::string problem;
  while (parser.Next(fields, line, problem)) {
    // Lines with fewer than two fields or no singer are skipped silently; a singer listed twice
    // keeps the group of the later line.
    if (fields.size() < 2 || fields[0].empty()) continue;
    if (auto group = GroupOfName(fields[1])) {
      groups[fields[0]] = *group;
    } else if (line > 1) {  // the first line may be a header
      warnings.push_back(fmt::format("{} line {}: \"{}\" is no singer group", file.string(), line, fields[1]));
    }
  }
  return groups;
}

}  // namespace vocari::catalogue::scan
