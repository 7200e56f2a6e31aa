// Writes the demo install folder's songs: one file for every catalogue row that names one,
// in the format its extension says, with the accompaniment on the channel the row says.
// Songs of the same format and channel share one file (hard links), so a build encodes a
// dozen files, not sixty. Also writes the applause sound and a background video.
#include <fmt/format.h>
#include <gst/gst.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>

#include "catalogue/sample_catalogues.h"
#include "playback/container.h"
#include "tools/demo_media/song_synth.h"

namespace fs = std::filesystem;
using namespace vocari;
using demo_media::Side;

namespace {

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// Wraps a path in double quotes, for both the pipeline descriptions and the ffmpeg shell command.
std::string q(const fs::path& p) { return "\"" + p.string() + "\""; }

// Parses a gst-launch style description, plays it, and waits up to 120 seconds for end of stream
// or an error; it returns true only on end of stream. A timeout pops no message, so it returns
// false without printing anything.
bool run_pipeline(const std::string& description) {
  GError* err = nullptr;
  GstElement* p = gst_parse_launch(description.c_str(), &err);
  if (!p) {
    std::cerr << "vocari-demo-media: " << (err ? err->message : "bad pipeline") << "\n";
    if (err) g_error_free(err);
    return false;
  }
  gst_element_set_state(p, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(p);
  GstMessage* m = gst_bus_timed_pop_filtered(bus, 120 * GST_SECOND,
                                             static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  bool ok = m && GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS;
  if (m && !ok) {
    GError* e = nullptr;
    gst_message_parse_error(m, &e, nullptr);
    std::cerr << "vocari-demo-media: " << (e ? e->message : "error") << "\n  in: " << description << "\n";
    if (e) g_error_free(e);
  }
  if (m) gst_message_unref(m);
  gst_object_unref(bus);
  // The pipeline goes to NULL state before the last unref, as GStreamer requires of elements being
  // freed.
  gst_element_set_state(p, GST_STATE_NULL);
  gst_object_unref(p);
  return ok;
}

// The side's tag also goes into master file names and cache keys.
const char* side_name(Side s) { return s == Side::Left ? "L" : s == Side::Right ? "R" : "ST"; }

Side side_of(const std::string& channel) {
  if (channel == "左") return Side::Left;
  if (channel == "右") return Side::Right;
  // Any other channel text, an empty one included, counts as stereo.
  return Side::Stereo;
}

// Makes one master file per call of make. next_seed gives every call, recursive ones included, a
// different song, and the rendered WAV in work is removed after each call.
struct Maker {
  fs::path work;
  double seconds = 24;
  std::string ffmpeg;
  int next_seed = 1;

  std::string video(const std::string& label, int pattern, int width, int height) const {
    // 25 frames per second for the song's length: 24 seconds gives 600 buffers, so the picture
    // ends with the sound.
    const int frames = static_cast<int>(seconds * 25);
    return fmt::format(
        "videotestsrc pattern={} num-buffers={} ! video/x-raw,width={},height={},framerate=25/1 ! "
        "textoverlay text=\"{}\" font-desc=\"Noto Sans CJK TC 18\" valignment=top halignment=center ! "
        "timeoverlay valignment=bottom halignment=right font-desc=\"Sans 14\" ! videoconvert ! "
        "video/x-raw,format=I420",
        pattern, frames, width, height, label);
  }
  // ffmpeg's codec and container options for a video song, empty for other kinds.
  static std::string ffmpeg_codecs(const std::string& ext) {
    if (ext == "MPG" || ext == "VOB") return "-c:v mpeg2video -b:v 1500k -c:a mp2 -b:a 192k -f vob";
    if (ext == "DAT") return "-c:v mpeg1video -b:v 1150k -c:a mp2 -b:a 224k -f mpeg";
    if (ext == "AVI") return "-c:v mpeg4 -b:v 900k -c:a libmp3lame -b:a 128k -f avi";
    if (ext == "MP4") return "-c:v libx264 -preset veryfast -b:v 900k -pix_fmt yuv420p -c:a aac -b:a 128k -f mp4";
    if (ext == "MKV") return "-c:v libx264 -preset veryfast -b:v 900k -pix_fmt yuv420p -c:a libmp3lame -f matroska";
    if (ext == "RMVB" || ext == "RM") return "-c:v rv20 -b:v 700k -c:a ac3 -b:a 128k -f rm";
    return {};
  }
  // Uses an ffmpeg test source as the picture and the WAV as the sound, with the label drawn at
  // the top; -shortest stops at the shorter stream. Success is a zero status from std::system.
  bool run_ffmpeg(const std::string& label, const char* source, const fs::path& wav, const std::string& codecs,
                  const fs::path& out) const {
    // The label holds no ':' or quote (drawtext's separators), so it goes in as it is.
    const std::string& text = label;
    // RealMedia video wants a height divisible by 16.
    const std::string size = codecs.find("rv20") != std::string::npos ? "640x352" : "640x360";
    // Single quotes keep the drawtext filter, with its spaces and parentheses, as one shell
    // argument.
    const std::string cmd = fmt::format(
        "{} -y -loglevel error -f lavfi -i {}=size={}:rate=25:duration={} -i {} "
        "-vf 'drawtext=font=Noto Sans CJK TC:text={}:fontsize=22:fontcolor=white:box=1:boxcolor=black@0.5:"
        "x=(w-text_w)/2:y=12' {} -shortest {}",
        ffmpeg, source, size, seconds, q(wav), text, codecs, q(out));
    if (std::system(cmd.c_str()) == 0) return true;
    std::cerr << "vocari-demo-media: ffmpeg failed\n  in: " << cmd << "\n";
    return false;
  }
  static std::string audio(const fs::path& wav) {
    return "filesrc location=" + q(wav) + " ! wavparse ! audioconvert ! audioresample";
  }

  // The master file for one format and channel arrangement; empty path on failure.
  fs::path make(const std::string& ext, Side side) {
    // The seed is taken before any recursion, so the inner MPG of an XXX song gets the next seed.
    const int seed = next_seed++;
    const auto song = demo_media::MakeSong(seed, seconds);
    const std::string base = fmt::format("{}-{}", ext, side_name(side));
    const fs::path wav = work / (base + ".wav");
    // Every recipe reads this WAV, and it is removed below whatever the outcome.
    demo_media::WriteWav(wav, demo_media::Render(song, side));
    const std::string label = fmt::format("Vocari 示範歌曲 {}  伴唱：{}", ext,
                                          side == Side::Left    ? "左聲道"
                                          : side == Side::Right ? "右聲道"
                                                                : "立體");
    const fs::path out = work / (base + "." + ext);
    const std::string V = video(label, seed % 2 ? 18 : 0, 640, 360);  // moving ball or bars
    const std::string A = audio(wav);
    bool ok = true;
    // With --ffmpeg and a format that ffmpeg_codecs knows, ffmpeg is used. Otherwise the GStreamer
    // recipes below run, so MPG, DAT, VOB, AVI, MP4 and MKV each have two recipes, and RMVB and RM
    // fall back to MPEG.
    if (const auto codecs = ffmpeg_codecs(ext); !ffmpeg.empty() && !codecs.empty()) {
      // ffmpeg encodes the video songs in about a second each (mjpegtools' MPEG encoder takes
      // real time and is not safe to run twice in one process).
      ok = run_ffmpeg(label, seed % 2 ? "testsrc2" : "smptebars", wav, codecs, out);
    } else if (ext == "WAV") {
      fs::copy_file(wav, out, fs::copy_options::overwrite_existing);
    } else if (ext == "KAR" || ext == "MID") {
      ok = demo_media::WriteMidi(out, song, side, ext == "KAR", label);
    } else if (ext == "MP3") {
      ok = run_pipeline(A + " ! lamemp3enc bitrate=128 ! xingmux ! id3v2mux ! filesink location=" + q(out));
    } else if (ext == "MPG" || ext == "DAT" || ext == "VOB") {
      ok = run_pipeline(
          V + " ! mpeg2enc format=3 ! mpegvideoparse ! queue ! mux. " + A +
          " ! avenc_mp2 bitrate=192000 ! mpegaudioparse ! queue ! mux. mpegpsmux name=mux ! filesink location=" +
          q(out));
    } else if (ext == "AVI") {
      ok = run_pipeline(V + " ! avenc_mpeg4 bitrate=900000 ! queue ! mux. " + A +
                        " ! lamemp3enc ! queue ! mux. avimux name=mux ! filesink location=" + q(out));
    } else if (ext == "MP4") {
      ok = run_pipeline(V + " ! x264enc speed-preset=veryfast bitrate=900 ! h264parse ! queue ! mux. " + A +
                        " ! avenc_aac ! aacparse ! queue ! mux. mp4mux name=mux ! filesink location=" + q(out));
    } else if (ext == "MKV") {
      ok = run_pipeline(V + " ! x264enc speed-preset=veryfast bitrate=900 ! h264parse ! queue ! mux. " + A +
                        " ! lamemp3enc ! queue ! mux. matroskamux name=mux ! filesink location=" + q(out));
    } else if (ext == "RMVB" || ext == "RM") {
      std::cerr << "vocari-demo-media: no ffmpeg, " << out.filename().string()
                << " holds MPEG video (it still plays; the content is found by its bytes)\n";
      ok =
          run_pipeline(V + " ! mpeg2enc format=3 ! mpegvideoparse ! queue ! mux. " + A +
                       " ! avenc_mp2 ! mpegaudioparse ! queue ! mux. mpegpsmux name=mux ! filesink location=" + q(out));
    } else if (ext == "XXX") {
      // The inner MPG is made directly rather than through main's cache, so it is a separate
      // encoding with its own seed.
      const fs::path inner = make("MPG", side);
      ok = !inner.empty() && playback::CompressFile(inner, out).ok;
    } else if (ext == "LRC") {
      // An LRC song is its MP3 plus the lyrics; the caller writes both.
      ok = run_pipeline(A + " ! lamemp3enc bitrate=128 ! xingmux ! id3v2mux ! filesink location=" + q(out));
      // The LRC master is MP3 audio under the .LRC name, with its lyrics beside it as .lrc.txt;
      // main places the audio as .mp3 and the text at the row's path.
      std::ofstream(fs::path(out).replace_extension(".lrc.txt")) << demo_media::LrcText(song, label);
    } else {
      std::cerr << "vocari-demo-media: no recipe for ." << ext << "\n";
      ok = false;
    }
    std::error_code ec;
    fs::remove(wav, ec);
    if (!ok) {
      // A failed recipe leaves no partial file behind, and the empty path tells main to count the
      // row as failed.
      fs::remove(out, ec);
      return {};
    }
    // The lyrics of MP3 songs ride along as LRC text.
    if (ext == "MP3") std::ofstream(fs::path(out).replace_extension(".lrc.txt")) << demo_media::LrcText(song, label);
    return out;
  }
};

// Puts a master at a row's path as a hard link when possible, so songs share one file, and as a
// copy otherwise. An error is printed only when both fail.
void place(const fs::path& master, const fs::path& target) {
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  // create_hard_link fails on an existing target, so any old file there is removed first.
  fs::remove(target, ec);
  fs::create_hard_link(master, target, ec);
  if (ec) fs::copy_file(master, target, fs::copy_options::overwrite_existing, ec);
  if (ec) std::cerr << "vocari-demo-media: cannot write " << target << ": " << ec.message() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Writes the demo songs of the demo install folder"};
  std::string install, work, ffmpeg;
  double seconds = 24;
  cli.add_option("--install-folder", install, "The demo install folder")->required();
  cli.add_option("--work", work, "Folder for the encoded masters")->required();
  cli.add_option("--seconds", seconds, "Length of each song (20 to 40)")->check(CLI::Range(5.0, 60.0));
  cli.add_option("--ffmpeg", ffmpeg, "ffmpeg program, for RealMedia songs");
  CLI11_PARSE(cli, argc, argv);
  // GStreamer must be initialised before any pipeline runs; nullptr arguments leave the command
  // line to CLI11.
  gst_init(nullptr, nullptr);

  Maker maker{work, seconds, ffmpeg};
  fs::create_directories(work);
  std::map<std::string, fs::path> masters;
  // Caches one master per extension and side, with keys like "MP3L". A failure is cached too, as
  // an empty path, so each pair is tried once and later rows that need it fail at once.
  auto master = [&](const std::string& ext, Side side) -> fs::path {
    const std::string key = ext + side_name(side);
    if (!masters.count(key)) masters[key] = maker.make(ext, side);
    return masters[key];
  };

  int written = 0, failed = 0;
  for (const auto& row : catalogue::DemoCatalogue(install)) {
    if (row.path.empty()) continue;
    const fs::path target(row.path);
    // Upper-cased and without its dot, "song.mp3" gives "MP3", so letter case in the catalogue
    // does not change the recipe.
    const std::string ext = upper(target.extension().string().substr(1));
    const fs::path m = master(ext, side_of(row.channel));
    if (m.empty()) {
      ++failed;
      continue;
    }
    if (ext == "LRC") {
      // An LRC row gets the audio as an .mp3 beside it and the lyrics text at its own path.
      place(m, fs::path(target).replace_extension(".mp3"));
      place(fs::path(m).replace_extension(".lrc.txt"), target);
    } else {
      place(m, target);
      // MP3 rows also get the lyrics as a .lrc file of the same name.
      if (ext == "MP3") place(fs::path(m).replace_extension(".lrc.txt"), fs::path(target).replace_extension(".lrc"));
    }
    // Counts rows placed, not files; failures inside place() are only printed.
    ++written;
  }

  // The applause after a song, the number keys' clicks, and a background video for WAV songs.
  const fs::path sound = fs::path(install) / "SOUND";
  fs::create_directories(sound);
  // These sounds are written on every run and count toward neither written nor failed.
  demo_media::WriteWav(sound / "PAPAHand.WAV", demo_media::Applause(3.0));
  for (int digit = 0; digit <= 9; ++digit)
    demo_media::WriteWav(sound / fmt::format("{}.WAV", digit), demo_media::KeyClick(digit));
  const fs::path avi = fs::path(install) / "AVI" / "DEMO1.AVI";
  // An existing background video is kept, and the result of this pipeline does not affect the exit
  // status.
  if (!fs::exists(avi)) {
    fs::create_directories(avi.parent_path());
    run_pipeline(
        fmt::format("videotestsrc pattern=24 num-buffers={} ! video/x-raw,width=640,height=360,framerate=25/1 ! "
                    "videoconvert ! avenc_mpeg4 bitrate=600000 ! avimux ! filesink location={}",
                    static_cast<int>(seconds * 25), q(avi)));
  }
  // masters.size() counts every extension and side that was tried, failed ones included.
  std::cout << fmt::format("demo songs: {} files from {} encodings, {} failed\n", written, masters.size(), failed);
  // The exit status is nonzero when any row lacked a master.
  return failed ? 1 : 0;
}
