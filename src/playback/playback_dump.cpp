/*
 * Writes the playback part of a state dump into a JSON object: the song's media graph status, the
 * player's time labels, and the loader, effects, queue, settings, picture and idle-media fields,
 * each under a fixed key. Keys of the same name are replaced; other keys of the object stay.
 */
#include "playback/playback_dump.h"

#include "app/form1.h"

namespace vocari::playback {

void dump_playback(Form1& f, nlohmann::json& j) {
  const MediaGraph& g = f.platform.media;
  // One status snapshot feeds most media fields; position and duration are read from the graph on
  // their own.
  const MediaGraphStatus st = g.status();
  j["media"] = {{"open", st.open},
                {"path", st.path},
                {"state", st.state},
                {"position", g.CurrentPosition()},
                {"duration", g.Duration()},
                {"has_video", st.has_video},
                {"has_audio", st.has_audio},
                {"audio_filter", st.audio_filter},
                {"rate", st.rate},
                {"last_error", st.last_error},
                {"video_frames", st.video_frames},
                {"open_result", to_string(f.player.last_open())},
                {"ends_by_stream", f.player.ends_by_stream},
                {"effects_loaded", f.effects.chain.loaded()}};
  // A closed graph counts as neither playing nor paused, whatever its state text says.
  j["playing"] = st.open && st.state == "playing";
  j["paused"] = st.open && st.state == "paused";
  // The last three characters upper-cased, with no dot, as the loader compares them: "a.kar" gives
  // "KAR"; a path under three characters is taken whole.
  std::string ext = st.path.size() >= 3 ? st.path.substr(st.path.size() - 3) : st.path;
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  j["SongFileType"] = ext;
  j["Label2"] = f.player.Label2;
  j["Label3"] = f.player.Label3;
  j["Label4"] = f.player.Label4;
  j["ContainerExt"] = f.loader.ContainerExt;
  j["ContainerCounter"] = f.loader.ContainerCounter;
  j["CurrentSongSex"] = f.loader.CurrentSongSex;
  j["SongIsMale"] = f.loader.SongIsMale;
  j["MasterVolume"] = f.effects.MasterVolume;
  j["RandomCode"] = f.queue.RandomCode;
  j["RandomName"] = f.queue.RandomName;
  j["RandomOff"] = f.settings.RandomOff;
  j["AspectName"] = f.settings.AspectName;
  j["video"] = {{"width", f.ratio.video_width}, {"height", f.ratio.video_height}};
  // The music fields are read from the platform's midi player, not from the idle state.
  j["idle_media"] = {{"performance_open", f.idle.performance_open},
                     {"background_video_shown", f.idle.background_video_shown},
                     {"background_video_loops", f.idle.background_video_loops},
                     {"IdleMediaKind", f.idle.IdleMediaKind},
                     {"music_playing", f.platform.midi.is_playing()},
                     {"music_file", f.platform.midi.segment().filename().string()},
                     {"music_volume", f.platform.midi.master_volume()},
                     {"music_problem", f.platform.midi.problem()}};
}

}  // namespace vocari::playback
