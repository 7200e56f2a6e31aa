#include "playback/idle_media.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/form1.h"

namespace vocari::playback {
namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

constexpr int kVbFileNotFound = 53;
constexpr int kVbInvalidPicture = 481;
constexpr int kVbPathNotFound = 76;

}  // namespace

ZoomFactors ZoomFactorsFor(int width) {
  static constexpr struct {
    int width;
    ZoomFactors factors;
  } kTable[] = {{640, {1.0, 0.0}}, {800, {1.25, 0.36}}, {1024, {1.65, 1.0}}};
  const auto* best = &kTable[0];
  for (const auto& row : kTable)
    if (std::abs(row.width - width) < std::abs(best->width - width)) best = &row;
  return best->factors;
}

VideoWindowRect BackgroundVideoRect(int width_px, int height_px) {
  static constexpr struct {
    int width_px, width, height;  // height 0: the screen's own height
  } kTable[] = {{640, 9600, 7200}, {800, 12000, 9000}, {1024, 15360, 11520}, {1152, 17280, 0}, {1280, 19200, 0}};
  const auto* best = &kTable[0];
  for (const auto& row : kTable)
    if (std::abs(row.width_px - width_px) < std::abs(best->width_px - width_px)) best = &row;
  VideoWindowRect r;
  r.nearest = best->width_px != width_px;
  const int height = best->height > 0 ? best->height : height_px * 15;
  r.left = 0;
  r.top = 1300;
  r.width = best->width;
  r.height = height - 1950;
  return r;
}

IdleMedia::IdleMedia(Form1& form) : f_(form), random_(std::random_device{}()) {}

IdleMedia::~IdleMedia() { f_.platform.idle_video.on_end_of_stream = nullptr; }

void IdleMedia::attach() {
  // The mute and volume keys reach the background music.
  f_.effects.volume.PauseMidi = [this] { MuteMidi(); };
  f_.effects.volume.RestartIdleMusic = [this] { RestartMidi(); };
  f_.effects.volume.MidiMasterVolumeChanged = [this](long hundredths_db) {
    if (f_.platform.midi.performance_open()) f_.platform.midi.SetMasterVolume(static_cast<int>(hundredths_db));
  };
  f_.Timer3.on_tick([this] { Timer3_Timer(); });
  // The background video runs again from the top for as long as its song lasts.
  f_.platform.idle_video.on_end_of_stream = [this] {
    MediaGraph& player = f_.platform.idle_video;
    if (!background_video_shown || background_video.empty() || !player.is_open()) return;
    player.SetCurrentPosition(0);
    player.Run();
    ++background_video_loops;
  };
}

// ---- background music ----

void IdleMedia::DXInit() { performance_open = f_.platform.midi.OpenPerformance(); }

void IdleMedia::LoadMIDI(const std::filesystem::path& file) { f_.platform.midi.LoadSegment(file); }

void IdleMedia::PlayMIDI() {
  MidiPlayer& midi = f_.platform.midi;
  if (midi.performance_open()) {
    if (midi.is_playing()) midi.Stop();
    if (midi.PlayFromStart()) ++midi_restarts;
  }
  MidiPaused = false;
}

void IdleMedia::StopMidi() {
  f_.platform.midi.ClosePerformance();
  performance_open = false;
}

void IdleMedia::MuteMidi() {
  if (!f_.platform.midi.is_playing()) return;
  MidiPaused = true;
  f_.platform.midi.Stop();
}

void IdleMedia::RestartMidi() {
  if (f_.QueueCount != 0 || f_.RandomPlaying || !f_.platform.midi.performance_open()) return;
  StopMidi();
  DXInit();
  IdleMediaKind = kMidiKind;
  ReadDirectAllFile();
  LoadMIDI(IdleMediaFile);
  PlayMIDI();
}

void IdleMedia::SetMidiVolume(int v1) {
  if (f_.platform.midi.performance_open()) f_.platform.midi.SetMasterVolume(MidiVolumeFor(v1));
}

// ---- picking files ----

std::string IdleMedia::logo(const char* name) const { return (f_.InstallFolder / name).string(); }

// A uniformly random file of the folder whose extension is `extension` (any case), or any file;
// "" when there is none. Names are sorted first so a seeded generator picks reproducibly.
std::string IdleMedia::pick(const std::filesystem::path& folder, const std::string& extension, bool any_file) {
  std::vector<std::filesystem::path> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  if (ec) {
    if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) return {};
    f_.errors.raise(kVbPathNotFound, "Path not found: " + folder.string());
    pick_failed_ = true;
    return {};
  }
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code fec;
    if (!it->is_regular_file(fec) || it->path().filename().string().starts_with(".")) continue;
    const std::string ext = upper(it->path().extension().string());
    if (any_file || ext == extension || (extension == ".JPG" && ext == ".JPEG")) names.push_back(it->path());
  }
  if (names.empty()) return {};
  std::sort(names.begin(), names.end());
  std::uniform_int_distribution<std::size_t> dist(0, names.size() - 1);
  // The folder as configured: upper-casing a path would lose the file on a case-sensitive disk.
  return names[dist(random_)].string();
}

void IdleMedia::ReadDirectAllFile() {
  IdleMediaFile.clear();
  pick_failed_ = false;
  const settings::Settings& s = f_.settings;
  std::string found;
  switch (IdleMediaKind) {
    case kMidiKind:
      found = pick(s.IdleMidiFolder, ".MID", false);
      if (found.empty()) IdleMediaFile = logo("LOGO.MID");
      break;
    case kVideoKind:
      found = pick(s.IdleVideoFolder, "", true);
      if (found.empty()) IdleMediaFile = logo("LOGO.AVI");
      break;
    case kPictureKind:
      if (ShowLogoFirst) {
        ShowLogoFirst = false;
        IdleMediaFile = logo("LOGO.JPG");
        break;
      }
      found = pick(s.IdlePictureFolder, ".JPG", false);
      if (found.empty()) IdleMediaFile = logo("LOGO.JPG");
      break;
    default: break;
  }
  if (pick_failed_) {
    f_.LogError("ReadDirectAllFile");
    IdleMediaFile.clear();
  } else if (!found.empty()) {
    IdleMediaFile = found;
    IdleMediaKind = 0;
  }
  picked_file = IdleMediaFile;
}

std::string IdleMedia::LyricBackground() {
  pick_failed_ = false;
  std::string p = pick(f_.settings.IdlePictureFolder, ".JPG", false);
  if (pick_failed_) f_.errors.Err = {};
  if (p.empty()) {
    std::error_code ec;
    p = logo("LOGO.JPG");
    if (!std::filesystem::is_regular_file(p, ec)) p.clear();
  }
  return p;
}

// ---- idle visuals ----

void IdleMedia::ClearPicture() {
  picture_.clear();
  picture_area_ = {};
  picture_box_ = {};
}

void IdleMedia::loadZoomPicture() {
  f_.Timer3.set_Enabled(false);
  ClearPicture();
  std::error_code ec;
  if (IdleMediaFile.empty() || !std::filesystem::is_regular_file(IdleMediaFile, ec)) {
    f_.errors.raise(kVbFileNotFound, "File not found: " + IdleMediaFile);
    f_.LogError("loadZoomPicture");
  } else if (const auto size = f_.platform.screen.picture_size(IdleMediaFile)) {
    // The picture box is (zoom + extra) x zoom times the stored size, and the stored width is
    // stretched over it as if it were zoom times as wide: the picture itself grows by
    // (zoom + extra) / zoom across and zoom down (a 640 x 480 picture fills 800 x 600).
    picture_ = IdleMediaFile;
    picture_box_ = {0, 0, static_cast<int>(std::lround((zoom.zoom + zoom.extra) * size->width)),
                    static_cast<int>(std::lround(zoom.zoom * size->height))};
    picture_area_ = {0, 0, static_cast<int>(std::lround((zoom.zoom + zoom.extra) / zoom.zoom * size->width)),
                     picture_box_.h};
  } else {
    f_.errors.raise(kVbInvalidPicture, "Invalid picture: " + IdleMediaFile);
    f_.LogError("loadZoomPicture");
  }
  // Even after a bad picture the slideshow goes on: one damaged file must not end it for the run.
  f_.Timer3.set_Enabled(true);
}

void IdleMedia::Timer3_Timer() {
  if (!f_.CurrentSongPath.empty() || f_.RandomPlaying) return;
  IdleMediaKind = kPictureKind;
  ReadDirectAllFile();
  loadZoomPicture();
  f_.TmrFlashWord.set_Enabled(true);
  if (f_.QueueCount >= 1 || MidiPaused || f_.RandomPlaying || f_.platform.midi.performance_open()) return;
  DXInit();
  IdleMediaKind = kMidiKind;
  ReadDirectAllFile();
  LoadMIDI(IdleMediaFile);
  PlayMIDI();
}

void IdleMedia::ShowStartupLogo() {
  zoom = ZoomFactorsFor(f_.settings.sWidth);
  std::error_code ec;
  const std::string wav = logo("LOGO.WAV");
  if (std::filesystem::is_regular_file(wav, ec)) f_.platform.sound.PlayWave(wav);
  IdleMediaFile = logo("LOGO.JPG");
  loadZoomPicture();
  f_.Timer3.set_Enabled(true);
}

// ---- background-video window ----

void IdleMedia::LoadBackgroundVideo() {
  MediaGraph& player = f_.platform.idle_video;
  player.Close();
  background_video_shown = true;  // the window is loaded even when it has nothing to show
  f_.frmAVITestVisible = true;    // the effect keys that need the song's picture stay off
  background_video_visible = false;
  background_video.clear();
  if (IdleMediaFile.empty() || f_.CurrentSongPath.empty()) return;
  video_window = BackgroundVideoRect(f_.settings.sWidth, f_.settings.sHigh);
  background_video = IdleMediaFile;
  if (player.Open(IdleMediaFile) != OpenResult::CannotRender) player.Run();
  // The player gets going before it is shown, as the window does.
  f_.WaitSeconds(4);
  background_video_visible = background_video_shown;
}

void IdleMedia::UnloadBackgroundVideo() {
  f_.platform.idle_video.Close();
  background_video_shown = false;
  f_.frmAVITestVisible = false;
  background_video_visible = false;
  background_video.clear();
}

void IdleMedia::StopIdleVideo() {
  if (background_video_shown) f_.platform.idle_video.Stop();
}

void IdleMedia::compose_overlay(DrawList& frame) const {
  if (!background_video_visible || !f_.platform.idle_video.is_open()) return;
  // The picture is laid out as if it filled the screen; the window shows its middle band.
  const VideoWindowRect& w = video_window;
  frame.overlay_clip = {w.left / 15, w.top / 15, w.width / 15, w.height / 15};
  frame.overlay_video = {w.left / 15, 0, w.width / 15, (w.height + 1950) / 15};
}

}  // namespace vocari::playback
