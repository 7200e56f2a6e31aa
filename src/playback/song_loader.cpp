#include "playback/song_loader.h"

#include <algorithm>
#include <exception>

#include "app/form1.h"
#include "playback/container.h"
#include "queue/reservation_queue.h"
#include "runtime/timer.h"

namespace vocari::playback {

SongLoader::SongLoader(Form1& form)
    : f_(form), unpacker_([&loop = form.loop](std::function<void()> work) { loop.post(std::move(work)); }) {}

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
  PrefetchNext();
}

void SongLoader::load_failed() {
  Form1& f = f_;
  f.KeyReady = true;
  f.ArmAutoClose(8000);
  f.boxes.MsgBox("歌曲格式 或 影音驅動 有問題 !!\n\n歌曲位置: " + f.CurrentSongPath, BoxIcon::Error,
                 Form1::kWarningTitle);
  f.LblTitle.set_Caption("");
  f.LblTitle2.set_Caption("");
  f.TmrLabelSong.set_Enabled(false);
  f.Timer1.set_Enabled(false);
  f.sequencer.plsNext();
}

void SongLoader::ZlibCmdDecompress() {
  Form1& f = f_;
  try {
    // Stopped, the song before holds no file; the unpacked files nobody needs go (their space too).
    if (f.platform.media.is_open()) f.platform.media.Stop();
    RemoveUnneededContainers();
    const std::string source = f.CurrentSongPath;
    std::filesystem::path target;
    if (const auto* u = usable_unpack(source)) {
      target = u->target;  // unpacked while the song before played, or queued twice
    } else {
      ++ContainerCounter;
      std::filesystem::create_directories(f.TempFolder);
      target = f.TempFolder / (std::to_string(ContainerCounter) + ".RMVB");
    }
    UncompressFile(source, target);
    f.CurrentSongPath = target.string();
  } catch (const std::exception& e) {
    f.errors.raise(kUnpackFailed, e.what());
    f.LogError("ZlibCmdDecompress");
    f.KeyReady = true;
  }
}

bool SongLoader::UncompressFile(const std::string& source, const std::filesystem::path& target) {
  Form1& f = f_;
  const ContainerUnpacker::Unpack* u = usable_unpack(source);
  if (!u || u->target != target) start_unpack(source, target);
  // The worker posts its result; meanwhile the screen is drawn and timers run. The poll timer
  // gives the loop a deadline, so a wait never depends on a wake-up alone.
  Timer poll(f.loop, "UncompressFile", 50, true);
  poll.on_tick([] {});
  f.loop.run_until([&] {
    const auto* now = unpacker_.find(source);
    return !now || now->done;
  });
  u = unpacker_.find(source);
  if (u && u->done && u->result.ok) return true;
  UnpackResult failed;
  if (u && u->done) {
    failed = u->result;
  } else {
    failed.error = "the unpack was stopped";
    failed.failure = UnpackFailure::Cancelled;
  }
  unpacker_.forget(source);
  report_unpack_failure(failed);
  return false;
}

void SongLoader::report_unpack_failure(const UnpackResult& result) {
  Form1& f = f_;
  f.errors.raise(kUnpackFailed, result.error.empty() ? "damaged song container" : result.error);
  f.LogError("UncompressFile");
  switch (result.failure) {
    case UnpackFailure::NoSpace: f.ShowMessage("【暫存空間不足 - 無法播放】"); break;
    case UnpackFailure::Damaged: f.ShowMessage("【歌曲檔損壞 - 無法播放】"); break;
    default: f.ShowMessage("【歌曲解壓失敗 - 無法播放】"); break;
  }
  // Long enough to be read: the queue moves on to the next song right after.
  f.WaitSeconds(kUnpackMessageSeconds);
}

const ContainerUnpacker::Unpack* SongLoader::usable_unpack(const std::string& source) const {
  const auto* u = unpacker_.find(source);
  if (!u) return nullptr;
  if (!u->done) return u;
  std::error_code ec;
  return u->result.ok && std::filesystem::is_regular_file(u->target, ec) ? u : nullptr;
}

const ContainerUnpacker::Unpack& SongLoader::start_unpack(const std::string& source,
                                                          const std::filesystem::path& target) {
  // The file may take what the disk has free, less a reserve and what other unpacks still write.
  std::uint64_t budget = UINT64_MAX;
  if (const auto free = f_.platform.shell.FreeDiskSpace(f_.TempFolder)) {
    const std::uint64_t taken = kFreeSpaceReserve + unpacker_.pending_bytes();
    budget = *free > taken ? *free - taken : 0;
  }
  return unpacker_.start(source, target, budget);
}

void SongLoader::PrefetchNext() {
  const auto& paths = f_.queue.LstSongPath;
  for (std::size_t i = 0; i < paths.size() && i < 2; ++i) {
    const std::string& source = paths[i];
    std::error_code ec;
    if (!IsContainerPath(source) || usable_unpack(source) || !std::filesystem::is_regular_file(source, ec)) continue;
    // The song playing was unpacked when it was loaded; one that failed is not tried again here.
    if (unpacker_.find(source)) continue;
    try {
      ++ContainerCounter;
      std::filesystem::create_directories(f_.TempFolder);
      start_unpack(source, f_.TempFolder / (std::to_string(ContainerCounter) + ".RMVB"));
    } catch (const std::exception&) {
      // Tried again, and reported, when the song loads.
    }
  }
}

void SongLoader::RemoveUnneededContainers() {
  const auto& queued = f_.queue.LstSongPath;
  const std::string& open = f_.CurrentSongPath;
  unpacker_.keep_only([&](const ContainerUnpacker::Unpack& u) {
    return u.target.string() == open || std::find(queued.begin(), queued.end(), u.source) != queued.end();
  });
}

}  // namespace vocari::playback
