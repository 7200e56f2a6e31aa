#pragma once
#include <filesystem>
#include <functional>
#include <string>

namespace vocari {

struct Folders {
  std::filesystem::path install;  // every data file of the jukebox lives here
  std::filesystem::path temp;     // private per-user scratch folder (unpacked song containers)
  std::filesystem::path lock;     // the single-instance lock file
};

// Install folder: `install_override` when given, else $VOCARI_HOME, else /opt/vocari.
// Temp folder: $XDG_CACHE_HOME/vocari/tmp, else $HOME/.cache/vocari/tmp: never the shared
// /tmp, so cleaning up leftover containers cannot touch other programs' files.
// Lock: $XDG_RUNTIME_DIR/vocari.lock, else next to the temp folder.
Folders resolve_folders(const std::filesystem::path& install_override,
                        const std::function<const char*(const char*)>& getenv);

// Creates the temp folder (mode 0700) when missing. False when that fails.
bool ensure_private_folder(const std::filesystem::path& folder);

}  // namespace vocari

namespace vocari {
// The file `name` in `folder`, matched without regard to case (install folders copied from
// other systems often have KTV.mdb, Font.ini, ...). Empty when absent.
std::filesystem::path find_nocase(const std::filesystem::path& folder, const std::string& name);
}  // namespace vocari
