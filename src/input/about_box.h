#pragma once
// The About box of the popup's 版本簡介: a small centred panel with the product name, the
// version of the build and the project page, which a click opens. A click elsewhere or any
// key closes it. User-interface thread only.
#include "osd/caption.h"
#include "platform/screen.h"

namespace vocari {
class Form1;
}

namespace vocari::input {

// The project's page; the online update (線上更新) opens it too.
inline constexpr const char* kProjectPage = "https://vocari.org";
// The version the program was built as.
const char* ProgramVersion();

class AboutBox {
 public:
  explicit AboutBox(Form1& form);
  bool Visible() const { return visible_; }
  void Show();
  void Hide();
  // A click while shown: on the page's caption it opens the page; anywhere it closes the box.
  bool on_click(int x, int y);
  void compose(DrawList& frame) const;

  osd::Caption back, product, version, link;

 private:
  Form1& f_;
  bool visible_ = false;
};

}  // namespace vocari::input
