#pragma once
// What the fuzz targets share: a scratch folder for the readers that take a file path, a way to
// stop with the reason when an invariant breaks, and a splitter that cuts one input into the
// several pieces of text a target feeds to different readers.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace vocari::fuzz {

[[noreturn]] inline void broken(const char* what, const char* file, int line) {
  std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", what, file, line);
  std::abort();
}

#define FUZZ_CHECK(cond)                                            \
  do {                                                              \
    if (!(cond)) ::vocari::fuzz::broken(#cond, __FILE__, __LINE__); \
  } while (0)

// One folder per fuzzing process, in memory where the system has /dev/shm; removed at exit.
inline const std::filesystem::path& scratch() {
  struct Folder {
    std::filesystem::path path;
    Folder() {
      std::error_code ec;
      const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                             ? std::filesystem::path("/dev/shm")
                                             : std::filesystem::temp_directory_path();
      std::string pattern = (base / "vocari-fuzz-XXXXXX").string();
      if (::mkdtemp(pattern.data()) == nullptr) std::abort();
      path = pattern;
    }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Folder folder;
  return folder.path;
}

// Writes the bytes as the file `name` in the scratch folder (replacing it) and returns its path.
inline std::filesystem::path put_file(const std::string& name, std::string_view bytes) {
  const auto file = scratch() / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
  return file;
}

inline std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The input cut at every "\n--\n" into at most `count` pieces (missing pieces are empty), so a
// seed stays readable text and the fuzzer can mutate each piece.
inline std::vector<std::string_view> pieces(std::string_view input, std::size_t count) {
  std::vector<std::string_view> out;
  constexpr std::string_view kCut = "\n--\n";
  while (out.size() + 1 < count) {
    const auto at = input.find(kCut);
    if (at == std::string_view::npos) break;
    out.push_back(input.substr(0, at));
    input.remove_prefix(at + kCut.size());
  }
  out.push_back(input);
  out.resize(count);
  return out;
}

}  // namespace vocari::fuzz
