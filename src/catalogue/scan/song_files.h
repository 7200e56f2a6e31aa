#pragma once
// The files a scan looks at and what it remembers of them between runs.
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalogue/scan/scan_plan.h"

namespace vocari::catalogue::scan {

// Whether the player plays files of this name: videos, MP3, WAV, KAR, MIDI and the
// compressed song containers (".XXX").
bool IsSongFile(const std::filesystem::path& file);
bool IsVideoFile(const std::filesystem::path& file);

struct FoundSongs {
  std::vector<FoundFile> files;                   // in path order
  std::vector<std::filesystem::path> unreadable;  // folders that could not be listed
  std::vector<std::string> warnings;
};

// Walks the folders (absolute) recursively: hidden files and folders (".name") are left
// out, symbolic links are followed but no folder is entered twice. An MP3 with a
// same-named LRC file is listed by its LRC path (the player opens the pair through it),
// with the MP3's size and the later of the two times.
FoundSongs FindSongFiles(const std::vector<std::filesystem::path>& roots);

// The MP3 whose tags a found path carries (itself, or the MP3 beside an LRC path).
std::filesystem::path TagSource(const std::string& path);

// What the last scan saw ("KTV.scan" beside the catalogue): absent or damaged gives
// nothing, so every file is read again.
KnownFiles ReadKnownFiles(const std::filesystem::path& file);
// Written whole: a temporary file renamed over the old one. Throws std::runtime_error.
void WriteKnownFiles(const std::filesystem::path& file, const KnownFiles& known);

// singers.csv: "singer,group" lines; the group in any of the spellings folders use.
// Absent gives an empty map; problems go to warnings.
std::unordered_map<std::string, std::string> ReadSingerGroups(const std::filesystem::path& file,
                                                              std::vector<std::string>& warnings);

}  // namespace vocari::catalogue::scan
