#include "platform/CredentialStore.h"

#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

using namespace zor::platform;

namespace
{
constexpr const char* childVariable = "ZOR_SECRET_SERVICE_CHILD";

juce::String findProgram (const juce::String& name)
{
    for (auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin"), ":", ""))
        if (auto candidate = juce::File (folder).getChildFile (name); candidate.existsAsFile())
            return candidate.getFullPathName();
    return {};
}
} // namespace

TEST (SecretServiceCredentialStore, WithoutSessionBusTheKeyLivesInMemoryOnly)
{
    if (juce::SystemStats::getEnvironmentVariable (childVariable, {}).isNotEmpty())
        GTEST_SKIP() << "runs in the parent process only";

    juce::TemporaryFile runtime;
    ASSERT_TRUE (runtime.getFile().createDirectory());

    ScopedEnvironment environment;
    environment.set ("DBUS_SESSION_BUS_ADDRESS", nullptr);
    environment.set ("XDG_RUNTIME_DIR", runtime.getFile().getFullPathName().toRawUTF8());

    // Calls to the service may take ten minutes here: one made without a bus would be waited
    // out, far beyond the bound below (which is as wide as it is for a loaded machine).
    const auto started = juce::Time::getMillisecondCounter();
    SecretServiceCredentialStore store ("ZOR3-test", "TripKey", 600000);
    EXPECT_FALSE (store.isServiceAvailable());

    juce::String key;
    EXPECT_EQ (store.read (key), CredentialStore::ReadResult::failed) << "a failed read must not pass for 'no key'";

    EXPECT_FALSE (store.write ("secret-key")) << "a key kept only in memory is not stored";
    EXPECT_EQ (store.read (key), CredentialStore::ReadResult::found);
    EXPECT_EQ (key, "secret-key");

    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 20000u);
    EXPECT_EQ (runtime.getFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

// Stores and reads a key through a real Secret Service: the parent test starts a private
// session bus with gnome-keyring in a scratch home and runs the child test inside it.
TEST (SecretServiceCredentialStore, RoundTripThroughARealService)
{
    if (juce::SystemStats::getEnvironmentVariable (childVariable, {}).isNotEmpty())
    {
        SecretServiceCredentialStore store ("ZOR3-test", "TripKey", 30000);
        ASSERT_TRUE (store.isServiceAvailable());

        juce::String key;
        EXPECT_EQ (store.read (key), CredentialStore::ReadResult::notFound);
        ASSERT_TRUE (store.write (juce::String::fromUTF8 ("k\xc3\xa9y-123")));

        SecretServiceCredentialStore second ("ZOR3-test", "TripKey", 30000);
        EXPECT_EQ (second.read (key), CredentialStore::ReadResult::found);
        EXPECT_EQ (key, juce::String::fromUTF8 ("k\xc3\xa9y-123"));

        SecretServiceCredentialStore otherAccount ("ZOR3-test", "Other", 30000);
        EXPECT_EQ (otherAccount.read (key), CredentialStore::ReadResult::notFound);
        return;
    }

    const auto dbusRunSession = findProgram ("dbus-run-session");
    const auto keyringDaemon = findProgram ("gnome-keyring-daemon");
    if (dbusRunSession.isEmpty() || keyringDaemon.isEmpty())
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon not installed";

    juce::TemporaryFile scratch;
    const auto home = scratch.getFile();
    ASSERT_TRUE (home.getChildFile ("run").createDirectory());
    home.getChildFile ("run").setExecutePermission (true);

    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    auto script = home.getChildFile ("session.sh");
    ASSERT_TRUE (script.replaceWithText (
        "export HOME='" + home.getFullPathName() + "'\n"
        "export XDG_DATA_HOME=\"$HOME/data\" XDG_CONFIG_HOME=\"$HOME/config\" XDG_RUNTIME_DIR=\"$HOME/run\"\n"
        "chmod 700 \"$XDG_RUNTIME_DIR\"\n"
        "printf 'zor-test' | '" + keyringDaemon + "' --unlock --components=secrets >/dev/null 2>&1 || exit 77\n"
        // The daemon creates the login collection after it has forked: wait for its file (as
        // long as a loaded machine takes, a minute at most).
        "for i in $(seq 600); do [ -f \"$XDG_DATA_HOME/keyrings/login.keyring\" ] && break; sleep 0.1; done\n"
        "export " + childVariable + "=1\n"
        "exec '" + self + "' --gtest_filter=SecretServiceCredentialStore.RoundTripThroughARealService\n",
        false, false, "\n"));

    // The session's output goes to a file, not to a pipe: a daemon that outlived the session
    // would otherwise keep the pipe open and the read would never end.
    const auto log = home.getChildFile ("session.log");
    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray { "/bin/sh", "-c",
                                                  "exec '" + dbusRunSession + "' -- /bin/sh '" + script.getFullPathName()
                                                      + "' >'" + log.getFullPathName() + "' 2>&1" },
                              0));
    if (! child.waitForProcessToFinish (180000))
    {
        child.kill();
        FAIL() << "the Secret Service session did not end: " << log.loadFileAsString();
    }
    const auto output = log.loadFileAsString();

    const auto exitCode = child.getExitCode();
    if (exitCode == 77 || output.contains ("Secret Service unavailable"))
        GTEST_SKIP() << "no Secret Service could be started here: " << output;

    EXPECT_EQ (exitCode, 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
}
