// libFuzzer: the profile (INI) reader and writer on a fuzzed file: what a key reads, and that
// writing one key changes that key only, or nothing at all when the write is refused.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_util.h"
#include "settings/profile_file.h"
#include "util/text_encoding.h"

namespace {

struct Key {
  std::string_view section, key;
};
// Keys of the real definition file (Chinese names) and plain ASCII ones.
constexpr std::array<Key, 6> kKeys = {{{"字體檔名", "檔名"},
                                       {"螢幕寬度", "寬度"},
                                       {"Mic感應值", "數值"},
                                       {"媒體路徑", "PIC"},
                                       {"a", "b"},
                                       {"Section", "Key"}}};
constexpr std::array<std::string_view, 3> kValues = {"640", "中文 字", "x=1;y"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using vocari::settings::ProfileFile;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto path = vocari::fuzz::put_file("FONT.INI", bytes);
  ProfileFile file(path);

  std::array<std::optional<std::string>, kKeys.size()> before;
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    before[i] = file.get(kKeys[i].section, kKeys[i].key);
    if (before[i]) {
      FUZZ_CHECK(vocari::text::valid_utf8(*before[i]));
      // At most kMaxValueBytes in the file; Big5 grows by half in UTF-8, UTF-16 at most doubles.
      FUZZ_CHECK(before[i]->size() <= 2 * ProfileFile::kMaxValueBytes);
    }
  }

  const std::size_t target = size % kKeys.size();
  const std::string_view value = kValues[size % kValues.size()];
  if (!file.set(kKeys[target].section, kKeys[target].key, value)) {
    FUZZ_CHECK(vocari::fuzz::read_file(path) == bytes);  // a refused write leaves the file as it was
    return 0;
  }
  FUZZ_CHECK(file.get(kKeys[target].section, kKeys[target].key) == std::string(value));
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    if (i != target) FUZZ_CHECK(file.get(kKeys[i].section, kKeys[i].key) == before[i]);
  }
  return 0;
}
