/*
 * Turns effect property values into name and text pairs for the state dump: prop formats one
 * value, and channel_prop reads channels 0 and 1 and joins them as "a,b".
 */
#pragma once
// Formatting of effect properties for the state dump (user-interface thread).
#include <sstream>
#include <string>
#include <utility>

#include "effects/dsp/effect.h"

namespace vocari::dsp {

template <typename T>
std::pair<std::string, std::string> prop(const char* name, T value) {
  std::ostringstream s;
  // A bool prints as True or False instead of the stream's 1 or 0; every other type uses its own
  // operator<<.
  if constexpr (std::is_same_v<T, bool>) {
    s << (value ? "True" : "False");
  } else {
    s << value;
  }
  return {name, s.str()};
}

// Channels 0 and 1, "a,b".
template <typename T>
std::pair<std::string, std::string> channel_prop(const char* name, const ChannelParam<T>& p) {
  std::ostringstream s;
  for (int c = 0; c < 2; ++c) {
    if (c) s << ',';
    // A relaxed load is enough here, because the dump only reads each channel's current value.
    const T v = p[c].load(std::memory_order_relaxed);
    if constexpr (std::is_same_v<T, bool>) {
      s << (v ? "True" : "False");
    } else {
      s << v;
    }
  }
  return {name, s.str()};
}

}  // namespace vocari::dsp
