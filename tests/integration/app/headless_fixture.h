#pragma once
// The real program run headless with a script on a copy of the demo install folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/temp_folder.h"

namespace vocari {

struct RunResult {
  int exit_code = -1;
  std::string out, err;
  std::vector<nlohmann::json> dumps() const {
    std::vector<nlohmann::json> v;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] == '{') v.push_back(nlohmann::json::parse(line));
    return v;
  }
};

struct HeadlessRun : ::testing::Test {
  void SetUp() override {
    const char* bin = std::getenv("VOCARI_BINARY_DIR");
    if (!bin) GTEST_SKIP() << "VOCARI_BINARY_DIR not set (run through ctest)";
    binary = std::filesystem::path(bin) / "vocari";
    demo = std::filesystem::path(bin) / "demo";
    if (!std::filesystem::exists(binary) || !std::filesystem::exists(demo))
      GTEST_SKIP() << "build the program and the demo folder first";
    std::filesystem::copy(demo, install.path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  }

  // Runs the program on `folder`; `prefix` goes in front of the command (a wrapper that
  // runs it in another setting).
  RunResult run(const std::string& script, const std::filesystem::path& folder, const std::string& prefix = "") {
    work.write("s.txt", script);
    std::string cmd = prefix + "env XDG_RUNTIME_DIR='" + runtime.path().string() + "' XDG_CONFIG_HOME='" +
                      (runtime / "config").string() + "' XDG_CACHE_HOME='" + (runtime / "cache").string() + "' '" +
                      binary.string() + "' --headless --install-folder '" + folder.string() + "' --script '" +
                      (work / "s.txt").string() + "' > '" + (work / "out").string() + "' 2> '" +
                      (work / "err").string() + "'";
    const int status = std::system(cmd.c_str());
    RunResult r;
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = fakes::TempFolder::read(work / "out");
    r.err = fakes::TempFolder::read(work / "err");
    return r;
  }

  // Runs a start-up that stops at the catalogue warning box: the program shows the box, then
  // exits once it is answered. The box's text ("" when there was none).
  std::string StartUpWarningBox() {
    const RunResult r = run("wait 0.5\ndump\nkey Enter\nwait 10\ndump\n", install.path());
    EXPECT_EQ(r.exit_code, 0);
    const auto dumps = r.dumps();
    EXPECT_EQ(dumps.size(), 1u) << "the program exits after the box: " << r.out;
    if (dumps.empty() || !dumps[0]["message_box"]["open"].get<bool>()) return "";
    EXPECT_EQ(dumps[0]["message_box"]["title"], "注意!!缺少驅動或檔案");
    return dumps[0]["message_box"]["text"];
  }

  std::filesystem::path binary, demo;
  fakes::TempFolder install, work, runtime;
};

}  // namespace vocari
