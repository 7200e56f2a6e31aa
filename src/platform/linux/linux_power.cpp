/*
 * Runs systemctl poweroff as a child with its stdout and stderr on one pipe, reads what it says
 * for at most ten seconds, then reaps it. A zero exit is Done; otherwise the result is Refused
 * with systemctl's trimmed words or a fixed message.
 */
#include "platform/linux/linux_power.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

extern char** environ;

namespace vocari::linux_backend {
namespace {

// systemctl answers at once unless the system bus hangs; it is not waited for longer.
constexpr int kAnswerMs = 10000;

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

Power::Result LinuxPower::PowerOff(bool force) {
  if (headless_) return Result::Done("headless run: not switched off");
  int out[2];
  // The original pipe ends close on exec, so the child keeps only the copies that file actions
  // place on its stdout and stderr.
  if (::pipe2(out, O_CLOEXEC) != 0) return Result::Refused("cannot start systemctl");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  // The forced form adds --ignore-inhibitors, so systemctl does not refuse because of an inhibitor
  // lock.
  char* argv_force[] = {const_cast<char*>("systemctl"), const_cast<char*>("--no-ask-password"),
                        const_cast<char*>("poweroff"), const_cast<char*>("--ignore-inhibitors"), nullptr};
  char* argv_plain[] = {const_cast<char*>("systemctl"), const_cast<char*>("--no-ask-password"),
                        const_cast<char*>("poweroff"), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "systemctl", &actions, nullptr, force ? argv_force : argv_plain, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (rc != 0) {
    ::close(out[0]);
    return Result::Refused("systemctl not found: no systemd-logind to ask");
  }
  std::string said;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerMs);
  bool timed_out = false;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      timed_out = true;
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    // A timeout or an interrupted poll loops back to recompute the time left, which ends the loop
    // once the deadline has passed.
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[512];
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    // Later output is still read to drain the pipe but dropped: a 4000-byte text takes one more
    // 512-byte read to 4512, then stops growing.
    if (said.size() < 4096) said.append(buf, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  // The kill comes only on timeout, so the waitpid below cannot block on a hung systemctl.
  if (timed_out) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timed_out) return Result::Refused("systemctl poweroff did not answer");
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Result::Done();
  said = trimmed(said);
  return Result::Refused(said.empty() ? "systemctl poweroff failed" : said);
}

}  // namespace vocari::linux_backend
