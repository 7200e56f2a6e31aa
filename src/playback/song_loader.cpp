#include "playback/song_loader.h"

#include <exception>

#include "app/form1.h"
#include "playback/container.h"
#include "queue/reservation_queue.h"

namespace vocari::playback {

namespace {
constexpr int kUnpackFailed = 5;

// The last three characters, upper-cased.
std::string last_three_upper(const std::string& path) {
  std::string e = path.size() >= 3 ? path.substr(path.size() - 3) : path;
  for (char& c : e)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return e;
}

const std::string& entry(const queue::Column& column, std::size_t i) {
  static const std::string empty;
  return i < column.size() ? column[i] : empty;
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
}  // namespace

void SongLoader::LoadKeyPlayFile() {
  Form1& f = f_;
  if (f.Frame1.visible) f.Frame1.set_Visible(false);
  // The pointer is hidden over the full-screen window; there is nothing to park.

  std::error_code ec;
  if (f.CurrentSongPath.empty() || !std::filesystem::is_regular_file(f.CurrentSongPath, ec)) {
    f.LogError("LoadKeyPlayFile");
    f.KeyReady = true;
    return load_failed();
  }

  if (last_three_upper(f.CurrentSongPath) == "XXX") {
    ContainerExt = "XXX";
    try {
      ZlibCmdDecompress();
    } catch (const std::exception&) {
    }
    f.LogError("LoadKeyPlayFile");
  } else {
    ContainerExt.clear();
  }

  if (queue::SongSum(f.TxtSongSum) == 0) {
    f.Timer3.set_Enabled(false);
    f.idle.StopIdleVideo();
    f.idle.StopMidi();
  }

  f.idle.ClearPicture();
  f.LblTitle.set_Visible(false);
  const int handovers = f.player.handovers();
  f.player.OpenFile(f.CurrentSongPath);
  // The failure path has already moved the queue on (the next song is loaded, or the end screen
  // shows): the rest of this load would re-apply a preset over it and clear its status line.
  if (f.player.handovers() != handovers) {
    f.KeyReady = true;
    return;
  }

  // From here every step runs whatever happened before it.
  MediaGraph& g = f.platform.media;
  f.player.set_Text3(MediaPlayer::FormatPlayTime(g.Duration()));
  const auto& q = f.queue;
  if (!f.RandomPlaying && !q.LstChannel.empty()) f.TxtSongKey4 = q.LstChannel[0];
  if (!q.LstSongName.empty()) f.CurrentSongName = q.LstSongName[0];
  if (!q.LstSong.empty()) f.CurrentSongCode = q.LstSong[0];
  if (!q.LstSex.empty()) CurrentSongSex = q.LstSex[0];

  const auto delay = f.settings.PlayDelaySeconds;
  if (delay > 0.1 && delay < 5) f.WaitSeconds(delay);

  const std::string ext = last_three_upper(f.CurrentSongPath);
  if (ext == "KAR" || ext == "LRC") f.idle.PlayMIDI();
  if (ext != "WAV" && f.idle.background_video_shown) f.idle.UnloadBackgroundVideo();
  if (ext == "WAV") {
    f.idle.UnloadBackgroundVideo();
    f.idle.IdleMediaKind = 2;
    f.idle.ReadDirectAllFile();
    f.idle.LoadBackgroundVideo();
  }

  g.Run();
  g.SetCurrentPosition(0);

  const std::string& sex = entry(q.LstSex, 0);
  if (starts_with(sex, "男")) {
    f.KeyIsMale = SongIsMale = true;
  } else if (starts_with(sex, "女")) {
    f.KeyIsMale = SongIsMale = false;
  }

  f.effects.OpenMixerVolume();
  f.effects.MasterVolume = kLoadVolume;
  f.effects.SetMixerVolume(f.effects.MasterVolume);
  f.effects.ApplySongPreset();

  f.Timer2keycode.set_Enabled(true);
  f.TmrTitle.set_Enabled(true);
  if (f.RandomPlaying) {
    f.QueueShown = false;
    f.queue.Song5File();
  }
  f.LblTitle.set_Visible(true);
  f.KeyReady = true;
}

void SongLoader::load_failed() {
  Form1& f = f_;
  f.KeyReady = true;
  f.ArmAutoClose(8000);
  f.boxes.MsgBox("歌曲格式 或 影音驅動 有問題 !!\n\n歌曲位置: " + f.CurrentSongPath, BoxIcon::Error, Form1::kWarningTitle);
  f.LblTitle.set_Caption("");
  f.LblTitle2.set_Caption("");
  f.TmrLabelSong.set_Enabled(false);
  f.Timer1.set_Enabled(false);
  f.sequencer.plsNext();
}

void SongLoader::ZlibCmdDecompress() {
  Form1& f = f_;
  try {
    ++ContainerCounter;
    std::filesystem::create_directories(f.TempFolder);
    const std::filesystem::path target = f.TempFolder / (std::to_string(ContainerCounter) + ".RMVB");
    if (f.platform.media.is_open()) f.platform.media.Stop();
    UncompressFile(f.CurrentSongPath, target);
    f.CurrentSongPath = target.string();
  } catch (const std::exception& e) {
    f.errors.raise(kUnpackFailed, e.what());
    f.LogError("ZlibCmdDecompress");
    f.KeyReady = true;
  }
}

bool SongLoader::UncompressFile(const std::filesystem::path& source, const std::filesystem::path& target) {
  const UnpackResult r = playback::UncompressFile(source, target);
  if (r.ok) return true;
  f_.errors.raise(kUnpackFailed, r.error.empty() ? "damaged song container" : r.error);
  f_.LogError("UncompressFile");
  return false;
}

}  // namespace vocari::playback
