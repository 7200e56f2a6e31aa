#pragma once
// Loading the song at the head of the queue: unpacking a song container, opening the file,
// taking the song's fields, starting it from the top with the master volume and the song's
// effect preset. A song that cannot be found gets a warning box that closes itself, then the
// queue moves on. User-interface thread only.
#include <cstdint>
#include <filesystem>
#include <string>

namespace vocari {
class Form1;
}

namespace vocari::playback {

class SongLoader {
 public:
  explicit SongLoader(Form1& form) : f_(form) {}

  // Loads and plays CurrentSongPath (set by the caller, with the song at entry 0 of the queue).
  void LoadKeyPlayFile();
  // Unpacks the container named by CurrentSongPath to TempFolder/<n>.RMVB and points
  // CurrentSongPath there.
  void ZlibCmdDecompress();
  // Unpacks one container; a damaged one is logged under "UncompressFile" and leaves no file.
  bool UncompressFile(const std::filesystem::path& source, const std::filesystem::path& target);

  // "XXX" while the song being loaded is a container, else empty.
  std::string ContainerExt;
  // Number of the last temporary container file.
  std::int16_t ContainerCounter = 0;
  std::string CurrentSongSex;
  bool SongIsMale = false;
  // The master volume step writes 45 % of full scale before the preset puts the slider's back.
  static constexpr long kLoadVolume = 29491;

 private:
  void load_failed();
  Form1& f_;
};

}  // namespace vocari::playback
