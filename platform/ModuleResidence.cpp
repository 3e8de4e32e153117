#include "platform/ModuleResidence.h"

#include <mutex>

#include <dlfcn.h>
#include <link.h>

namespace zor::platform
{

bool keepThisModuleLoaded()
{
    static std::mutex lock;
    static bool kept = false;
    const std::lock_guard<std::mutex> guard(lock);
    if (kept)
        return true;

    // The module that holds this very function.
    Dl_info info {};
    link_map* module = nullptr;
    if (dladdr1(reinterpret_cast<const void*>(&keepThisModuleLoaded), &info, reinterpret_cast<void**>(&module),
                RTLD_DL_LINKMAP) == 0
        || module == nullptr || module->l_name == nullptr)
        return false;

    // The program itself (which the loader lists without a name) is never unloaded. A shared
    // library is opened again (it is loaded already) with the flag that makes the loader
    // never unmap it; the handle is never closed.
    kept = module->l_name[0] == '\0' || dlopen(module->l_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
    return kept;
}

} // namespace zor::platform
