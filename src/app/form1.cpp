/*
 * Builds the main window and routes its input and drawing. Members are constructed in declaration
 * order, then each subsystem is attached and Form1's own operations are wired, so every subsystem
 * can reach the others through the form once all exist. Input goes to an open box first, then the
 * overlay, then the hotkey handler; compose_frame gathers each part's drawables into one DrawList.
 */
#include "app/form1.h"

#include "app/folders.h"
#include "remote/remote.h"

namespace vocari {

namespace {
Folders folders_for(const StartOptions& o) { return resolve_folders(o.install_folder, o.getenv); }
}  // namespace

Form1::Form1(Platform& p, EventLoop& l, StartOptions options)
    : platform(p),
      loop(l),
      InstallFolder(folders_for(options).install),
      TempFolder(folders_for(options).temp),
      errors(InstallFolder / "Vocari_Error.log"),
      boxes(loop),
      deffile(InstallFolder, boxes, p.fonts),
      display_modes(p.screen),
      status(*this) {
  set_measurer(p.screen.text_measurer());
  boxes.set_measurer(p.screen.text_measurer());
  status.attach();
  input.attach();
  effects.attach();
  ratio.attach();
  idle.attach();
  player.attach();
  sequencer.attach();
  random.attach();
  input.operations.wire(input::Op::mnuExit_Click, [this] { bye(); });
  exit_procedure.attach();
  input.operations.wire(input::Op::GammaAdd, [this] { brightness.GammaAdd(); });
  input.operations.wire(input::Op::GammaSub, [this] { brightness.GammaSub(); });
  input.operations.wire(input::Op::Restore_Gamma, [this] { brightness.Restore_Gamma(); });
  menus.attach();
  recorder.attach();
  mic.attach();
  practice.attach();
  AutoCloseTimer.on_tick([this] { AutoCloseWarningBox(); });
  Picture1 = {0, 0, 800, 600};
}

Form1::~Form1() { player.CloseFile(); }

void Form1::ArmAutoClose(int ms) {
  AutoCloseTimer.set_Enabled(false);
  AutoCloseTimer.set_Interval(ms);
  AutoCloseTimer.set_Enabled(true);
}

void Form1::AutoCloseWarningBox() {
  // Stops the timer first, then closes the top box only when its title is kWarningTitle; any other
  // box stays open.
  AutoCloseTimer.set_Enabled(false);
  boxes.answer_if_titled(kWarningTitle);
}

void Form1::on_input(const InputEvent& e) {
  switch (e.type) {
    case InputEvent::Type::Key:
      if (boxes.is_open())
        boxes.on_key(e.vk);
      else if (!loaded_ || !input.on_overlay_key(e.vk))
        HotKeyEvent(e.vk, e.modifiers);
      break;
    case InputEvent::Type::Click:
    case InputEvent::Type::DblClick:
    case InputEvent::Type::RightClick:
    case InputEvent::Type::MouseMove:
      if (boxes.is_open()) {
        // With a box open only a click reaches it; moves, double and right clicks are dropped.
        if (e.type == InputEvent::Type::Click) boxes.on_click(e.x, e.y);
      } else if (loaded_) {
        input.on_mouse(e);
      }
      break;
    case InputEvent::Type::Quit: bye(); break;
    default: break;
  }
}

void Form1::HotKeyEvent(int vk, int modifiers) {
  if (!KeyReady || !hotkey_handler) {
    // Keys are counted, not queued: one arriving while KeyReady is off or before hotkey_handler is
    // set is lost.
    ++dropped_keys;
    return;
  }
  hotkey_handler(vk, modifiers);
}

DrawList Form1::compose_frame() {
  DrawList frame;
  frame.logical_width = settings.sWidth > 0 ? settings.sWidth : 800;
  frame.logical_height = settings.sHigh > 0 ? settings.sHigh : 600;
  frame.background = 0;
  frame.video = Picture1;
  song_picture.compose(frame);
  for_each_visible([&](const osd::Caption& c, int dx, int dy) {
    frame.captions.push_back(c.draw());
    frame.captions.back().left += dx;
    frame.captions.back().top += dy;
  });
  if (remote) remote->draw(frame);
  menus.frmExitMSG.compose(frame);
  input.popup.compose(frame);
  input.about.compose(frame);
  boxes.draw(frame);
  frame.tone = brightness.tone();
  return frame;
}

}  // namespace vocari
