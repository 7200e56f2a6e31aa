#pragma once
// Background music and idle visuals: the picture slideshow of the idle screen (Timer3), the
// background-music performance on the MIDI player, the start-up logo, and the state of the
// background-video window of WAV songs. User-interface thread only.
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "platform/screen.h"

namespace vocari {
class Form1;
}

namespace vocari::playback {

// Picture zoom per screen width: a picture is drawn (zoom + extra) times as wide and zoom
// times as high as it is stored. Widths other than 640, 800 and 1024 take the nearest one.
struct ZoomFactors {
  double zoom = 1.0;
  double extra = 0.0;
};
ZoomFactors ZoomFactorsFor(int screen_width);

// The background-video window in twips for a screen width in pixels: below the top caption band
// (1300) and above the bottom one (650). An unsupported width takes the nearest layout.
struct VideoWindowRect {
  int left = 0, top = 0, width = 0, height = 0;  // twips
  bool nearest = false;                          // the width was not one of the five sizes
};
VideoWindowRect BackgroundVideoRect(int screen_width_px, int screen_height_px);

class IdleMedia {
 public:
  static constexpr int kMidiKind = 1, kVideoKind = 2, kPictureKind = 3;

  explicit IdleMedia(Form1& form);
  ~IdleMedia();
  IdleMedia(const IdleMedia&) = delete;
  IdleMedia& operator=(const IdleMedia&) = delete;
  // Hooks the background music to the volume and mute keys; wires the Timer3 tick.
  void attach();

  // Background music.
  void DXInit();
  void LoadMIDI(const std::filesystem::path& file);
  // Restarts the segment from its start; heard only while the performance is open.
  void PlayMIDI();
  // Closes the performance (stops all its music); the loaded segment stays.
  void StopMidi();
  // The mute key: if the segment is playing, marks it paused and stops it.
  void MuteMidi();
  // Unmuting: when idle (nothing queued, no random play) and the performance exists, closes it
  // and starts a new random piece on a new one.
  void RestartMidi();
  // The volume keys: the background-music master volume for V1 (percent), V1 × 42 − 3000
  // hundredths of a decibel, written only while the performance exists.
  void SetMidiVolume(int v1);
  static int MidiVolumeFor(int v1) { return v1 * 42 - 3000; }

  // Picks a random idle file of IdleMediaKind into IdleMediaFile (logo files when none).
  void ReadDirectAllFile();
  // Shows IdleMediaFile in the video area, zoomed for the screen width.
  void loadZoomPicture();
  // Empties the video area's still picture (a song is about to play there).
  void ClearPicture();
  void Timer3_Timer();
  // Start-up: the logo sound and the logo picture; starts the slideshow.
  void ShowStartupLogo();

  // The background-video window of WAV songs.
  void LoadBackgroundVideo();
  void UnloadBackgroundVideo();
  // Stops the background-video player if its window is loaded.
  void StopIdleVideo();
  // Puts the background-video window's picture into the frame while it is shown.
  void compose_overlay(DrawList& frame) const;

  // The still picture of the video area (empty: none) and where it is drawn, logical pixels.
  const std::string& picture() const { return picture_; }
  const Rect& picture_area() const { return picture_area_; }
  // The picture box (Picture1 as the slideshow sizes it), logical pixels.
  const Rect& picture_box() const { return picture_box_; }
  // A picture for the lyric screen of a song: random from the picture folder, else the logo.
  std::string LyricBackground();

  void seed(std::uint32_t s) { random_.seed(s); }

  // Shared with the song loader and random play.
  int IdleMediaKind = 0;
  std::string IdleMediaFile;
  bool ShowLogoFirst = true;
  bool MidiPaused = false;
  bool performance_open = false;          // mirrors the MIDI player's performance
  bool background_video_shown = false;    // the window is loaded
  bool background_video_visible = false;  // ... and shows its player (after the start-up wait)
  std::filesystem::path picked_file;      // the last pick, as IdleMediaFile
  int midi_restarts = 0;                  // PlayMIDI calls that reached an open performance
  ZoomFactors zoom;
  VideoWindowRect video_window;
  std::string background_video;    // the file the window shows
  int background_video_loops = 0;  // times it ran out and started again

 private:
  std::string pick(const std::filesystem::path& folder, const std::string& extension, bool any_file);
  std::string logo(const char* name) const;

  Form1& f_;
  std::mt19937 random_;
  bool pick_failed_ = false;
  std::string picture_;
  Rect picture_area_;
  Rect picture_box_;
};

}  // namespace vocari::playback
