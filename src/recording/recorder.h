#pragma once
// Voice recording: the record key starts a take and stops it again, and each take is saved as
// " N.WAV" in the REC folder of the install folder. Whatever ends a take (the key, a song start,
// Play, a new take, the exit, a device that goes away) saves it first. User-interface thread.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/wave_in.h"
#include "runtime/timer.h"

namespace vocari {
class Form1;
}

namespace vocari::recording {

class Recorder {
 public:
  Recorder(Form1& form, TakeRecorder& takes);
  // A take still running (the exit) is saved.
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Wires the record key and the status timer.
  void attach();

  bool RecordingOn = false;       // a take runs; inverted by the record key
  int16_t TakeCounter = 0;        // takes started since start-up (the caption's number)
  int16_t RecordFileCounter = 0;  // number of the last saved file
  bool Check5 = false;            // mirrors RecordingOn
  std::string StatusText;         // the hidden window's status text

  // Ctrl+K and the popup item: starts or stops a take.
  void RecordSound();
  // A song starts: the take running, if any, stops and is saved.
  void StopRecording();
  // Play closes the recorder: the take running, if any, ends and is saved.
  void CloseAll();

  // The hidden recorder window: loaded while a take runs.
  bool loaded() const { return loaded_; }
  void cmdRecord_Click();
  void cmdStop_Click();
  void FrmRecordcmdSaveAs_Click();
  void tmrStatus_Timer();

  std::filesystem::path RecordingFolder() const;
  // The temporary file the running take is written to (empty when none runs).
  std::filesystem::path file_being_written() const;
  // " N.WAV": the counter with a blank where a positive number has no sign.
  static std::string TakeFileName(int number);

 private:
  void load();
  void unload();
  // A take ended by something other than the key: the switch, caption and check box follow.
  void end_take();

  Form1& f_;
  TakeRecorder& takes_;
  Timer tmrStatus_;
  bool loaded_ = false;
};

}  // namespace vocari::recording
