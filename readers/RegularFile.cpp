#include "readers/RegularFile.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace RegularFile
{
int openForReading (const char* path, struct stat& info, Failure& failure) noexcept
{
    failure = Failure::none;
    int descriptor;
    do
        descriptor = ::open (path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);

    if (descriptor < 0)
    {
        failure = Failure::cannotOpen;
        return -1;
    }

    const bool regular = ::fstat (descriptor, &info) == 0 && S_ISREG (info.st_mode);

    // Reads are made to wait again: under a mandatory lock a non-blocking read of a
    // regular file fails with "try again", which no reader of a regular file expects.
    const int flags = regular ? ::fcntl (descriptor, F_GETFL) : -1;
    if (! regular || flags < 0 || ::fcntl (descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        const int reason = errno;
        ::close (descriptor);
        failure = regular ? Failure::cannotOpen : Failure::notRegular;
        errno = reason;
        return -1;
    }
    return descriptor;
}
}
