#pragma once
// The title and artist tags of a media file (ID3, MP4, ASF, RIFF INFO, ...).
#include <filesystem>
#include <optional>
#include <string>

namespace vocari {

struct MediaTags {
  std::string title;  // UTF-8, empty when the file has none
  std::string artist;
};

class TagReader {
 public:
  virtual ~TagReader() = default;
  // Whether files with this extension (".mp3", any case) can carry tags this reader knows;
  // the scanner opens no other file.
  virtual bool MayHaveTags(const std::filesystem::path& file) const = 0;
  // Nothing when the file cannot be read or holds no tags. Called from several threads at
  // once, each on its own file.
  virtual std::optional<MediaTags> Read(const std::filesystem::path& file) = 0;
};

}  // namespace vocari
