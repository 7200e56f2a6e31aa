#pragma once
// The picture ratio of the song's video (1:1, 16:9, 4:3): stepping it, sizing the video area
// for it, storing it in the definition file and reporting it. User-interface thread only.
#include "platform/screen.h"

namespace vocari {
class Form1;
}

namespace vocari::display {

class ScreenRatio {
 public:
  explicit ScreenRatio(Form1& form) : f_(form) {}
  // Wires ChangeWindowResize.
  void attach();

  // Takes the ratio ScreenRatioStep chooses, applies, stores and reports it.
  void ChangeWindowResize();
  // Sizes Picture1 and the video for AspectName.
  void CorrectAspect();

  // The size of the picture inside Picture1 (logical pixels), as CorrectAspect set it.
  int video_width = 0, video_height = 0;

 private:
  Form1& f_;
};

}  // namespace vocari::display
