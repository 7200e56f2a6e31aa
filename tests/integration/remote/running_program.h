#pragma once
// The real program, headless, kept running while a test talks to it: script lines go to its
// standard input, dumps come back on its standard output, its standard error goes to a file.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "fakes/temp_folder.h"

namespace vocari {

class RunningProgram {
 public:
  RunningProgram(const std::filesystem::path& binary, const std::filesystem::path& install,
                 const std::filesystem::path& runtime, const std::filesystem::path& err_file)
      : err_file_(err_file) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      close(in[1]);
      close(out[0]);
      setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
      setenv("XDG_CACHE_HOME", (runtime / "cache").c_str(), 1);
      execl(binary.c_str(), binary.c_str(), "--headless", "--install-folder", install.c_str(), "--script", "-",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_ = fdopen(in[1], "w");
    from_ = fdopen(out[0], "r");
  }
  ~RunningProgram() {
    if (pid_ <= 0) return;
    if (to_) {
      send("quit");
      fclose(to_);
    }
    int status = 0;
    for (int i = 0; i < 200 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    if (from_) fclose(from_);
  }
  bool started() const { return pid_ > 0 && to_ && from_; }

  void send(const std::string& line) {
    fputs((line + "\n").c_str(), to_);
    fflush(to_);
  }
  // The next dump the program prints.
  nlohmann::json dump() {
    send("dump");
    char* line = nullptr;
    std::size_t cap = 0;
    nlohmann::json j;
    while (getline(&line, &cap, from_) > 0) {
      if (line[0] == '{') {
        j = nlohmann::json::parse(line, nullptr, false);
        break;
      }
    }
    free(line);
    return j;
  }
  // The line of standard error that starts with `prefix` (the rest of it), waiting up to 30 s.
  std::string wait_for_err(const std::string& prefix) {
    for (int i = 0; i < 600; ++i) {
      const std::string err = fakes::TempFolder::read(err_file_);
      const auto at = err.find(prefix);
      if (at != std::string::npos) {
        const auto end = err.find('\n', at);
        if (end != std::string::npos) return err.substr(at + prefix.size(), end - at - prefix.size());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
  }

 private:
  std::filesystem::path err_file_;
  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
};

}  // namespace vocari
