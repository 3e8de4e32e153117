/*
 * Builds the effects once and keeps them behind unique_ptr, handing out plain pointers that stay
 * valid only while the chain object lives.
 */
#include "engine/fx/EffectChain.h"

namespace zor::fx
{
std::vector<std::unique_ptr<Q7fxCore>> createEffectChain()
{
    std::vector<std::unique_ptr<Q7fxCore>> chain;
    chain.reserve(numChainEffects);
    // The header's accessors cast slots 0 to 4 to fixed classes without a check, so this order may
    // not change alone.
    chain.push_back(std::make_unique<ZorPhaser>());
    chain.push_back(std::make_unique<ZorChorus>());

    // The two delays are one class; their number tells them apart in programs.
    for (const char* number : { "1", "2" })
    {
        auto delay = std::make_unique<ZorDelay>();
        // Appends to the name the delay already carries, so it must run once per delay.
        delay->setName(delay->getName() + number);
        chain.push_back(std::move(delay));
    }

    chain.push_back(std::make_unique<ZorReverb>());
    return chain;
}

EffectChain::EffectChain() : effects(createEffectChain()) {}

std::vector<Q7fxCore*> EffectChain::inOrder() const
{
    std::vector<Q7fxCore*> pointers;
    for (const auto& e : effects)
        pointers.push_back(e.get());
    return pointers;
}
std::vector<const Q7fxCore*> EffectChain::constInOrder() const
{
    std::vector<const Q7fxCore*> pointers;
    for (const auto& e : effects)
        pointers.push_back(e.get());
    return pointers;
}
} // namespace zor::fx
