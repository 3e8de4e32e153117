#pragma once

#include <functional>

// Message-thread work asked for on a host's thread, done before the call returns.
//
// Hosts call the state and program functions from threads of their own, and on Linux the
// framework runs the instrument's message thread apart from the host's. Such work runs on
// the calling thread while the message thread waits between two messages (the framework's
// message-manager lock): the program data, the bank and the engine's message-thread rings
// keep their one writer, and the work is complete when the call returns.
//
// No wait can turn into a deadlock: the caller gives up, and the work is left to the
// message thread as before, when the message thread has been inside a call into the host
// for hostCallPatienceMs (the host may be holding up that call until the caller returns),
// or has dispatched nothing for messageThreadPatienceMs (it may be waiting for the caller
// itself). On the message thread, or with its lock already held, the work runs at once.
//
// A host may make a message manager and never run its loop (a batch renderer whose main
// thread waits in a join). Work left to such a message thread would never be done: while
// the message thread has never shown a sign of life and a caller could not have its lock,
// callers do the work on their own thread instead, one at a time, and count as the message
// thread while they do (the message thread's first sign of life waits for such a caller).
// Only the first of them waits for the lock.
class MessageThreadAccess
{
public:
    static constexpr int hostCallPatienceMs = 50;
    static constexpr int messageThreadPatienceMs = 500;

    // True on the message thread, on a thread that holds its lock, and on a thread that
    // stands in for a message thread that has never run.
    static bool currentThreadHasIt();

    // Runs `work` as described above and returns true, or returns false without running it.
    static bool runLocked(const std::function<void()>& work);

    // Message thread: called whenever it dispatches the instrument's own timer, as a sign
    // of life.
    static void messageThreadIsAlive();

    // Tests: as if the message thread had never shown a sign of life.
    static void forgetSignsOfLife();

    // Marks a call from the message thread into the host for as long as it exists (does
    // nothing on other threads).
    class HostCall
    {
    public:
        HostCall();
        ~HostCall();
        HostCall(const HostCall&) = delete;
        HostCall& operator=(const HostCall&) = delete;

    private:
        bool marked;
    };
};
