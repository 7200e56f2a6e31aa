#pragma once
// Runs a piece of a test in a child process with mounts of its own: a folder made read-only
// (even root cannot write through a read-only mount, where file modes do not stop it), or a
// tiny file system that fills up. Needs mount namespaces (root, or unprivileged user
// namespaces); where there are none the caller skips with the reason.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace vocari::testing_mounts {

struct ChildOutcome {
  bool skipped = false;
  std::string text;  // the function's result, or why it could not run
};

namespace detail {

inline bool WriteFile(const char* path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  out.flush();
  return static_cast<bool>(out);
}

// A mount namespace of the child's own; "" or the reason it cannot have one.
inline std::string EnterMountNamespace() {
  if (geteuid() == 0) {
    if (unshare(CLONE_NEWNS) != 0) return std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
  } else {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
      return std::string("unshare(CLONE_NEWUSER): ") + std::strerror(errno);
    if (!WriteFile("/proc/self/setgroups", "deny") ||
        !WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return "cannot map the user namespace";
  }
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("mount --make-rprivate /: ") + std::strerror(errno);
  return {};
}

}  // namespace detail

// Runs fn in a child whose mounts `setup` changed (setup returns "" or why it failed).
inline ChildOutcome InChildWithMounts(const std::function<std::string()>& setup,
                                      const std::function<std::string()>& fn) {
  int fds[2];
  if (pipe(fds) != 0) return {true, "pipe failed"};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    std::string why = detail::EnterMountNamespace();
    if (why.empty()) why = setup();
    const std::string message = why.empty() ? "R" + fn() : "S" + why;
    (void)!write(fds[1], message.data(), message.size());
    _exit(0);
  }
  close(fds[1]);
  std::string message;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (message.empty()) return {false, "the child ended without a result"};
  return {message[0] == 'S', message.substr(1)};
}

// The folder as a read-only bind mount of itself; checked by trying to create a file.
inline std::string MakeReadOnly(const std::filesystem::path& folder) {
  if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
      mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
    return std::string("read-only bind mount: ") + std::strerror(errno);
  const auto probe = folder / ".write-probe";
  const int fd = open(probe.c_str(), O_CREAT | O_WRONLY, 0644);
  if (fd >= 0) {
    close(fd);
    unlink(probe.c_str());
    return "the folder is still writable";
  }
  return {};
}

// A tmpfs of `bytes` at the folder (hiding what was there).
inline std::string MountSmallDisk(const std::filesystem::path& folder, std::size_t bytes) {
  const std::string options = "size=" + std::to_string(bytes);
  if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
    return std::string("mount tmpfs: ") + std::strerror(errno);
  return {};
}

}  // namespace vocari::testing_mounts
