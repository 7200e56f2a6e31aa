#pragma once
// The DSP chain as a GStreamer element of our own, registered in-process. The audio-filter slot of
// a song's graph gets a bin: audioconvert ! scaletempo ! audioconvert ! audioresample ! capsfilter !
// vocaridsp ! audioconvert. scaletempo keeps the pitch when the graph plays at another rate (the
// tempo effect is a playback rate, so positions, picture and lyrics stay right); the conversion stage
// brings every stream to the chain's one format (kChainRate, kChainChannels, 32-bit float
// interleaved), so a format change in mid-song never re-prepares the effects on the streaming thread;
// vocaridsp runs the chain in place.
#include <gst/gst.h>

#include <memory>

#include "effects/dsp/dsp_filter.h"

namespace vocari::gst {

inline constexpr int kChainRate = 44100;
inline constexpr int kChainChannels = 2;

// Registers "vocaridsp" once per process. Any thread.
void register_dsp_element();

// A new floating bin for the audio-filter slot running `filter`, whose format it sets to the chain's
// (preparing its effects). User-interface thread.
GstElement* make_dsp_filter_bin(std::shared_ptr<dsp::DspFilter> filter);

// The bare in-place element (tests); it accepts only `filter`'s format, which is set to the chain's
// when `filter` has none yet. User-interface thread.
GstElement* make_dsp_element(std::shared_ptr<dsp::DspFilter> filter);

// Tells the graph holding `element` (the bin or the bare element) that the chain's delay changed
// (the key change was switched on or off), so that the sinks re-align picture and sound.
// User-interface thread.
void dsp_latency_changed(GstElement* element);

}  // namespace vocari::gst
