// Cost of a lyric frame: the rows at a new song position (timeline lookup, wipe measure) drawn
// with a moving wipe over a still picture. Textures are reused; only the clip moves.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "osd/lyric_display.h"
#include "platform/sdl/sdl_screen.h"
#include "playback/lyrics/lyric_timeline.h"

namespace {

using namespace vocari;

struct LyricScene {
  LyricScene() {
    screen.open(800, 600);
    dir = std::filesystem::temp_directory_path() / "vocari-lyric-bench";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "s.lrc")
        << "[00:01.00]窗透初晓 日照西桥 云自摇\n[00:08.00]想你当年荷风微摆的衣角\n[00:15.00]\n";
    display.open(dir / "s.lrc", lyrics::ReadLyricTimeline(dir / "s.lrc"));
  }
  ~LyricScene() { std::filesystem::remove_all(dir); }
  DrawList frame(double position) {
    DrawList f;
    f.captions = display.captions(position, Rect{0, 0, 800, 600});
    return f;
  }
  sdl::SdlScreen screen{true};
  osd::LyricDisplay display;
  std::filesystem::path dir;
};

void BM_LyricWipeFrame(benchmark::State& state) {
  LyricScene scene;
  double position = 1.0;
  for (auto _ : state) {
    scene.screen.present(scene.frame(position));
    position += 1.0 / 60;
    if (position > 7.9) position = 1.0;
  }
  state.counters["cpu_at_60fps_%"] =
      benchmark::Counter(1.0 / 6000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LyricWipeFrame)->Unit(benchmark::kMicrosecond);

void BM_LyricRowsOnly(benchmark::State& state) {
  LyricScene scene;
  double position = 1.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(scene.frame(position));
    position += 1.0 / 60;
    if (position > 7.9) position = 1.0;
  }
}
BENCHMARK(BM_LyricRowsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
