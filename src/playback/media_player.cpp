#include "playback/media_player.h"

#include <cmath>
#include <cstdio>
#include <exception>

#include "app/form1.h"
#include "util/text_encoding.h"

namespace vocari::playback {

namespace {
constexpr const char* kZeroTime = "00:00:00";
constexpr int kOpenFailed = 5;

// From the last "." to the end, upper-cased ("" without a dot).
std::string upper_extension_of(const std::string& path) {
  const auto dot = path.rfind('.');
  if (dot == std::string::npos) return {};
  std::string e = path.substr(dot);
  for (char& c : e)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return e;
}
}  // namespace

MediaPlayer::MediaPlayer(Form1& form) : f_(form) { f_.PlayToggle = true; }

MediaPlayer::~MediaPlayer() {
  f_.platform.media.on_end_of_stream = nullptr;
  f_.platform.media.on_error = nullptr;
}

void MediaPlayer::attach() {
  f_.Timer1.on_tick([this] { Timer1_Timer(); });
  f_.effects.LatencyChanged = [this] { f_.platform.media.AudioFilterLatencyChanged(); };
  // The end of the stream also ends songs whose time texts cannot (no length known, a song
  // without picture): the queue never stalls on a song that has stopped.
  f_.platform.media.on_end_of_stream = [this] {
    if (end_handled_) return;
    ++ends_by_stream;
    song_ended();
  };
  f_.platform.media.on_error = [this](const std::string& message) {
    f_.errors.raise(kOpenFailed, message);
    f_.LogError("OpenFile");
    if (!end_handled_) song_ended();
  };
  f_.effects.SetPlaybackRate = [this](double rate) { f_.platform.media.SetRate(rate); };
  f_.input.operations.wire(input::Op::PausePlay, [this] { PausePlay(); });
}

std::string MediaPlayer::FormatPlayTime(double seconds) {
  if (!(seconds >= 1.0)) return kZeroTime;  // also NaN
  const double whole = std::floor(seconds);
  if (whole >= 25.0 * 3600) return "24:59:59";
  const int s = static_cast<int>(whole);
  const int hours = s / 3600, minutes = (s - hours * 3600) / 60, secs = s % 60;
  char text[48];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, secs);
  return text;
}

void MediaPlayer::OpenFile(const std::string& path) {
  CloseFile();
  end_handled_ = false;
  // The texts describe the song being opened: the last song's elapsed text must not equal this
  // song's total before it has played a second.
  set_Text1(kZeroTime);
  set_Text2(kZeroTime);
  set_Text3(kZeroTime);

  OpenResult result = OpenResult::CannotRender;
  graph_ = true;
  try {
    result = f_.platform.media.Open(path);
  } catch (const std::exception& e) {
    f_.errors.raise(kOpenFailed, e.what());
  }
  last_open_ = result;
  if (result == OpenResult::CannotRender) return open_failed(path, result);

  auto& s = f_.settings;
  if (s.AspectName.rfind("1:1", 0) == 0)
    s.ScreenRatioStep = 1;
  else if (s.AspectName.rfind("16:9", 0) == 0)
    s.ScreenRatioStep = 2;
  else if (s.AspectName.rfind("4:3", 0) == 0)
    s.ScreenRatioStep = 3;

  if (!f_.SkipVideoAttach) {
    f_.Picture1.x = 0;
    f_.Picture1.y = 0;
    // Attaching a picture to a song without one is the failure that names the file type.
    if (result == OpenResult::NoVideo) return open_failed(path, result);
  }
  f_.ratio.ChangeWindowResize();
  f_.Timer1.set_Enabled(true);
  f_.SkipVideoAttach = false;
  f_.ratio.ChangeWindowResize();

  f_.effects.chain.Load(f_.platform.media.AudioFilter());
  sldPosition_Enabled = true;
  tmrPosition_Enabled = true;
}

void MediaPlayer::open_failed(const std::string& path, OpenResult result) {
  if (f_.loader.ContainerExt == "XXX") {
    f_.TmrLabelSong.set_Enabled(false);
    f_.Timer1.set_Enabled(false);
    f_.errors.Err = {};
    ++handovers_;
    f_.sequencer.plsNext();
    return;
  }
  const std::string ext = upper_extension_of(path);
  const bool plays = result == OpenResult::NoVideo;
  if (ext == ".MP3" || ext == ".MID") {
    const std::string first = ext == ".MP3" ? "Vocari支援 .LRC 字幕檔非  " + ext + " 副檔名 ( 目錄下須有 同檔名.MP3 )"
                                            : "Vocari支援 .KAR 字幕檔非 " + ext + "  副檔名 ( MID + 字幕 = KAR )";
    f_.boxes.MsgBox(first + "\n\n【 歌曲位置:" + path + " 】", BoxIcon::Exclamation, Form1::kWarningTitle);
  }
  if ((ext == ".MP3" || ext == ".MID" || ext == ".WAV") && plays) {
    // It plays without picture and effects; the time texts still follow it so that its end
    // is seen and the next song's announcements are timed right.
    f_.errors.Err = {};
    f_.Timer1.set_Enabled(true);
    f_.SkipVideoAttach = false;
    return;
  }
  if (ext != ".MP3" && ext != ".MID" && ext != ".WAV") {
    f_.ArmAutoClose(8000);
    f_.boxes.MsgBox("歌曲格式 或 影音驅動 有問題 !!\n\n歌曲位置: " + f_.CurrentSongPath, BoxIcon::Error,
                    Form1::kWarningTitle);
  }
  // Nothing of this file can play: log it and move on.
  if (f_.errors.Err.number == 0) f_.errors.raise(kOpenFailed, f_.platform.media.status().last_error);
  f_.LogError("OpenFile");
  ++handovers_;
  try {
    f_.sequencer.plsNext();
  } catch (const std::exception&) {
  }
}

void MediaPlayer::CloseFile() {
  MediaGraph& g = f_.platform.media;
  if (g.is_open()) g.Stop();
  f_.effects.chain.Clear();
  g.Close();
  f_.loader.RemoveUnneededContainers();
  sldPosition = 0;
  sldPosition_Enabled = false;
  tmrPosition_Enabled = false;
  f_.Timer1.set_Enabled(false);
  graph_ = false;
}

void MediaPlayer::Play() {
  // Play closes the recorder; the take running is saved first.
  f_.recorder.CloseAll();
  if (!has_graph()) return;
  f_.LblTitle.set_Caption("");
  f_.Timer2keycode.set_Enabled(true);
  f_.platform.media.Run();
}

void MediaPlayer::Pause() {
  if (!has_graph()) return;
  f_.effects.ResetTempo();
  f_.platform.media.Pause();
  f_.ShowMessage("【正常速度】-【暫停】");
  f_.Timer2keycode.set_Enabled(false);
}

void MediaPlayer::PausePlay() {
  f_.effects.ResetTempo();
  const bool was = f_.PlayToggle;
  f_.PlayToggle = !f_.PlayToggle;
  if (was)
    Pause();
  else
    Play();
}

void MediaPlayer::Timer1_Timer() {
  const MediaGraph& g = f_.platform.media;
  const double duration = g.Duration(), position = g.CurrentPosition();
  set_Text1(FormatPlayTime(duration - position));
  set_Text2(FormatPlayTime(position));
  set_Text3(FormatPlayTime(duration));
}

void MediaPlayer::set_Text1(const std::string& text) {
  if (f_.Text1 == text) return;
  f_.Text1 = text;
  Label2 = text;
  if (Label3 == Label4 && f_.Timer1.Enabled() && Label4 != kZeroTime) song_ended();
}

void MediaPlayer::set_Text2(const std::string& text) {
  if (f_.Text2 == text) return;
  f_.Text2 = text;
  Label3 = text;
  if (Label3 == Label4 && f_.Timer1.Enabled() && Label4 != kZeroTime) song_ended();
}

void MediaPlayer::set_Text3(const std::string& text) {
  if (f_.Text3 == text) return;
  f_.Text3 = text;
  Label4 = text;
}

void MediaPlayer::restarted() { end_handled_ = false; }

void MediaPlayer::song_ended() {
  if (end_handled_) return;
  end_handled_ = true;
  f_.sequencer.KeyDelSong();
}

}  // namespace vocari::playback
