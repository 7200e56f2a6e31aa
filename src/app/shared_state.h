#pragma once
// The state the subsystems share through the main window: flags, counters, texts and the
// hidden controls that hold values. Plain data; each subsystem keeps its own state itself.
#include <cstdint>
#include <string>

namespace vocari {

// A hidden slider: a value with its range.
struct Slider {
  int Min = 0;
  int Max = 100;
  int Value = 0;
  void set(int v) { Value = v < Min ? Min : (v > Max ? Max : v); }
};

struct SharedState {
  // Flags.
  bool KeyReady = false;
  bool SongSkipped = false;
  bool InsertFirst = false;
  bool InsertAllowed = false;
  bool HideNameList = false;
  bool EnterBlocked = false;
  bool SkipVideoAttach = false;
  bool RandomPlaying = false;
  bool QueueShown = false;
  bool SongNotFound = false;
  bool IsLyricSong = false;
  bool PlayToggle = false;
  bool KeyIsMale = false;
  bool TopMenuOpen = false;
  bool LangPanelOpen = false;
  bool WordPanelOpen = false;
  bool LoveListOpen = false;
  bool SingerMenuMode = false;
  bool LoveBarOpen = false;
  bool GoodByeFlash = false;

  // Counters and texts.
  int16_t QueueCount = 0;
  std::string TxtSongSum = "0";
  int16_t PlayFlag = 0;
  int16_t ExitChoice = 0;
  std::string CurrentSongPath, CurrentSongCode, CurrentSongName;
  std::string SingerSex, SingerName, PhonInitial;

  // The current catalogue record (the bound view of Data1).
  std::string TxtSongKey1, TxtSongKey2, TxtSongKey3, TxtSongKey4, TxtSongKey5, TxtSongKey6, TxtSongKey7, TxtSongKey8;

  // Time texts of the song playing: remaining, elapsed, total.
  std::string Text1 = "00:00:00", Text2 = "00:00:00", Text3 = "00:00:00";

  // Effect values and switches.
  Slider sldPitch{0, 1587, 1000};
  Slider sldTempo{500, 3000, 1000};
  Slider sldVolume{0, 100, 45};
  Slider sldSound3D{0, 30000, 0};
  Slider sldChannelOrder{1, 2, 1};
  Slider SldTrueBass{0, 8000, 0};
  Slider SliderGamma{0, 50, 0};
  bool Check2 = false;           // practice loop
  bool Check3 = false;           // vocal removal
  bool Check4 = false;           // microphone sensing (sing-along)
  int16_t MicBufferBytes = 256;  // microphone capture buffer size
  // The background-video window of a WAV song is showing.
  bool frmAVITestVisible = false;
};

}  // namespace vocari
