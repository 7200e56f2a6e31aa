#include "recording/recorder.h"

#include <algorithm>
#include <system_error>

#include "app/form1.h"
#include "effects/effects.h"

namespace vocari::recording {

namespace {
constexpr int kTrapped = 5;
// Beside the takes, under a name no song or take listing picks up.
constexpr const char* kScratchName = ".take.wav.part";

bool ends_with_wav(std::string path) {
  path = effects::trim_blanks(path);
  std::ranges::transform(path, path.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return path.size() >= 3 && path.compare(path.size() - 3, 3, "WAV") == 0;
}
}  // namespace

Recorder::Recorder(Form1& form, TakeRecorder& takes)
    : f_(form), takes_(takes), tmrStatus_(form.loop, "tmrStatus", 1000, false) {}

Recorder::~Recorder() {
  if (loaded_) cmdStop_Click();
}

void Recorder::attach() {
  f_.input.operations.wire(input::Op::RecordSound, [this] { RecordSound(); });
  tmrStatus_.on_tick([this] { tmrStatus_Timer(); });
}

std::filesystem::path Recorder::RecordingFolder() const { return f_.InstallFolder / "REC"; }

std::filesystem::path Recorder::file_being_written() const {
  return takes_.recording() ? RecordingFolder() / kScratchName : std::filesystem::path();
}

std::string Recorder::TakeFileName(int number) { return (number < 0 ? "" : " ") + std::to_string(number) + ".WAV"; }

void Recorder::RecordSound() {
  if (!f_.effects.SongQueued() || f_.effects.PlayingKar() || ends_with_wav(f_.CurrentSongPath)) return;
  if (f_.settings.RecordSwitch != 0) {
    f_.ShowMessage("【定義檔關閉錄音功能】");
    return;
  }
  f_.LblTitle3.set_Top(45);
  const bool was = RecordingOn;
  RecordingOn = !RecordingOn;
  if (was) {
    f_.LblTitle3.set_Visible(false);
    f_.ShowMessage("【停止錄音】");
    Check5 = false;
    cmdStop_Click();
    return;
  }
  f_.LblTitle.set_Visible(false);
  Check5 = true;
  ++TakeCounter;
  f_.LblTitle3.set_Caption("【錄音進行.." + std::to_string(TakeCounter) + "次】");
  f_.LblTitle3.set_Visible(true);
  // A take still running from before (the switch was cleared by a song start while the
  // window stayed loaded) is saved, not dropped.
  if (loaded_) cmdStop_Click();
  load();
  cmdRecord_Click();
}

void Recorder::StopRecording() {
  RecordingOn = false;
  if (!loaded_) return;
  Check5 = false;
  cmdStop_Click();
}

void Recorder::CloseAll() {
  if (!loaded_) return;
  end_take();
}

void Recorder::end_take() {
  RecordingOn = false;
  Check5 = false;
  f_.LblTitle3.set_Visible(false);
  cmdStop_Click();
}

void Recorder::load() {
  std::error_code ec;
  std::filesystem::create_directories(RecordingFolder(), ec);
  loaded_ = true;
}

void Recorder::unload() {
  loaded_ = false;
  tmrStatus_.set_Enabled(false);
}

void Recorder::cmdRecord_Click() {
  const auto scratch = RecordingFolder() / kScratchName;
  // A take of a run that was killed is saved first, under the next number, not written over.
  if (takes_.SaveLeftover(scratch, RecordingFolder() / TakeFileName(RecordFileCounter + 1))) ++RecordFileCounter;
  const TakeStart started = takes_.Start(scratch);
  if (started == TakeStart::FormatRefused)
    f_.boxes.MsgBox("設定參數有錯誤", BoxIcon::None, "Vocari");  // a plain box with the program's name
  tmrStatus_.set_Enabled(true);
}

void Recorder::cmdStop_Click() {
  FrmRecordcmdSaveAs_Click();
  unload();
}

// The number is taken only when the file is really there, so the takes of a run are numbered
// without gaps.
void Recorder::FrmRecordcmdSaveAs_Click() {
  if (!takes_.recording()) return;
  const int number = RecordFileCounter + 1;
  const std::filesystem::path file = RecordingFolder() / TakeFileName(number);
  if (takes_.Save(file)) {
    RecordFileCounter = static_cast<int16_t>(number);
    return;
  }
  f_.errors.raise(kTrapped, "the take could not be saved as " + file.string());
  f_.LogError("FrmRecordcmdSaveAs_Click");
}

void Recorder::tmrStatus_Timer() {
  if (takes_.input_lost()) {
    f_.ShowMessage("【停止錄音】");
    end_take();
    return;
  }
  if (!takes_.recording()) return;  // no input: nothing to report
  const TakeStatus s = takes_.status();
  StatusText = "Milliseconds = " + std::to_string(s.milliseconds) + "\nBytes = " + std::to_string(s.bytes) +
               (s.channels == 1 ? "\nChannels = 1 (mono)" : "\nChannels = 2 (stereo)") +
               "\nBits per sample = " + std::to_string(s.bits_per_sample) +
               "\nBytes per second = " + std::to_string(s.bytes_per_second);
}

}  // namespace vocari::recording
