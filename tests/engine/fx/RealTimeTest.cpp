// process() must not allocate: every effect, after preparation, through parameter
// changes of every kind and the forced bypass.
#include "engine/fx/EffectChain.h"

#include "FxTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace
{
thread_local bool counting = false;
std::atomic<int> allocations { 0 };
} // namespace

void* operator new(std::size_t size)
{
    if (counting)
        allocations.fetch_add(1);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

TEST(FxRealTime, ProcessAllocatesNothing)
{
    auto chain = zor::fx::createEffectChain();
    fxtest::Stereo s = fxtest::noise(4096);

    for (auto& fx : chain)
    {
        fx->setSampleRate(48000.0);
        for (int round = 0; round < 4; ++round)
        {
            for (unsigned i = 0; i < fx->getNumberOfParameters(); ++i)
            {
                const ParameterInfo* info = fx->getParameterInfo(i);
                fx->setParameterValue(i, round % 2 ? info->max : info->min, 100u * static_cast<unsigned>(i));
            }
            fx->setForcedBypass(round == 2);
            if (round == 3) // overflow the ring: the block end catches up on the audio thread
                for (int n = 0; n < 1100; ++n)
                    fx->setParameterValue(fx->getNumberOfParameters() - 1, static_cast<float>(n % 10));
            counting = true;
            fxtest::run(*fx, s, 1000);
            counting = false;
        }
        EXPECT_EQ(0, allocations.load()) << fx->getName();
    }
}
