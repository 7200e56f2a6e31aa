#pragma once
// Base of the effects of the DSP chain.
//
// Threads: property setters and getters are called from the user-interface thread; each property is
// one std::atomic that the streaming thread reads at the top of every block and applies when it
// changed, ramping gains over a few milliseconds. `prepare` runs on the user-interface thread before
// the effect reaches the stream (it may allocate); `run` runs on the streaming thread for every block
// and never locks, allocates or logs.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "effects/dsp/biquad.h"
#include "effects/dsp/ramp.h"

namespace vocari::dsp {

// Filter type codes accepted by DspFilter::AddFilter.
enum class EffectType : int32_t {
  Amplify = 1,
  BandPass = 2,
  ChannelOrder = 3,
  Compressor = 4,
  DownMix = 5,
  DynamicAmplify = 6,
  EchoDelay = 7,
  HighPass = 10,
  LowPass = 11,
  Notch = 12,
  PhaseInvert = 13,
  PitchScale = 15,
  Sound3D = 17,
  Tempo = 18,
  TrebleEnhancer = 19,
  TrueBass = 20,
};

const char* effect_name(EffectType type);

// Blocks larger than this are processed in pieces.
inline constexpr int kMaxBlockFrames = 1024;

// One block of interleaved float audio on its way through the chain.
struct Block {
  float* data = nullptr;
  int frames = 0;
  int channels = 0;
  int rate = 0;
  // Centre (mid) signal that a phase-inversion cancellation removed from this block, one float per
  // frame, for a later band-pass to give back its band; `centre_valid` is false when none was removed.
  float* centre = nullptr;
  bool centre_valid = false;
};

// A property as written by the user-interface thread, read by the streaming thread.
template <typename T>
using Param = std::atomic<T>;

// The streaming thread must never wait on a property.
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int32_t>::is_always_lock_free &&
                  std::atomic<float>::is_always_lock_free && std::atomic<double>::is_always_lock_free &&
                  std::atomic<uint64_t>::is_always_lock_free,
              "effect parameters need lock-free atomics");

template <typename T>
using ChannelParam = std::array<std::atomic<T>, kMaxChannels>;

// Writes `value` to channel `channel`: 0 left, 1 right; any other number sets every channel (further
// channels of a multichannel stream are reached that way only).
template <typename T>
void store_channel(ChannelParam<T>& p, int channel, T value) {
  if (channel == 0 || channel == 1) {
    p[channel].store(value, std::memory_order_relaxed);
  } else {
    for (auto& c : p) c.store(value, std::memory_order_relaxed);
  }
}

template <typename T>
T load_channel(const ChannelParam<T>& p, int channel) {
  return p[(channel == 0 || channel == 1) ? channel : 0].load(std::memory_order_relaxed);
}

class Effect {
 public:
  explicit Effect(EffectType type) : type_(type) {}
  virtual ~Effect() = default;
  Effect(const Effect&) = delete;
  Effect& operator=(const Effect&) = delete;

  EffectType type() const { return type_; }

  // User-interface thread. False (the default of a new effect): audio passes bit-exact.
  void Enabled(bool on) { enabled_.store(on, std::memory_order_relaxed); }
  bool Enabled() const { return enabled_.load(std::memory_order_relaxed); }

  // User-interface thread, before the effect is handed to the stream (the format of the chain is
  // fixed per song). May allocate. Idempotent for an unchanged format.
  void prepare(int rate, int channels);
  bool prepared_for(int rate, int channels) const { return rate_ == rate && channels_ == channels; }
  // Any thread: how often the effect was prepared for a new format.
  int prepare_count() const { return prepares_.load(std::memory_order_relaxed); }

  // Stream thread, every block. Switching `Enabled` cross-fades between the block as it came and as
  // processed over one ramp; switched on from fully off, the effect starts from clean state. Off and
  // settled, the block passes bit-exact.
  void run(Block& b);

  // Any thread: `Enabled` as the streaming thread last applied it.
  bool seen_enabled() const { return seen_enabled_.load(std::memory_order_relaxed); }

  // User-interface thread: the properties as written, "name=value" pairs, for the state dump.
  virtual std::vector<std::pair<std::string, std::string>> properties() const { return {}; }

 protected:
  // Stream thread: state after a format change or when the effect is switched on.
  virtual void on_prepare(int /*rate*/, int /*channels*/) {}
  virtual void reset() {}
  virtual void process(Block& b) = 0;

  // Stream thread: room for one block (kMaxBlockFrames at the prepared channel count) for an effect
  // that cross-fades between two versions of its own output.
  float* scratch() { return scratch_.data(); }
  bool fits(const Block& b) const { return b.channels == channels_ && b.frames <= kMaxBlockFrames; }

  int rate_ = 0;
  int channels_ = 0;

 private:
  const EffectType type_;
  std::atomic<bool> enabled_{false};
  std::atomic<bool> seen_enabled_{false};
  std::atomic<int> prepares_{0};
  // Stream thread only: weight of the processed signal (0 off, 1 on) and the block as it came.
  Smoothed wet_;
  std::vector<float> dry_;
  std::vector<float> scratch_;
};

// A new effect of `type` with its defaults, or nullptr for an unknown code. User-interface thread.
std::unique_ptr<Effect> make_effect(EffectType type);

}  // namespace vocari::dsp
