#pragma once
// Short media files made on the spot with GStreamer encoders, for tests of the real graph.
#include <gst/gst.h>

#include <filesystem>
#include <string>

#include "platform/gst/gst_media_graph.h"

namespace vocari::testing_media {

// Runs a gst-launch description to its end. Returns an error text, empty on success.
inline std::string run_pipeline(const std::string& description) {
  gst::ensure_initialised();
  GError* err = nullptr;
  GstElement* p = gst_parse_launch(description.c_str(), &err);
  if (!p) {
    std::string e = err ? err->message : "parse failed";
    if (err) g_error_free(err);
    return e;
  }
  gst_element_set_state(p, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(p);
  GstMessage* m = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND,
                                             static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  std::string result;
  if (!m) {
    result = "timeout";
  } else if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR) {
    GError* e = nullptr;
    gst_message_parse_error(m, &e, nullptr);
    result = e ? e->message : "error";
    if (e) g_error_free(e);
  }
  if (m) gst_message_unref(m);
  gst_object_unref(bus);
  gst_element_set_state(p, GST_STATE_NULL);
  gst_object_unref(p);
  return result;
}

inline std::string q(const std::filesystem::path& p) { return "\"" + p.string() + "\""; }

// `seconds` of a 320x240 test picture with a tone, H.264 + MP3 in Matroska.
inline std::string make_video(const std::filesystem::path& out, double seconds) {
  const int frames = static_cast<int>(seconds * 25);
  const int buffers = static_cast<int>(seconds * 44100 / 1024);
  return run_pipeline("videotestsrc num-buffers=" + std::to_string(frames) +
                      " ! video/x-raw,width=320,height=240,framerate=25/1 ! x264enc speed-preset=ultrafast ! "
                      "h264parse ! mux. audiotestsrc num-buffers=" +
                      std::to_string(buffers) +
                      " samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=2 ! audioconvert ! lamemp3enc ! "
                      "mux. matroskamux name=mux ! filesink location=" +
                      q(out));
}

// `seconds` of a stereo tone as a WAV file or (by extension) an MP3.
inline std::string make_audio(const std::filesystem::path& out, double seconds) {
  const bool mp3 = out.extension() == ".mp3" || out.extension() == ".MP3";
  const int buffers = static_cast<int>(seconds * 44100 / 1024);
  return run_pipeline("audiotestsrc num-buffers=" + std::to_string(buffers) +
                      " samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=2 ! audioconvert ! " +
                      (mp3 ? "lamemp3enc ! xingmux ! id3v2mux" : "wavenc") + " ! filesink location=" + q(out));
}

// A one-note Standard MIDI file, about a second long.
inline std::string tiny_midi() {
  const unsigned char bytes[] = {
      'M',  'T',  'h',  'd',  0,    0,    0,    6,    0,    0,    0,    1,    0x01, 0xE0,  // format 0, 480 tpq
      'M',  'T',  'r',  'k',  0,    0,    0,    16,                                        // one track
      0x00, 0xC0, 0x00, 0x00, 0x90, 0x3C, 0x64, 0x87, 0x40, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00};
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

}  // namespace vocari::testing_media
