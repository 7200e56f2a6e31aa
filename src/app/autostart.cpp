/*
 * Builds the text of an XDG autostart desktop entry and writes or removes it in a given folder.
 * exec_argument quotes a path in two layers: first as an Exec argument, then with the value
 * escaping of the desktop file. AutostartEntryText joins the program and the install folder that
 * way. WriteAutostartEntry writes a .part file and renames it over the entry, so the entry is
 * replaced whole.
 */
#include "app/autostart.h"

#include <fstream>
#include <system_error>

namespace vocari {
namespace {

// One Exec argument: in double quotes, with `"`, `` ` ``, `$` and `\` escaped by a backslash;
// the value's own escaping then doubles every backslash, and `%` becomes `%%`.
std::string exec_argument(const std::string& arg) {
  std::string quoted = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  for (char c : quoted) {
    // The first loop turns a"b into "a\"b" and this loop then doubles the backslash, giving
    // "a\\"b".
    if (c == '\\')
      value += "\\\\";
    else if (c == '%')
      value += "%%";
    else if (c == '\n' || c == '\r')
      value += ' ';  // a line break would end the key
    else
      value += c;
  }
  return value;
}

}  // namespace

std::string AutostartEntryText(const std::filesystem::path& program, const std::filesystem::path& install) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Vocari\n"
         "Comment=Karaoke jukebox\n"
         "Exec=" +
         exec_argument(program.string()) + " --install-folder " + exec_argument(install.string()) +
         "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool WriteAutostartEntry(const std::filesystem::path& folder, const std::string& text) {
  if (folder.empty()) return false;
  std::error_code ec;
  // Errors here are ignored; a missing folder then shows up as the write failing.
  std::filesystem::create_directories(folder, ec);
  const std::filesystem::path file = folder / kAutostartFile;
  const std::filesystem::path part = folder / (std::string(kAutostartFile) + ".part");
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
      // The .part file is removed on failure so no partial file is left in the folder.
      std::filesystem::remove(part, ec);
      return false;
    }
  }
  // rename replaces an existing entry.
  std::filesystem::rename(part, file, ec);
  if (!ec) return true;
  std::filesystem::remove(part, ec);
  return false;
}

void RemoveAutostartEntry(const std::filesystem::path& folder) {
  if (folder.empty()) return;
  std::error_code ec;
  // A missing entry is not an error; the error code absorbs it.
  std::filesystem::remove(folder / kAutostartFile, ec);
}

}  // namespace vocari
