// A caption's stored description: property name -> text, only what differs from the default.
#include <charconv>
#include <cstdint>

#include "osd/caption.h"

namespace vocari::osd {
namespace {

// True is stored as "-1" and false as "0". On load, any nonzero integer reads as true.
std::string b(bool v) { return v ? "-1" : "0"; }

// The whole string must be an integer. Trailing text such as "12px", or a value outside long long,
// fails and leaves out unchanged. The cast to T is a plain narrowing.
template <class T>
bool parse(const std::string& s, T& out) {
  long long v = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return false;
  out = static_cast<T>(v);
  return true;
}

const std::string* find(const std::map<std::string, std::string>& m, const char* key) {
  auto it = m.find(key);
  return it == m.end() ? nullptr : &it->second;
}

}  // namespace

std::map<std::string, std::string> Caption::save_properties() const {
  const CaptionDraw def;
  std::map<std::string, std::string> out;
  // Only values that differ from the default are written, so a missing property reloads as its
  // default.
  auto put = [&](const char* key, auto value, auto default_value, auto fmt) {
    if (value != default_value) out[key] = fmt(value);
  };
  auto num = [](auto v) { return std::to_string(v); };
  // "0" matches the constructor's default text and the text load_properties falls back to.
  put("Caption", text_, std::string("0"), [](const std::string& s) { return s; });
  put("Borders", d_.borders, def.borders, num);
  put("Transparent", d_.transparent, def.transparent, b);
  put("AutoSize", autosize_, false, b);
  // The font is compared with the same literal the constructor and load_properties set, rather
  // than with CaptionDraw's default.
  put("FontName", d_.font_name, std::string("標楷體"), [](const std::string& s) { return s; });
  // std::to_string writes six decimals, and load reads the value back with std::stod.
  put("FontSize", d_.font_size, def.font_size, [](double v) { return std::to_string(v); });
  put("FontBold", d_.bold, def.bold, b);
  put("BackColor", d_.back_color, def.back_color, num);
  put("CaptionINColor", d_.in_color, def.in_color, num);
  put("CaptionOUTColor", d_.out_color, def.out_color, num);
  put("CaptionTransparent", d_.caption_transparent, def.caption_transparent, b);
  put("CaptionOutlined", d_.outlined, def.outlined, b);
  // Written next to DisplayType. On load, 2 is added only when the type is below 2, so type 3 with
  // this flag stays 3.
  put("DisplayVertikal", DisplayVertikal(), false, b);
  put("DisplayType", d_.display_type, def.display_type, num);
  put("CaptionGradientStart", d_.gradient_start, def.gradient_start, num);
  put("CaptionGradientEnds", d_.gradient_end, def.gradient_end, num);
  put("CaptionGradientchangeColor", d_.gradient_swap, def.gradient_swap, b);
  put("CaptionGradientTyp", d_.gradient_type, def.gradient_type, num);
  put("Enabled", d_.enabled, def.enabled, b);
  put("CaptionAligmend", d_.alignment, def.alignment, num);
  put("CaptionShadowed", d_.shadowed, def.shadowed, b);
  put("CaptionPicture", d_.picture, std::string(), [](const std::string& s) { return s; });
  return out;
}

void Caption::load_properties(const std::map<std::string, std::string>& stored) {
  const CaptionDraw def;
  CaptionDraw d = def;
  // Name and position are kept from the control itself rather than taken from the stored
  // description.
  d.name = d_.name;
  d.left = d_.left;
  d.top = d_.top;
  d.width = d_.width;
  d.height = d_.height;
  d.font_name = "標楷體";
  d.text = "0";  // a control stored without a caption shows "0"
  bool autosize = false;
  auto text = [&](const char* key, std::string& out) {
    if (const std::string* v = find(stored, key)) out = *v;
  };
  auto flag = [&](const char* key, bool& out) {
    int v = 0;
    if (const std::string* s = find(stored, key); s && parse(*s, v)) out = v != 0;
  };
  auto number = [&](const char* key, auto& out) {
    // A value that fails to parse leaves the default in place.
    if (const std::string* s = find(stored, key)) parse(*s, out);
  };
  text("Caption", d.text);
  number("Borders", d.borders);
  flag("Transparent", d.transparent);
  flag("AutoSize", autosize);
  text("FontName", d.font_name);
  // An unparsable size keeps the default. std::stod also accepts a leading number such as "12abc"
  // as 12.
  if (const std::string* s = find(stored, "FontSize")) {
    try {
      d.font_size = std::stod(*s);
    } catch (...) {
    }
  }
  flag("FontBold", d.bold);
  number("BackColor", d.back_color);
  number("CaptionINColor", d.in_color);
  number("CaptionOUTColor", d.out_color);
  flag("CaptionTransparent", d.caption_transparent);
  flag("CaptionOutlined", d.outlined);
  number("DisplayType", d.display_type);
  bool vertical = false;
  flag("DisplayVertikal", vertical);
  // For example, DisplayType 1 with DisplayVertikal -1 becomes 3. Any type still outside 0..3
  // falls back to 0.
  if (vertical && d.display_type < 2) d.display_type += 2;
  if (d.display_type < 0 || d.display_type > 3) d.display_type = 0;
  number("CaptionGradientStart", d.gradient_start);
  number("CaptionGradientEnds", d.gradient_end);
  flag("CaptionGradientchangeColor", d.gradient_swap);
  number("CaptionGradientTyp", d.gradient_type);
  flag("Enabled", d.enabled);
  number("CaptionAligmend", d.alignment);
  flag("CaptionShadowed", d.shadowed);
  text("CaptionPicture", d.picture);
  // The revision advances past the old one, so the renderer redraws even if every property is
  // unchanged.
  d.revision = d_.revision + 1;
  // text_ takes the whole stored text. d_.text is cleared so update_shown fills it with the
  // visible part.
  text_ = std::move(d.text);
  d_ = std::move(d);
  d_.text.clear();
  update_shown();
  // autosize_ is set before auto_size runs so that the loaded setting decides whether the control
  // is resized.
  autosize_ = autosize;
  auto_size();
}

}  // namespace vocari::osd
