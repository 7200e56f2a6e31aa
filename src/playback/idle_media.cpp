#include "playback/idle_media.h"

#include "app/form1.h"

namespace vocari::playback {

void IdleMedia::attach() {
  auto& ops = f_.input.operations;
  ops.wire("StopMidi", [this] { StopMidi(); });
  ops.wire("PlayMIDI", [this] { PlayMIDI(); });
  ops.wire("StopIdleVideo", [this] { StopIdleVideo(); });
}

void IdleMedia::StopMidi() { performance_open = false; }

void IdleMedia::PlayMIDI() {
  if (performance_open) ++midi_restarts;
}

void IdleMedia::ReadDirectAllFile() { picked_file.clear(); }

void IdleMedia::LoadBackgroundVideo() { background_video_shown = true; }

void IdleMedia::UnloadBackgroundVideo() { background_video_shown = false; }

void IdleMedia::StopIdleVideo() {
  if (background_video_shown) background_video_shown = false;
}

}  // namespace vocari::playback
