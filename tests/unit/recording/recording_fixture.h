#pragma once
// A started jukebox with a real effect chain and a song open on the fake graph, for the record
// key, the sing-along and the practice loop.
#include <string>

#include "unit/effects/effect_ops_fixture.h"

namespace vocari::recording {

struct RecordingFixture : effects::EffectOpsFixture {
  RecordingFixture() {
    fake.media.require_existing_files = false;
    f().settings.ContinueSingingEnabled = true;
    f().settings.MicThreshold = 20;
  }
  // A song of `seconds` is queued, opened, started and running.
  void play_song(const std::string& channel = "左", double seconds = 200.0, const std::string& path = "/songs/a.mpg") {
    fake.media.by_path[path] = {OpenResult::WithVideo, seconds};
    start_song(path, channel);
    f().CurrentSongPath = path;
    ASSERT_NE(fake.media.Open(path), OpenResult::CannotRender);
    fake.media.Run();
  }
  void wait(double seconds) { loop.WaitSeconds(seconds); }
  double position() const { return fake.media.CurrentPosition(); }
};

}  // namespace vocari::recording
