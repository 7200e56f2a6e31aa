/*
 * Copies the recording subsystem's state into the dump under three keys: "recording" for the
 * takes, "mic" for the sing-along and "practice" for the loop. Each value is read from the live
 * objects when the dump is made, so it shows the state at that moment.
 */
#include "recording/recording_dump.h"

#include "app/form1.h"

namespace vocari::recording {

void dump_recording(Form1& f, nlohmann::json& out) {
  const Recorder& r = f.recorder;
  out["recording"] = {{"RecordingOn", r.RecordingOn},
                      {"TakeCounter", r.TakeCounter},
                      {"RecordFileCounter", r.RecordFileCounter},
                      {"Check5", r.Check5},
                      {"file", r.file_being_written().string()},
                      {"status", r.StatusText}};
  const Microphone& m = f.mic;
  // The level is read once, so its peak and its window number come from the same reading.
  const InputLevel level = f.platform.wave_in.level();
  out["mic"] = {{"MicSingAlongOn", m.MicSingAlongOn},
                {"Check4", f.Check4},
                {"MicThreshold", f.settings.MicThreshold},
                {"TxTMicVolume", m.TxTMicVolume},
                {"input_running", f.platform.wave_in.running()},
                {"level", level.peak},
                {"window", level.window},
                {"route", m.route()},
                {"routed_source", m.routed_source()}};
  const PracticeLoop& p = f.practice;
  // Timer2's interval tells the loop's state: kIdleIntervalMs while no loop is set, and the loop
  // length in milliseconds once the end point is set.
  out["practice"] = {{"PracticeStep", p.PracticeStep},
                     {"LoopStart", p.LoopStart},
                     {"LoopEnd", p.LoopEnd},
                     {"LoopLength", p.LoopLength},
                     {"Check2", f.Check2},
                     {"Timer2", {{"Interval", f.Timer2.Interval()}, {"Enabled", f.Timer2.Enabled()}}}};
}

}  // namespace vocari::recording
