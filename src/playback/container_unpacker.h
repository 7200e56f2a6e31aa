#pragma once
// Song containers unpacked off the user-interface thread. Each unpack runs on a worker thread of
// its own and posts its result to the loop; the song loader waits for it through the loop (the
// screen stays alive) or finds it done because it was started while the song before played.
// The unpacker remembers which file holds which container, so a container queued twice is
// unpacked once, and removes the files no one needs any more.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "playback/container.h"

namespace vocari::playback {

class ContainerUnpacker {
 public:
  // Queues work for the user-interface thread (the event loop's post). Any thread.
  using Post = std::function<void(std::function<void()>)>;

  // One container's unpacked file. User-interface thread.
  struct Unpack {
    std::string source;            // the container's path as the queue names it
    std::filesystem::path target;  // where its media file is written
    bool done = false;             // the result below is final
    UnpackResult result;
  };

  explicit ContainerUnpacker(Post post) : post_(std::move(post)) {}
  // Stops the unpacks under way and removes every file this unpacker made.
  ~ContainerUnpacker();
  ContainerUnpacker(const ContainerUnpacker&) = delete;
  ContainerUnpacker& operator=(const ContainerUnpacker&) = delete;

  // Starts unpacking `source` to `target`, at most `max_bytes` of it, on a worker thread.
  // User-interface thread.
  const Unpack& start(const std::string& source, const std::filesystem::path& target, std::uint64_t max_bytes);
  // The unpack of `source` (under way, done or failed), or null. User-interface thread.
  const Unpack* find(const std::string& source) const;
  // Bytes that the unpacks under way may still write. User-interface thread.
  std::uint64_t pending_bytes() const;
  // Forgets the unpack of `source`: stops it if it runs and removes its file.
  void forget(const std::string& source);
  // Forgets every unpack for which `needed` says false. User-interface thread.
  void keep_only(const std::function<bool(const Unpack&)>& needed);

 private:
  struct Job {
    Unpack unpack;
    std::uint64_t expected = 0;  // the length field, while the unpack runs
    std::atomic<bool> cancel{false};
    std::thread worker;
  };
  void drop(Job& job);

  Post post_;
  std::vector<std::shared_ptr<Job>> jobs_;
};

}  // namespace vocari::playback
