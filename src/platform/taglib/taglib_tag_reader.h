/*
 * TagReader built on TagLib: an extension filter and a reader of trimmed title and artist tags.
 */
#pragma once
// TagReader over TagLib.
#include "platform/tag_reader.h"

namespace vocari::taglib {

class TagLibTagReader final : public TagReader {
 public:
  bool MayHaveTags(const std::filesystem::path& file) const override;
  std::optional<MediaTags> Read(const std::filesystem::path& file) override;
};

}  // namespace vocari::taglib
