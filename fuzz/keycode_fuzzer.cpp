// libFuzzer: the key-code CSV file as start-up reads it, and the key bindings made from it.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "fuzz_util.h"
#include "input/hotkey_table.h"
#include "input/key_codes.h"
#include "platform/access_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vocari::input;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto file = vocari::fuzz::put_file("KeyCode.csv", bytes);
  const auto limit = static_cast<std::size_t>(kCustomKeyCount);
  std::vector<vocari::AccessRow> rows;
  try {
    rows = read_key_code_csv(file, limit);
  } catch (const vocari::AccessTableError&) {
    return 0;
  }
  FUZZ_CHECK(rows.size() <= limit);
  for (const auto& row : rows) {
    for (const auto& cell : row) {
      if (!cell) continue;
      // A number read from a cell reads the same when written out plainly.
      if (const auto value = parse_key_cell(*cell)) FUZZ_CHECK(parse_key_cell(std::to_string(*value)) == value);
    }
  }
  const std::size_t count = rows.size();
  for (const std::string& refused : refuse_misnamed_rows(rows)) FUZZ_CHECK(!refused.empty());
  FUZZ_CHECK(rows.size() == count);

  const CustomKeyTable table = custom_key_table(rows);
  const KeyBindings bindings = KeyBindings::custom(table);
  std::set<std::pair<int, int>> keys;
  for (const auto& b : bindings.bindings()) {
    FUZZ_CHECK(b.code >= 0 && b.code < kActionCount);
    FUZZ_CHECK(b.vk != 0);
    FUZZ_CHECK(keys.emplace(b.vk, b.modifiers).second);  // one code per key
    FUZZ_CHECK(bindings.code_for(b.vk, b.modifiers) == b.code);
  }
  return 0;
}
