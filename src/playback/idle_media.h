#pragma once
// The idle media the song loader and random play switch: the background-music performance,
// the background-video window and the kind of idle file last picked. Only the state lives here
// for now; the background music, the idle slideshow and the background videos themselves fill
// these operations in (nothing is faked: no sound, no picture). User-interface thread only.
#include <filesystem>

namespace vocari {
class Form1;
}

namespace vocari::playback {

class IdleMedia {
 public:
  explicit IdleMedia(Form1& form) : f_(form) {}
  // Wires StopMidi, PlayMIDI, StopIdleVideo.
  void attach();

  // Closes the background-music performance.
  void StopMidi();
  // Restarts the background-music segment; heard only while the performance is open.
  void PlayMIDI();
  // Picks a random idle file of IdleMediaKind (2: a background video).
  void ReadDirectAllFile();
  // The background-video window: shown (loads and starts the picked video) or unloaded.
  void LoadBackgroundVideo();
  void UnloadBackgroundVideo();
  // Stops the background-video player if its window is loaded.
  void StopIdleVideo();

  bool performance_open = false;
  bool background_video_shown = false;
  int IdleMediaKind = 0;
  std::filesystem::path picked_file;
  int midi_restarts = 0;  // PlayMIDI calls that reached an open performance

 private:
  Form1& f_;
};

}  // namespace vocari::playback
