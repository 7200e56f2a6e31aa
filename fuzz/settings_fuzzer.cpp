// libFuzzer: the start-up settings loader on a fuzzed FONT.INI: every setting stays within its
// limits, every text is UTF-8, loading reads the file without changing it, and a value written
// through the exchange slots reads back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fakes/fake_dialogs.h"
#include "fakes/fake_font_installer.h"
#include "fuzz_util.h"
#include "settings/definition_file.h"
#include "settings/settings.h"
#include "util/text_encoding.h"

namespace {

// Inclusive at both ends: in(60, 60, 240) holds.
bool in(int v, int low, int high) { return low <= v && v <= high; }

void check(const vocari::settings::Settings& s) {
  using vocari::text::valid_utf8;
  // Width and height are checked apart, so 640 with 768 also passes.
  FUZZ_CHECK(s.sWidth == 640 || s.sWidth == 800 || s.sWidth == 1024);
  FUZZ_CHECK(s.sHigh == 480 || s.sHigh == 600 || s.sHigh == 768);
  FUZZ_CHECK(s.sColor == 0 || s.sColor == 4 || s.sColor == 8 || s.sColor == 16 || s.sColor == 32);
  FUZZ_CHECK(in(s.sFreq, 60, 240));
  FUZZ_CHECK(in(s.AmplifierLevel, 1, 30000));
  FUZZ_CHECK(in(s.BassLevel, 1, 8000));
  FUZZ_CHECK(in(s.BalancerLevel, 0, 30) && in(s.BalancerStep, 0, 5));
  FUZZ_CHECK(in(s.GenderKeySteps, 0, 5));
  FUZZ_CHECK(in(s.startSpeed, 0, 100));
  // Treble has only a lower bound.
  FUZZ_CHECK(s.TrebleLevel >= 1);
  FUZZ_CHECK(in(s.VocalCutLevel, 100, 1000));
  FUZZ_CHECK(in(s.VolumeStep, 0, 100));
  FUZZ_CHECK(in(s.ScreenRatioStep, 0, 3));
  for (const std::string* t : {&s.fntFileName, &s.fntNameBig, &s.fntColor, &s.fntColorOut, &s.fntFileName2,
                               &s.fntNameBig2, &s.fntColor2, &s.fntColorOut2, &s.ScrWidth, &s.ScrHigh,
                               &s.LoveListCategory, &s.WelcomeText, &s.RandomLanguage, &s.AspectName, &s.GoodByeText}) {
    FUZZ_CHECK(valid_utf8(*t));
  }
  for (const auto* folder : {&s.IdleVideoFolder, &s.IdleMidiFolder, &s.IdlePictureFolder}) {
    // Folders are paths, checked through their string form.
    FUZZ_CHECK(valid_utf8(folder->string()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vocari;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto path = fuzz::put_file("FONT.INI", bytes);
  fakes::FakeDialogs dialogs;
  fakes::FakeFontInstaller fonts;
  // The loader is given the folder holding FONT.INI; the fake dialogs record every message box in
  // boxes, which is read below.
  settings::DefinitionFile definitions(path.parent_path(), dialogs, fonts);

  settings::Settings first;
  definitions.LoadSettings(first);
  check(first);
  // Loading must leave the file byte for byte as fuzzed.
  FUZZ_CHECK(fuzz::read_file(path) == bytes);
  settings::Settings again;
  definitions.LoadSettings(again);
  // A second load into a fresh Settings must equal the first, so loading is repeatable on the same
  // file.
  FUZZ_CHECK(again == first);

  // Writes go through the exchange fields KeySection, KeyKey and KeyValue, which WriteSetting
  // reads.
  definitions.KeySection = "螢幕比例";
  definitions.KeyKey = "比例";
  definitions.KeyValue = "16:9";
  const std::size_t boxes = dialogs.boxes.size();
  definitions.WriteSetting();
  // A write counts as failed when it shows a message box; otherwise KeyValue is cleared first so
  // that the value ReadSetting brings back, and not the stale 16:9, is what is compared.
  if (dialogs.boxes.size() == boxes) {
    definitions.KeyValue.clear();
    definitions.ReadSetting();
    FUZZ_CHECK(definitions.KeyValue == "16:9");
  }
  return 0;
}
