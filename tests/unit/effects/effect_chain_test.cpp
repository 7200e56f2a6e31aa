// Loading the song's DSP filter: sixteen effects in chain order, one handle each.
#include <gtest/gtest.h>

#include "effects/effect_chain.h"

namespace vocari::effects {
namespace {

// The echo added first must be gone: the count equals kCount and each slot holds the type
// kTypeCodes names, so Load replaces the filter's contents rather than appending. Each handle is
// the very pointer FilterInterface returns.
TEST(EffectChain, LoadsTheSixteenEffectsInOrderReplacingWhatTheFilterHeld) {
  dsp::DspFilter filter;
  filter.AddFilter(-1, 7);  // left over from before: removed by the load
  EffectChain chain;
  chain.Load(&filter);
  ASSERT_TRUE(chain.loaded());
  EXPECT_TRUE(filter.DisableSaving());
  ASSERT_EQ(filter.FilterCount(), EffectChain::kCount);
  for (int i = 0; i < EffectChain::kCount; ++i) {
    ASSERT_NE(chain.at(static_cast<EffectChain::Index>(i)), nullptr) << i;
    EXPECT_EQ(static_cast<int>(chain.at(static_cast<EffectChain::Index>(i))->type()), EffectChain::kTypeCodes[i]) << i;
    EXPECT_EQ(chain.at(static_cast<EffectChain::Index>(i)), filter.FilterInterface(i));
  }
  EXPECT_EQ(chain.at(EffectChain::kPitchScale)->type(), dsp::EffectType::PitchScale);
  EXPECT_EQ(chain.at(EffectChain::kAmplify)->type(), dsp::EffectType::Amplify);
}

// Load(nullptr) after a successful load leaves the chain unloaded with null handles, as Clear
// does, instead of keeping the previous ones.
TEST(EffectChain, ClearAndANullFilterLeaveNoHandles) {
  dsp::DspFilter filter;
  EffectChain chain;
  chain.Load(&filter);
  chain.Clear();
  EXPECT_FALSE(chain.loaded());
  for (int i = 0; i < EffectChain::kCount; ++i) EXPECT_EQ(chain.at(static_cast<EffectChain::Index>(i)), nullptr);
  chain.Load(&filter);
  chain.Load(nullptr);
  EXPECT_FALSE(chain.loaded());
  EXPECT_EQ(chain.at(EffectChain::kTempo), nullptr);
}

}  // namespace
}  // namespace vocari::effects
