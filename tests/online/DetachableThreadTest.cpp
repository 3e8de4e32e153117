// A thread let go while it still runs code of its module, and the module then unloaded, as a
// host unloads a plug-in right after closing it.

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <atomic>

#include <dlfcn.h>

namespace
{
// Threads of this process with the given name.
int threadsNamed(const juce::String& name)
{
    int count = 0;
    for (const auto& task : juce::File("/proc/self/task").findChildFiles(juce::File::findDirectories, false))
        count += task.getChildFile("comm").loadFileAsString().trim() == name ? 1 : 0;
    return count;
}
} // namespace

TEST(DetachableThread, AThreadLetGoRunsToItsEndAfterItsModuleIsClosed)
{
    void* module = dlopen(ZOR_LET_GO_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    using LetGo = bool (*)(std::atomic<bool>*, std::atomic<int>*);
    const auto letGo = reinterpret_cast<LetGo>(dlsym(module, "zorLetGoOfWork"));
    ASSERT_NE(letGo, nullptr) << dlerror();

    // Static: the thread may only look at them after the test has gone.
    static std::atomic<bool> release { false };
    static std::atomic<int> finished { 0 };
    ASSERT_TRUE(letGo(&release, &finished));
    ASSERT_TRUE(zor::test::waitUntil([] { return threadsNamed("Let go") == 1; }));
    EXPECT_EQ(dlclose(module), 0);

    // The work, the end of its thread and the thread's exit all run the module's code.
    release = true;
    EXPECT_TRUE(zor::test::waitUntil([] { return finished.load() == 1; }));
    EXPECT_TRUE(zor::test::waitUntil([] { return threadsNamed("Let go") == 0; }));
}
