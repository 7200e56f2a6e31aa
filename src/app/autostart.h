#pragma once
// Starting with the desktop session: an XDG autostart entry ("vocari.desktop" in the user's
// autostart folder) that starts this program on its install folder.
#include <filesystem>
#include <string>

namespace vocari {

inline constexpr const char* kAutostartFile = "vocari.desktop";

// The entry's text: Exec runs `program --install-folder install`, both quoted as desktop
// entries quote arguments.
std::string AutostartEntryText(const std::filesystem::path& program, const std::filesystem::path& install);
// Writes the entry whole (temporary file, then rename), creating the folder. False on failure.
bool WriteAutostartEntry(const std::filesystem::path& folder, const std::string& text);
// Removes the entry if it exists.
void RemoveAutostartEntry(const std::filesystem::path& folder);

}  // namespace vocari
