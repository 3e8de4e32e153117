// A module that stands for a third-party VST3 sorting before the instrument: loading it
// writes a marker file (the path in ZOR_TEST_FAKE_MODULE_MARKER), so a test can tell that
// somebody loaded it. Its factory is missing, as in a broken plug-in.
#include <cstdio>
#include <cstdlib>

namespace
{
__attribute__((constructor)) void markLoaded()
{
    if (const char* path = std::getenv("ZOR_TEST_FAKE_MODULE_MARKER"))
        if (FILE* f = std::fopen(path, "w"))
        {
            std::fputs("loaded\n", f);
            std::fclose(f);
        }
}
} // namespace

extern "C" __attribute__((visibility("default"))) bool ModuleEntry(void*) { return true; }
extern "C" __attribute__((visibility("default"))) bool ModuleExit() { return true; }
extern "C" __attribute__((visibility("default"))) void* GetPluginFactory() { return nullptr; }
