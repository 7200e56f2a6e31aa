#pragma once
// Everything the definition file FONT.INI sets at start-up, under the names the rest of the
// program uses. All values start at 0, empty or false; DefinitionFile::LoadSettings fills them.
// Owned by Form1; read and written on the user-interface thread only.
#include <cstdint>
#include <filesystem>
#include <string>

namespace vocari::settings {

struct Settings {
  // Caption fonts: file, installed family name, size, fill and outline colour (decimal
  // 0x00BBGGRR colour numbers), kept as the file's text.
  std::string fntFileName, fntName, fntNameBig, fntColor, fntColorOut;
  std::string fntFileName2, fntName2, fntNameBig2, fntColor2, fntColorOut2;

  // Display mode: the file's text and the mode the program asks for.
  std::string ScrWidth, ScrHigh;
  int16_t sWidth = 0, sHigh = 0, sColor = 0, sFreq = 0;

  int16_t AutoStartOff = 0;      // 0: start with the system
  std::string LoveListCategory;  // first favourites category listed
  int16_t MicThreshold = 0;      // microphone level counted as singing
  std::string WelcomeText;       // status-line marquee
  int16_t MarqueeSpeed = 0;      // marquee step, milliseconds
  int16_t LeadVocalMode = 0;     // 0 accompaniment only, else with the lead vocal
  int16_t AmplifierSwitch = 0;
  int16_t AmplifierLevel = 0;  // 1 .. 30000
  std::string RandomLanguage;  // a catalogue language, 全部 or 最愛
  int16_t RandomOff = 0;       // 0: random play on
  int16_t BassLevel = 0;       // 1 .. 8000
  int16_t BalancerSwitch = 0;
  int16_t BalancerLevel = 0, BalancerStep = 0;
  int16_t ApplauseOff = 0;  // 0: applause at the end of a song
  int16_t EchoLevel = 0;
  int32_t PlayDelaySeconds = 0;
  int16_t GenderKeySteps = 0;  // 0 .. 5
  int16_t startSpeed = 0;      // 0 .. 100
  int16_t KeySoundSetting = 0;
  bool KeySoundOn = false;
  int16_t TrebleLevel = 0;
  std::filesystem::path IdleVideoFolder, IdleMidiFolder, IdlePictureFolder;
  int16_t RecordSwitch = 0;       // 0: recording allowed
  int16_t BrightnessSetting = 0;  // starting brightness step
  int16_t VocalCutLevel = 0;      // 100 .. 1000
  bool KeySwitchEnabled = false;  // reverses the male/female key directions
  std::string AspectName;
  int16_t ScreenRatioStep = 0;  // shared with the display: 1 = 1:1, 2 = 16:9, 3 = 4:3
  int16_t VolumeStep = 0;       // 0 .. 100
  bool CloseShell = false;      // close the desktop shell while the player runs
  std::string GoodByeText;      // end-of-songs caption
  bool ContinueSingingEnabled = false;

  bool operator==(const Settings&) const = default;
};

}  // namespace vocari::settings
