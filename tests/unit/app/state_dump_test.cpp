#include "app/state_dump.h"

#include <gtest/gtest.h>

#include "fakes/form_fixture.h"

namespace vocari {
namespace {

// Whatever bytes reach a caption or a song field, the dump is written, never aborted.
TEST(StateDump, TextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
  fakes::FormFixture f;
  f.form->Form_Load();
  f.form->LblTitle.set_Caption("ab\xFF");
  f.form->TxtSongKey2 = "\xAC\x50\xC0";
  std::string text;
  ASSERT_NO_THROW(text = dump_state_text(*f.form));
  const auto j = nlohmann::json::parse(text);
  EXPECT_EQ(j["LblTitle"]["text"], "ab\xEF\xBF\xBD");
  EXPECT_EQ(j["TxtSongKey2"], "\xEF\xBF\xBD\x50\xEF\xBF\xBD");
  EXPECT_EQ(text.find('\n'), std::string::npos) << "one line per dump";
}

}  // namespace
}  // namespace vocari
