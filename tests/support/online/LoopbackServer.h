#pragma once

// A test's own loopback HTTP server (loopback_server.py next to this file): it speaks the
// online patch library's protocol, serves patch files and release information, records
// every request, and misbehaves on command. Each LoopbackServer starts its own process on a
// free port of 127.0.0.1 and kills it when it goes. Header-only; needs python3.
//
//   test::LoopbackServer server;                       // started, or server.isRunning() false
//   auto config = server.makeConfig();                 // every service address on it
//   server.addRule({{"path", "/patches"}, {"status", 500}});
//   auto requests = server.getRequests();              // what the client sent

#include "online/OnlineConfig.h"

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <thread>
#include <utility>

#ifndef ZOR_TEST_DATA_DIR
 #error "ZOR_TEST_DATA_DIR must name tests/data"
#endif

namespace test
{

struct RecordedRequest
{
    juce::String method, path;
    juce::Array<std::pair<juce::String, juce::String>> headers;  // as sent, in order
    juce::MemoryBlock body;

    juce::String header(const juce::String& name) const
    {
        for (auto& h : headers)
            if (h.first.equalsIgnoreCase(name))
                return h.second;
        return {};
    }
    juce::String bodyText() const
    {
        return juce::String::fromUTF8(static_cast<const char*>(body.getData()), static_cast<int>(body.getSize()));
    }
};

class LoopbackServer
{
public:
    static constexpr const char* token = "loopback-test-token";

    // With `untrustedTls` the server speaks HTTPS with a self-signed certificate that no client
    // trusts (control commands then do not reach it).
    explicit LoopbackServer(bool untrustedTls = false)
    {
        const auto folder = juce::File(ZOR_TEST_DATA_DIR).getSiblingFile("support").getChildFile("online");
        juce::StringArray command { "python3", folder.getChildFile("loopback_server.py").getFullPathName(), "--token", token };
        if (untrustedTls)
            command.addArray({ "--tls", folder.getChildFile("untrusted-test-cert.pem").getFullPathName(),
                               folder.getChildFile("untrusted-test-key.pem").getFullPathName() });
        tls = untrustedTls;
        if (!process.start(command, juce::ChildProcess::wantStdOut))
            return;

        // The first line is "PORT <n>". Starting python takes well over ten seconds on a
        // machine loaded twice over, so the line is awaited as long as it takes to come, up to
        // a bound that only a server that never starts reaches. The read blocks: it runs on a
        // thread of its own, and a server that has not printed by then is killed, which ends it.
        juce::String line;
        juce::WaitableEvent lineRead;
        std::thread reader([this, &line, &lineRead] {
            char c = 0;
            while (process.readProcessOutput(&c, 1) == 1 && c != '\n')
                line << c;
            lineRead.signal();
        });
        if (!lineRead.wait(startWaitMs))
            process.kill();
        reader.join();
        if (line.startsWith("PORT "))
            port = line.substring(5).getIntValue();
    }

    ~LoopbackServer()
    {
        if (port > 0 && !tls)
            control({ { "command", "quit" } });
        process.kill();
    }

    bool isRunning() const { return port > 0; }
    int getPort() const { return port; }
    juce::String getBaseUrl() const { return (tls ? "https" : "http") + juce::String("://127.0.0.1:") + juce::String(port); }

    // Every service address on this server. The limits are bounds that no exchange with this
    // server reaches on a loaded machine; a test of what a limit does sets a short one itself.
    zor::online::ServiceConfig makeConfig() const
    {
        return withLimits(20000, 30000);
    }

    // The same with limits of ten minutes: only a cancel (or the server) ends a request, for
    // tests of what ends one.
    zor::online::ServiceConfig makePatientConfig() const
    {
        return withLimits(600000, 600000);
    }

    // Sends one control command; the parsed reply (void when the server did not answer).
    juce::var control(std::initializer_list<juce::NamedValueSet::NamedValue> fields)
    {
        auto object = std::make_unique<juce::DynamicObject>();
        for (auto& f : fields)
            object->setProperty(f.name, f.value);
        return control(juce::var(object.release()));
    }

    juce::var control(const juce::var& message)
    {
        // A raw socket, so the server is driven without the client under test.
        juce::StreamingSocket socket;
        if (!socket.connect("127.0.0.1", port, 3000))
            return {};
        const auto body = juce::JSON::toString(message, true);
        const juce::String request = "POST /__control HTTP/1.0\r\nContent-Type: application/json\r\nContent-Length: "
                                     + juce::String(body.getNumBytesAsUTF8()) + "\r\n\r\n" + body;
        socket.write(request.toRawUTF8(), static_cast<int>(request.getNumBytesAsUTF8()));

        // The reply ends when the server closes the connection; the bound is for a server
        // that stopped answering, not for a slow one.
        juce::MemoryOutputStream reply;
        char buffer[4096];
        const auto deadline = juce::Time::getMillisecondCounter() + replyWaitMs;
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            if (socket.waitUntilReady(true, 200) != 1)
                continue;
            const int n = socket.read(buffer, sizeof(buffer), false);
            if (n <= 0)
                break;
            reply.write(buffer, static_cast<size_t>(n));
        }
        return juce::JSON::parse(reply.toUTF8().fromFirstOccurrenceOf("\r\n\r\n", false, false));
    }

    void addRule(std::initializer_list<juce::NamedValueSet::NamedValue> fields)
    {
        auto object = std::make_unique<juce::DynamicObject>();
        object->setProperty("command", "rule");
        for (auto& f : fields)
            object->setProperty(f.name, f.value);
        control(juce::var(object.release()));
    }

    // The same from a JSON object (a row of a table of cases), for requests below `path`.
    void addRule(const juce::var& fields, const juce::String& path)
    {
        auto object = std::make_unique<juce::DynamicObject>();
        object->setProperty("command", "rule");
        object->setProperty("path", path);
        if (auto* given = fields.getDynamicObject())
            for (auto& p : given->getProperties())
                object->setProperty(p.name, p.value);
        control(juce::var(object.release()));
    }

    void clearRules() { control({ { "command", "clear_rules" } }); }
    // Lets the replies of the rules holding at `gate` go, now and later.
    void release(const juce::String& gate) { control({ { "command", "release" }, { "gate", gate } }); }
    void reset() { control({ { "command", "reset" } }); }

    // Stores a patch (and its file when `fileText` is given).
    void addPatch(const juce::var& patch, const juce::String& fileText = {})
    {
        auto object = std::make_unique<juce::DynamicObject>();
        object->setProperty("command", "add_patch");
        object->setProperty("patch", patch);
        if (fileText.isNotEmpty())
            object->setProperty("file", fileText);
        control(juce::var(object.release()));
    }

    void setRelease(const juce::var& release)
    {
        auto object = std::make_unique<juce::DynamicObject>();
        object->setProperty("command", "set_release");
        object->setProperty("release", release);
        control(juce::var(object.release()));
    }

    juce::Array<RecordedRequest> getRequests()
    {
        juce::Array<RecordedRequest> requests;
        const auto list = control({ { "command", "requests" } });
        if (auto* array = list.getArray())
            for (auto& entry : *array)
            {
                RecordedRequest r;
                r.method = entry["method"].toString();
                r.path = entry["path"].toString();
                if (auto* headers = entry["headers"].getArray())
                    for (auto& h : *headers)
                        r.headers.add({ h[0].toString(), h[1].toString() });
                {
                    juce::MemoryOutputStream decoded(r.body, false);
                    juce::Base64::convertFromBase64(decoded, entry["body"].toString());
                }
                requests.add(std::move(r));
            }
        return requests;
    }

    // A JSON object from name/value pairs (patches, releases, rules).
    static juce::var object(std::initializer_list<juce::NamedValueSet::NamedValue> fields)
    {
        auto o = std::make_unique<juce::DynamicObject>();
        for (auto& f : fields)
            o->setProperty(f.name, f.value);
        return juce::var(o.release());
    }

private:
    zor::online::ServiceConfig withLimits(int connectMs, int totalMs) const
    {
        zor::online::ServiceConfig config;
        config.libraryBaseUrl = getBaseUrl();
        config.fileHostBaseUrl = getBaseUrl() + "/files/";
        config.bearerToken = token;
        config.releaseBaseUrl = getBaseUrl() + "/";
        config.productId = "zor3";
        config.installedVersion = "1.50.91";
        for (auto* limits : { &config.listLimits, &config.uploadLimits, &config.downloadLimits,
                              &config.deleteLimits, &config.releaseLimits })
        {
            limits->connectTimeoutMs = connectMs;
            limits->totalTimeoutMs = totalMs;
        }
        return config;
    }

    static constexpr int startWaitMs = 90000;
    static constexpr int replyWaitMs = 60000;

    juce::ChildProcess process;
    int port = 0;
    bool tls = false;
};

} // namespace test
