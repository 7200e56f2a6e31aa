/*
 * Steps the video's aspect ratio, resizes Picture1 for it, writes it to the definition file and
 * shows a message. attach binds ChangeWindowResize to its input operation. CorrectAspect reads
 * sWidth, sHigh and AspectName from the settings and sets both Picture1 and
 * video_width/video_height.
 */
#include "display/screen_ratio.h"

#include <cmath>

#include "app/form1.h"

namespace vocari::display {

namespace {
std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}
}  // namespace

void ScreenRatio::attach() {
  f_.input.operations.wire(input::Op::ChangeWindowResize, [this] { ChangeWindowResize(); });
}

void ScreenRatio::ChangeWindowResize() {
  auto& s = f_.settings;
  // Steps 1, 2 and 3 choose 1:1, 16:9 and 4:3, and step 3 is stored back as 0; above 3 counts as
  // 1, and 0 leaves AspectName as it is.
  if (s.ScreenRatioStep > 3) s.ScreenRatioStep = 1;
  switch (s.ScreenRatioStep) {
    case 1: s.AspectName = "1:1"; break;
    case 2: s.AspectName = "16:9"; break;
    case 3: s.AspectName = "4:3"; break;
    default: break;
  }
  if (s.ScreenRatioStep == 3) s.ScreenRatioStep = 0;
  CorrectAspect();
  const std::string name = trimmed(s.AspectName);
  // No ratio chosen yet (the definition file has none): the video keeps the start-up area.
  // An empty value written would make every later start-up complain about it.
  if (!name.empty()) {
    f_.deffile.KeySection = "螢幕比例";
    f_.deffile.KeyKey = "比例";
    f_.deffile.KeyValue = name;
    f_.deffile.WriteSetting();
  }
  f_.ShowMessage("【螢幕比例】 " + name);
}

void ScreenRatio::CorrectAspect() {
  const auto& s = f_.settings;
  const int width = s.sWidth;
  Rect& pic = f_.Picture1;
  const std::string& name = s.AspectName;
  // The prefix tests run in this order because "16:9" also starts with '1' and must be caught
  // before the 1:1 case.
  if (name.rfind('4', 0) == 0) {
    // With sWidth 800 the height is lround(800 / 1.333) = 600.
    const int h = static_cast<int>(std::lround(width / 1.333));
    pic = {20, 0, width, h};
    video_width = width, video_height = h;
  } else if (name.rfind("16", 0) == 0) {
    // With sWidth 800 the height is lround(800 / 1.777) = 450, at top 100.
    const int h = static_cast<int>(std::lround(width / 1.777));
    int top = pic.y;
    if (width == 640)
      top = 80;
    else if (width == 800)
      top = 100;
    else if (width == 1024)
      top = 120;
    pic = {20, top, width, h};
    video_width = width, video_height = h;
  } else if (name.rfind('1', 0) == 0) {
    pic = {0, 0, width + 40, s.sHigh};
    video_width = width + 40, video_height = s.sHigh;
  } else {
    // An unknown or empty name leaves Picture1 unchanged and zeroes the video size.
    video_width = video_height = 0;
  }
}

}  // namespace vocari::display
