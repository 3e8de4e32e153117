#pragma once

namespace zor::platform
{

// Keeps the module this code is part of (the plug-in's shared library, or the program) mapped
// until the process ends, however often its host unloads it afterwards. A thread that has to
// be let go while it still runs code of the module calls this first, so that the code it runs
// cannot be unmapped under it. Only that rare path pays: it costs one look-up of the module's
// path, once per process. Any thread; true when the module stays (always, for the program
// itself).
bool keepThisModuleLoaded();

} // namespace zor::platform
