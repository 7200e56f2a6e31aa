#pragma once
// Single-producer single-consumer ring of pointers, lock-free and allocation-free after construction.
// Memory orders: the producer publishes a slot with a release store of `tail_`; the consumer's acquire
// load of `tail_` makes the pointed-to object visible. The consumer frees a slot with a release store of
// `head_`, which the producer acquires before reusing it.
#include <array>
#include <atomic>
#include <cstddef>

namespace vocari::dsp {

template <typename T, std::size_t Capacity>
class SpscQueue {
  static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

 public:
  // Producer thread only. False when full (nothing is written).
  bool try_push(T* item) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) == Capacity) return false;
    slots_[tail & (Capacity - 1)] = item;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  // Consumer thread only. nullptr when empty.
  T* try_pop() {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return nullptr;
    T* item = slots_[head & (Capacity - 1)];
    head_.store(head + 1, std::memory_order_release);
    return item;
  }

  // Producer thread only: room for at least `n` more items.
  bool has_room(std::size_t n) const {
    return Capacity - (tail_.load(std::memory_order_relaxed) - head_.load(std::memory_order_acquire)) >= n;
  }

 private:
  std::array<T*, Capacity> slots_{};
  alignas(64) std::atomic<std::size_t> head_{0};
  alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace vocari::dsp
