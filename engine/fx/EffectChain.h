#pragma once

#include "engine/fx/Q7fxCore.h"
#include "engine/fx/ZorChorus.h"
#include "engine/fx/ZorDelay.h"
#include "engine/fx/ZorPhaser.h"
#include "engine/fx/ZorReverb.h"

#include <memory>
#include <vector>

namespace zor::fx
{
// The instrument's five insert effects in chain order — Phaser, Chorus, Delay 1, Delay 2,
// Reverb — each named as programs store it ("ZOR Delay1", "ZOR Delay2").
std::vector<std::unique_ptr<Q7fxCore>> createEffectChain();

// The same chain as one object, for tools and tests that run the effects without a
// processor.
class EffectChain
{
public:
    EffectChain();

    Q7fxCore& operator[](int index) const { return *effects[(size_t) index]; }
    std::vector<Q7fxCore*> inOrder() const;
    std::vector<const Q7fxCore*> constInOrder() const;

    ZorPhaser& phaser() const { return static_cast<ZorPhaser&>(*effects[0]); }
    ZorChorus& chorus() const { return static_cast<ZorChorus&>(*effects[1]); }
    ZorDelay& delay1() const { return static_cast<ZorDelay&>(*effects[2]); }
    ZorDelay& delay2() const { return static_cast<ZorDelay&>(*effects[3]); }
    ZorReverb& reverb() const { return static_cast<ZorReverb&>(*effects[4]); }

private:
    std::vector<std::unique_ptr<Q7fxCore>> effects;
};
} // namespace zor::fx
