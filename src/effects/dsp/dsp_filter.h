#pragma once
// The DSP filter: an ordered chain of effects run in place on interleaved 32-bit float audio.
//
// Threads. The main interface (DisableSaving, RemoveAllFilters, AddFilter, FilterInterface),
// `set_format` and `collect` belong to the user-interface thread, which keeps the authoritative list of
// effects and prepares every effect for the chain's one format there (the host converts the stream to
// that format, so the streaming thread never prepares or allocates). Each structural change builds a
// new immutable chain there and hands it to the streaming thread over an SPSC queue; the streaming thread adopts it at
// the top of its next block and hands the chain it replaced back over a second SPSC queue, to be freed on the
// user-interface thread. Properties are atomics inside the effects (see effect.h), so FilterInterface's objects are
// written directly.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/dsp/effect.h"
#include "effects/dsp/spsc_queue.h"

namespace vocari::dsp {

class DspFilter {
 public:
  // Blocks larger than this are processed in pieces.
  static constexpr int kMaxBlock = kMaxBlockFrames;

  DspFilter();
  ~DspFilter();  // user-interface thread, after the stream has stopped calling `process`
  DspFilter(const DspFilter&) = delete;
  DspFilter& operator=(const DspFilter&) = delete;

  // ---- user-interface thread ----
  // The chain keeps no settings of its own anywhere; the flag is only remembered.
  void DisableSaving(bool on) { disable_saving_ = on; }
  bool DisableSaving() const { return disable_saving_; }
  void RemoveAllFilters();
  // Inserts a new effect of `type_code` at `position` (-1 or past the end appends). False, and no
  // change, for an unknown type code.
  bool AddFilter(int position, int32_t type_code);
  // The effect at `index`, or nullptr when there is none.
  Effect* FilterInterface(int index) const;
  int FilterCount() const { return static_cast<int>(model_.size()); }
  // Frees chains the stream has let go of and retries a hand-over that found the queue full.
  void collect();
  // Recomputes `expected_latency_frames` from the effects as written (after the key change is
  // switched on or off).
  void update_expected_latency();

  // The chain's format, fixed before the stream runs the chain: prepares every effect for it (this
  // allocates) and hands the chain over with it. A rate or channel count out of range leaves the chain
  // without a format: it then passes audio through.
  void set_format(int rate, int channels);

  // ---- streaming thread ----
  // Runs the chain in place over `frames` frames of the chain's format. Never locks, allocates or logs.
  void process(float* data, int frames);

  // ---- any thread ----
  // True when audio of `rate` and `channels` is the chain's format.
  bool accepts(int rate, int channels) const {
    return rate > 0 && format_.load(std::memory_order_acquire) == pack(rate, channels);
  }

  // The rate the song should play at (the tempo effect as the stream last saw it).
  double playback_rate() const { return playback_rate_.load(std::memory_order_relaxed); }
  // Delay of the output behind the input in frames (the key change while enabled).
  int latency_frames() const { return latency_.load(std::memory_order_relaxed); }
  // The delay the chain will have once the stream applies what the user-interface thread wrote; the
  // host reports it to the graph so the picture waits for the sound.
  int expected_latency_frames() const { return expected_latency_.load(std::memory_order_relaxed); }
  // Structural changes the stream has adopted (tests wait on it).
  uint64_t adopted_changes() const { return adopted_.load(std::memory_order_acquire); }
  uint64_t published_changes() const { return published_; }

 private:
  struct Chain {
    std::vector<std::shared_ptr<Effect>> owners;  // touched on the user-interface thread only
    std::vector<Effect*> effects;
    int rate = 0, channels = 0;  // 0: no format yet, audio passes through
  };
  static uint64_t pack(int rate, int channels) {
    return static_cast<uint64_t>(rate) << 8 | static_cast<uint64_t>(channels);
  }
  void publish();
  void free_retired();
  void adopt();

  // user-interface thread
  std::vector<std::shared_ptr<Effect>> model_;
  bool disable_saving_ = false;
  bool unpublished_ = false;
  uint64_t published_ = 0;

  SpscQueue<Chain, 64> incoming_;
  SpscQueue<Chain, 128> retired_;

  // streaming thread
  Chain* live_ = nullptr;
  std::vector<float> centre_;

  std::atomic<uint64_t> format_{0};  // pack(rate, channels), written by the user-interface thread
  std::atomic<uint64_t> adopted_{0};
  std::atomic<double> playback_rate_{1.0};
  std::atomic<int> latency_{0};
  std::atomic<int> expected_latency_{0};
};

}  // namespace vocari::dsp
