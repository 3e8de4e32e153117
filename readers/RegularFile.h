#pragma once

#include <sys/stat.h>

// Opens a file whose name someone else may control for reading. Opening a pipe waits until
// a writer comes, which may be never, and a device can be read without end, so only a
// regular file is taken: the name is opened without waiting and checked on the open
// descriptor (the name could be given to a pipe between any earlier check and the open).
namespace RegularFile
{
    enum class Failure { none, cannotOpen, notRegular };

    // Returns a read-only, close-on-exec descriptor of the regular file at `path`, whose
    // reads wait for the disk as usual, and its status in `info`; or -1 with `failure` set
    // (errno tells why for cannotOpen).
    int openForReading (const char* path, struct stat& info, Failure& failure) noexcept;
}
