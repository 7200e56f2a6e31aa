#pragma once
// Loading the song at the head of the queue: unpacking a song container, opening the file,
// taking the song's fields, starting it from the top with the master volume and the song's
// effect preset. A song that cannot be found gets a warning box that closes itself, then the
// queue moves on. Containers unpack on worker threads (the next queued one while the song
// before plays); their files go when no song needs them. User-interface thread only.
#include <cstdint>
#include <filesystem>
#include <string>

#include "playback/container_unpacker.h"

namespace vocari {
class Form1;
}

namespace vocari::playback {

class SongLoader {
 public:
  explicit SongLoader(Form1& form);

  // Loads and plays CurrentSongPath (set by the caller, with the song at entry 0 of the queue).
  void LoadKeyPlayFile();
  // Unpacks the container named by CurrentSongPath to TempFolder/<n>.RMVB (or takes the file
  // it was already unpacked to) and points CurrentSongPath there.
  void ZlibCmdDecompress();
  // Unpacks one container on a worker thread, letting events run until it is done. A container
  // that cannot be unpacked leaves no file; why is logged under "UncompressFile" and shown on the
  // status line.
  bool UncompressFile(const std::string& source, const std::filesystem::path& target);

  // Starts unpacking the queued containers that are not unpacked yet (the head of the queue and
  // the song after it), so they start as fast as a plain file.
  void PrefetchNext();
  // Removes the unpacked files that neither the song open nor a queued entry needs.
  void RemoveUnneededContainers();
  // Removes every unpacked file (the program is ending).
  void RemoveAllContainers() {
    unpacker_.keep_only([](const auto&) { return false; });
  }

  // "XXX" while the song being loaded is a container, else empty.
  std::string ContainerExt;
  // Number of the last temporary container file.
  std::int16_t ContainerCounter = 0;
  std::string CurrentSongSex;
  bool SongIsMale = false;
  // The master volume step writes 45 % of full scale before the preset puts the slider's back.
  static constexpr long kLoadVolume = 29491;
  // Space left free on the temporary folder's disk after an unpacked file (for the error log,
  // recordings and the system).
  static constexpr std::uint64_t kFreeSpaceReserve = 64ull << 20;
  // How long the reason a container cannot play stays on the status line before the queue
  // moves on.
  static constexpr double kUnpackMessageSeconds = 2.0;

 private:
  void load_failed();
  // The unpack of `source` that can be used (under way, or done with its file there), else null.
  const ContainerUnpacker::Unpack* usable_unpack(const std::string& source) const;
  const ContainerUnpacker::Unpack& start_unpack(const std::string& source, const std::filesystem::path& target);
  void report_unpack_failure(const UnpackResult& result);
  Form1& f_;
  ContainerUnpacker unpacker_;
};

}  // namespace vocari::playback
