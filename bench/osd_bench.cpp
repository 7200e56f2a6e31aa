// Drawing cost of the on-screen display: an idle frame (nothing changed, textures reused)
// and a frame whose status line changes every time (one caption re-rasterised).
#include <benchmark/benchmark.h>

#include "osd/controls.h"
#include "osd/layout.h"
#include "platform/sdl/sdl_screen.h"
#include "settings/settings.h"

namespace {

using namespace vocari;

struct Scene {
  Scene() {
    screen.open(800, 600);
    settings::Settings s;
    s.fntNameBig2 = "36";
    // The layout is computed for an 800-pixel width with the large font set to 36, matching the
    // screen opened above.
    osd::TitleWordPostion(controls, s, 800, false);
    controls.LblTitle.set_Caption("【下首準備】- 月亮代表我的心");
    for (osd::Caption* c : {&controls.lblopt1, &controls.lblopt2, &controls.lblopt3, &controls.lblopt4,
                            &controls.lblopt5, &controls.lblopt6, &controls.imgselect})
      c->set_Visible(true);
  }
  DrawList frame() {
    DrawList f;
    // The draw list is rebuilt every call; each caption's position is shifted by the offset
    // for_each_visible passes with it.
    controls.for_each_visible([&](const osd::Caption& c, int dx, int dy) {
      f.captions.push_back(c.draw());
      f.captions.back().left += dx;
      f.captions.back().top += dy;
    });
    return f;
  }
  sdl::SdlScreen screen{true};
  osd::FormControls controls;
};

void BM_IdleFrame(benchmark::State& state) {
  Scene scene;
  // One untimed present first creates the textures, so the timed frames measure only the reuse
  // case.
  scene.screen.present(scene.frame());
  for (auto _ : state) scene.screen.present(scene.frame());
  // The counter is 6000 × seconds per frame, which is the percent of a 1/60 s frame budget. For
  // example, 100 µs per frame gives 100e-6 × 6000 = 0.6 %.
  state.counters["cpu_at_60fps_%"] =
      benchmark::Counter(1.0 / 6000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

void BM_StatusLineChangesEveryFrame(benchmark::State& state) {
  Scene scene;
  int n = 0;
  for (auto _ : state) {
    // n % 100 changes the text every frame and cycles through 100 captions, so each frame
    // rasterises one caption again.
    scene.controls.LblTitle.set_Caption("【音量】 " + std::to_string(n++ % 100));
    scene.screen.present(scene.frame());
  }
}
BENCHMARK(BM_StatusLineChangesEveryFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
