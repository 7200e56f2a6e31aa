#pragma once
// vocari-catalogue scan: builds or refreshes the catalogue from folders of song files.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vocari::tool {

struct ScanCommand {
  std::vector<std::filesystem::path> folders;
  std::vector<std::string> patterns;  // tried before the default ones
  std::optional<int> start_code;
  bool dry_run = false;
  bool remove_missing = false;
};

// Exit code 0 when every folder was scanned, 1 when a folder was missing or unreadable
// (the others are still scanned), 130 when interrupted (the catalogue is unchanged).
int RunScan(const std::filesystem::path& install_folder, const ScanCommand& command, std::ostream& out);

}  // namespace vocari::tool
