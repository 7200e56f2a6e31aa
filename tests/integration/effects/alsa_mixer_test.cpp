// The ALSA mixer on a device that does not exist behaves like a machine without a sound card:
// opening fails once and for all, writes fail, nothing throws.
#include <gtest/gtest.h>

#include "platform/alsa/alsa_mixer.h"

namespace vocari::alsa {
namespace {

TEST(AlsaMixer, ADeviceThatIsNotThereRefusesQuietly) {
  AlsaMixer mixer("hw:CARD=VocariNoSuchCard");
  EXPECT_FALSE(mixer.OpenMixerVolume());
  EXPECT_FALSE(mixer.SetMixerVolume(29491));
  EXPECT_FALSE(mixer.OpenMixerVolume());
  EXPECT_EQ(mixer.control_name(), "");
}

}  // namespace
}  // namespace vocari::alsa
