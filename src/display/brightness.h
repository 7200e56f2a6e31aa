#pragma once
// Screen brightness (GammaSlider and the brightness keys): a gamma ramp built from a level
// 0..50, set on the display when the display server offers a ramp (X11 with RandR), else
// applied by the renderer over the composed frame (Wayland, Xvfb, headless), so brightness
// always works. The ramp found at start comes back at exit. User-interface thread only.
#include <cstdint>
#include <vector>

#include "app/shared_state.h"
#include "platform/screen.h"

namespace vocari::display {

// The ramp of an exponent: entry i = ((i + 1) / 256.01)^e x 65535 + 0.5, rounded half to
// even, low 16 bits.
GammaRamp GammaRampFor(double exponent);
// The exponent of a level: (50 - level) / 10.01, with level 50 taken as 47 (50 would give
// exponent 0: a flat ramp, a white screen).
double GammaExponent(int level);
// The level a ramp stands for (the red channel's mean exponent over the non-zero entries).
int GammaFromRamp(const GammaRamp& ramp);
// The renderer's 8-bit table (red, green, blue) of a ramp; empty for the identity.
std::vector<std::uint8_t> ToneTable(const GammaRamp& ramp);

class Brightness {
 public:
  Brightness(Screen& screen, Slider& slider) : screen_(screen), slider_(slider) {}
  ~Brightness();
  Brightness(const Brightness&) = delete;
  Brightness& operator=(const Brightness&) = delete;

  // GammaSlider.Initialize: saves the display's ramp (or the identity when it has none, and
  // the renderer then applies the levels), sets the slider to `setting` and applies it.
  void Initialize(int setting);
  // The keys: one step of 5 brighter or darker, within 0..50; back to the ramp of the start.
  void GammaAdd();
  void GammaSub();
  void Restore_Gamma();
  // At exit: the saved ramp goes back on the display.
  void RestoreGamma();

  // The frame's tone table (empty when the display applies the ramp or it is the identity).
  const std::vector<std::uint8_t>& tone() const { return tone_; }

  std::int16_t BrightnessStep = 0;
  bool GammaAvailable = false;
  bool display_applies() const { return display_applies_; }
  const GammaRamp& ramp() const { return ramp_; }
  const GammaRamp& saved() const { return saved_; }

 private:
  // Applies the slider's value (the slider's change event).
  void ApplySlider();
  void ApplyGamma(double exponent);
  void put(const GammaRamp& ramp);

  Screen& screen_;
  Slider& slider_;
  GammaRamp saved_;
  GammaRamp ramp_;
  std::vector<std::uint8_t> tone_;
  bool display_applies_ = false;
  bool initialised_ = false;
};

}  // namespace vocari::display
