#pragma once

#include "processor/core/ProcessorTestSupport.h"
#include "support/MessageLoop.h"
#include "support/online/LoopbackServer.h"

#include "online/HttpExchange.h"
#include "online/OnlineConfig.h"

#include <functional>

namespace online_test
{

// A JSON object from name/value pairs (rules, patches, releases).
inline juce::var json(std::initializer_list<juce::NamedValueSet::NamedValue> fields)
{
    return test::LoopbackServer::object(fields);
}

inline double elapsedMs(double sinceHiRes)
{
    return juce::Time::getMillisecondCounterHiRes() - sinceHiRes;
}

// A started loopback server and the client pointed at it for the test's lifetime.
class ServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning()) << "python3 and the loopback server are needed";
        server.reset();
        scopedConfig = std::make_unique<zor::online::ScopedServiceConfig>(server.makeConfig());
    }

    void TearDown() override
    {
        scopedConfig.reset();
        // Abandoned exchanges end once their stream notices the cancellation.
        EXPECT_TRUE(zor::online::waitForRunningExchanges(5000));
    }

    // One server for the whole test program, started by the first test that needs it.
    static test::LoopbackServer& sharedServer()
    {
        static test::LoopbackServer instance;
        return instance;
    }

    test::LoopbackServer& server = sharedServer();
    std::unique_ptr<zor::online::ScopedServiceConfig> scopedConfig;
};

} // namespace online_test
