#pragma once
// TagReader with tags given by the test, per path; counts the files it was asked to open.
#include <atomic>
#include <map>
#include <string>

#include "platform/tag_reader.h"

namespace vocari::fakes {

class FakeTagReader final : public TagReader {
 public:
  bool MayHaveTags(const std::filesystem::path& file) const override {
    return file.extension() == ".mp3" || file.extension() == ".wav";
  }
  std::optional<MediaTags> Read(const std::filesystem::path& file) override {
    ++reads;
    auto it = tags.find(file.string());
    if (it == tags.end()) return std::nullopt;
    return it->second;
  }

  std::map<std::string, MediaTags> tags;  // set before the scan; read from worker threads
  std::atomic<int> reads{0};
};

}  // namespace vocari::fakes
