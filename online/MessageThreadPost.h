#pragma once

#include <functional>

namespace zor::online
{

// Posts to the message thread from threads that may outlive the framework's message manager
// (online threads, which are let go when they do not return in time).
//
// The framework deletes its message manager when the last user of the framework in this
// module goes (a plug-in's last instance, the program's end), and a post after that would
// reach freed memory. The posts pass a gate that closes just before (the gate is deleted at
// the framework's shutdown, which deletes the message manager after it); a post that meets a closed
// gate is dropped. What starts online threads opens the gate first, on the message thread
// while the message manager is there.

// Opens the gate (again, after a shutdown). While the framework is initialised (the message
// thread, a processor's constructor).
void openMessageThreadPosts();

// Posts `f` to the message thread; false, `f` dropped, when the gate is closed. Any thread.
bool postToMessageThread(std::function<void()> f);

} // namespace zor::online
