#pragma once

#include "processor/core/ProcessorTestSupport.h"
#include "support/MessageLoop.h"
#include "support/WaitUntil.h"
#include "support/online/LoopbackServer.h"

#include "online/HttpExchange.h"
#include "online/NameLookup.h"
#include "online/OnlineConfig.h"

#include <atomic>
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

// How soon a stop or a cancel must end a request that a server holds for two minutes (or
// whose limits are ten minutes): within moments on any machine, however loaded, so the bound
// is generous and still far from what the server or the limits would take.
constexpr double promptMs = 20000.0;

// A name service that never answers: every lookup stays pending until it is abandoned.
struct StalledNameService
{
    std::atomic<int> started { 0 }, abandoned { 0 };
    juce::String lastHost;

    struct Lookup : zor::online::NameLookup
    {
        explicit Lookup(StalledNameService& s) : service(s) {}
        ~Lookup() override { ++service.abandoned; }
        State wait(int waitMs) override
        {
            juce::Thread::sleep(juce::jmax(1, waitMs));
            return State::pending;
        }
        juce::StringArray getAddresses() const override { return {}; }
        StalledNameService& service;
    };

    zor::online::ScopedNameLookup install()
    {
        return zor::online::ScopedNameLookup([this](const juce::String& host) -> std::unique_ptr<zor::online::NameLookup> {
            lastHost = host;
            ++started;
            return std::make_unique<Lookup>(*this);
        });
    }
};

// The server's services under the name "localhost", so every request looks a name up, with
// limits of ten minutes: only a cancel ends a request whose lookup stalls.
inline zor::online::ServiceConfig configByName(const test::LoopbackServer& server)
{
    auto config = server.makePatientConfig();
    const auto base = "http://localhost:" + juce::String(server.getPort());
    config.libraryBaseUrl = base;
    config.fileHostBaseUrl = base + "/files/";
    config.releaseBaseUrl = base;
    return config;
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
        EXPECT_TRUE(zor::online::waitForRunningExchanges(20000));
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
