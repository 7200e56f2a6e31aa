/*
 * Works out the install, scratch and lock paths from an override and environment variables,
 * creates private folders, and finds files whose names differ only in case. Environment values
 * pass through env, which trims spaces and tabs, so a variable holding only blanks counts as unset
 * and the next fallback is used.
 */
#include "app/folders.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <string>

namespace vocari {
namespace {

std::string trimmed(std::string s) {
  const auto b = s.find_first_not_of(" \t");
  const auto e = s.find_last_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::string env(const std::function<const char*(const char*)>& getenv, const char* name) {
  const char* v = getenv ? getenv(name) : std::getenv(name);
  return v ? trimmed(v) : std::string();
}

}  // namespace

Folders resolve_folders(const std::filesystem::path& install_override,
                        const std::function<const char*(const char*)>& getenv) {
  Folders f;
  if (!install_override.empty())
    f.install = install_override;
  else if (auto home = env(getenv, "VOCARI_HOME"); !home.empty())
    f.install = home;
  else
    f.install = "/opt/vocari";
  f.install = std::filesystem::absolute(f.install).lexically_normal();
  // lexically_normal keeps a trailing separator, e.g. "/opt/vocari/" has no filename, so its
  // parent "/opt/vocari" is taken instead.
  if (f.install.has_filename() == false && f.install.has_parent_path()) f.install = f.install.parent_path();

  std::filesystem::path cache;
  if (auto xdg = env(getenv, "XDG_CACHE_HOME"); !xdg.empty())
    cache = xdg;
  else if (auto home = env(getenv, "HOME"); !home.empty())
    cache = std::filesystem::path(home) / ".cache";
  else
    cache = f.install / ".cache";
  f.temp = cache / "vocari" / "tmp";

  if (auto run = env(getenv, "XDG_RUNTIME_DIR"); !run.empty())
    f.lock = std::filesystem::path(run) / "vocari.lock";
  else
    f.lock = cache / "vocari" / "vocari.lock";
  return f;
}

bool ensure_private_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // Judging by is_directory accepts a folder that already existed; a path that exists as a file
  // gives false.
  if (!std::filesystem::is_directory(folder, ec)) return false;
  ::chmod(folder.c_str(), 0700);
  return true;
}

}  // namespace vocari

namespace vocari {

std::filesystem::path find_nocase(const std::filesystem::path& folder, const std::string& name) {
  std::error_code ec;
  const auto exact = folder / name;
  if (std::filesystem::exists(exact, ec)) return exact;
  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string want = upper(name);
  // A listing error ends the scan with an empty result; when several names differ only in case,
  // the first one listed wins.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (upper(it->path().filename().string()) == want) return it->path();
  }
  return {};
}

}  // namespace vocari
