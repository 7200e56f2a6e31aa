#pragma once
// The commands of vocari-catalogue. Each returns the process exit code and writes its
// report to out; failures throw with a one-line message.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

namespace vocari::tool {

struct ImportCommand {
  std::filesystem::path source;
  bool replace = false;
  std::string encoding = "auto";  // CSV only: auto, utf-8, big5
};

int RunImport(const std::filesystem::path& install_folder, const ImportCommand& command, std::ostream& out);
int RunExport(const std::filesystem::path& install_folder, const std::filesystem::path& target, std::ostream& out);
int RunStats(const std::filesystem::path& install_folder, std::ostream& out);
// Lists rows that repeat a song number and songs whose file is missing; with repair, first
// deletes the repeats (the first row of each number stays) and stores text that is not UTF-8
// as UTF-8.
int RunCheck(const std::filesystem::path& install_folder, bool repair, std::ostream& out);
int RunGenerateDemo(const std::filesystem::path& install_folder, std::ostream& out);
int RunGenerate(const std::filesystem::path& install_folder, std::size_t songs, std::uint32_t seed, std::ostream& out);

}  // namespace vocari::tool
