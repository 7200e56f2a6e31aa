#pragma once
// The DSP chain as a GStreamer element of our own, registered in-process. The audio-filter slot of
// a song's graph gets a bin: audioconvert ! scaletempo ! audioconvert ! vocaridsp ! audioconvert.
// scaletempo keeps the pitch when the graph plays at another rate (the tempo effect is a playback
// rate, so positions, picture and lyrics stay right); vocaridsp runs the chain in place on 32-bit
// float interleaved audio at the stream's rate and channel count.
#include <gst/gst.h>

#include <memory>

#include "effects/dsp/dsp_filter.h"

namespace vocari::gst {

// Registers "vocaridsp" once per process. Any thread.
void register_dsp_element();

// A new floating bin for the audio-filter slot running `filter`. User-interface thread.
GstElement* make_dsp_filter_bin(std::shared_ptr<dsp::DspFilter> filter);

// The bare in-place element (tests). User-interface thread.
GstElement* make_dsp_element(std::shared_ptr<dsp::DspFilter> filter);

// Tells the graph holding `element` (the bin or the bare element) that the chain's delay changed
// (the key change was switched on or off), so that the sinks re-align picture and sound.
// User-interface thread.
void dsp_latency_changed(GstElement* element);

}  // namespace vocari::gst
