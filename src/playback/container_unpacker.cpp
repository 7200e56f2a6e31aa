/*
 * Keeps one Job per container source in jobs_, each owned by a shared pointer, with its own worker
 * thread running UncompressFile and its own cancel flag. The worker posts its result to the
 * user-interface thread, which joins the worker and marks the Unpack done. forget, keep_only and
 * the destructor all end jobs through drop, which cancels, joins and removes both the target and
 * its ".part" file.
 */
#include "playback/container_unpacker.h"

#include <algorithm>

namespace vocari::playback {

ContainerUnpacker::~ContainerUnpacker() {
  for (auto& job : jobs_) drop(*job);
}

const ContainerUnpacker::Unpack& ContainerUnpacker::start(const std::string& source,
                                                          const std::filesystem::path& target,
                                                          std::uint64_t max_bytes) {
  // A source that is started again is dropped first, so each source has at most one job and find
  // sees the newest.
  forget(source);
  auto job = std::make_shared<Job>();
  job->unpack.source = source;
  job->unpack.target = target;
  const std::int64_t length = ContainerLength(source);
  // A length field that is 0, negative or unreadable counts as 0 in pending_bytes.
  job->expected = length > 0 ? static_cast<std::uint64_t>(length) : 0;
  const UnpackOptions options{max_bytes, &job->cancel};
  // The worker reads the cancel flag of a job that outlives it: the job is dropped only after
  // its worker is joined. Its result reaches the job on the user-interface thread.
  job->worker = std::thread([weak = std::weak_ptr<Job>(job), post = post_, source, target, options] {
    UnpackResult result = UncompressFile(source, target, options);
    std::shared_ptr<Job> held = weak.lock();
    if (!held) return;
    post([held, result = std::move(result)]() mutable {
      // The worker has finished its work before this runs, so the join only waits for the thread
      // to exit.
      if (held->worker.joinable()) held->worker.join();
      held->unpack.result = std::move(result);
      held->unpack.done = true;
      held->expected = 0;
    });
  });
  jobs_.push_back(job);
  // The reference stays valid while the job is in jobs_; keep_only moves shared pointers, not the
  // jobs themselves.
  return job->unpack;
}

const ContainerUnpacker::Unpack* ContainerUnpacker::find(const std::string& source) const {
  for (const auto& job : jobs_)
    if (job->unpack.source == source) return &job->unpack;
  return nullptr;
}

std::uint64_t ContainerUnpacker::pending_bytes() const {
  std::uint64_t bytes = 0;
  for (const auto& job : jobs_)
    if (!job->unpack.done) bytes += job->expected;
  return bytes;
}

void ContainerUnpacker::forget(const std::string& source) {
  keep_only([&source](const Unpack& u) { return u.source != source; });
}

void ContainerUnpacker::keep_only(const std::function<bool(const Unpack&)>& needed) {
  std::vector<std::shared_ptr<Job>> kept;
  for (auto& job : jobs_) {
    if (needed(job->unpack))
      kept.push_back(std::move(job));
    else
      drop(*job);
  }
  jobs_ = std::move(kept);
}

void ContainerUnpacker::drop(Job& job) {
  job.cancel.store(true, std::memory_order_relaxed);
  // The join lasts until UncompressFile sees the flag, which it checks before each chunk it reads.
  if (job.worker.joinable()) job.worker.join();
  std::error_code ec;
  std::filesystem::remove(job.unpack.target, ec);
  std::filesystem::remove(job.unpack.target.string() + ".part", ec);
}

}  // namespace vocari::playback
