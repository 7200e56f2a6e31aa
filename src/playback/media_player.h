#pragma once
// The song's media graph as the main window drives it: opening a song (with the failure
// messages that depend on the file type), closing it, the transport keys, and the 100 ms
// time texts from which the end of a song is seen. User-interface thread only.
#include <string>

#include "platform/media_graph.h"

namespace vocari {
class Form1;
}

namespace vocari::playback {

class MediaPlayer {
 public:
  explicit MediaPlayer(Form1& form);
  ~MediaPlayer();
  MediaPlayer(const MediaPlayer&) = delete;
  MediaPlayer& operator=(const MediaPlayer&) = delete;

  // Wires Timer1, the graph's notifications and the transport operations.
  void attach();

  // Builds the graph for `path`, attaches the picture and loads the effect chain. Reports
  // and handles its own failures (messages by extension; the queue may move on).
  void OpenFile(const std::string& path);
  // Stops and releases the song; safe when nothing is open.
  void CloseFile();
  void Play();
  void Pause();
  // The pause key: tempo back to normal, then pause or resume by PlayToggle.
  void PausePlay();
  // "hh:mm:ss" of the whole seconds; "00:00:00" under one second, "24:59:59" over 24 hours.
  static std::string FormatPlayTime(double seconds);

  // The 100 ms tick: remaining, elapsed and total time texts.
  void Timer1_Timer();

  // The time texts (Form1's Text1..3) go through these; each mirrors its label and the
  // first two see the end of the song.
  void set_Text1(const std::string& text);
  void set_Text2(const std::string& text);
  void set_Text3(const std::string& text);
  // Labels the end-of-song watch reads: remaining, elapsed, total.
  std::string Label2 = "00:00:00", Label3 = "00:00:00", Label4 = "00:00:00";

  // A graph was built by OpenFile, even one that could not render its file, and CloseFile has
  // not dropped it yet.
  bool has_graph() const { return graph_; }
  // The open song plays again from the start (repeat): its end counts again.
  void restarted();
  // How the last OpenFile went, and the song's file type as the loader saw it.
  OpenResult last_open() const { return last_open_; }
  // Times a failed open handed the queue on to the next song (the loader stops loading the
  // failed one when this moves during its OpenFile).
  int handovers() const { return handovers_; }
  // Songs whose end the graph reported (end of stream) before the time texts did.
  int ends_by_stream = 0;
  // The hidden position slider and its timer (enabled while a song is open; never moves).
  bool sldPosition_Enabled = false;
  int sldPosition = 0;
  bool tmrPosition_Enabled = false;

 private:
  void song_ended();
  void open_failed(const std::string& path, OpenResult result);

  Form1& f_;
  OpenResult last_open_ = OpenResult::CannotRender;
  // The end of the open song has been acted on (by the texts or by the stream).
  bool end_handled_ = false;
  int handovers_ = 0;
  bool graph_ = false;
};

}  // namespace vocari::playback
