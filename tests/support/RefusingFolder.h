#pragma once

// A folder that takes no file, for root as well: it is made read-only (which stops everyone
// but root) and, while it is, no file this process writes may grow past a few kilobytes, so a
// write fails part-way as it does on a full disk (which stops root too). Other processes are
// not affected; other threads of this one are, so nothing else should write meanwhile.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

namespace zor::test
{

class RefusingFolder
{
public:
    explicit RefusingFolder (const juce::File& folderToRefuse, rlim_t maxFileBytes = 64 * 1024)
        : path (folderToRefuse.getFullPathName().toStdString())
    {
        struct stat info {};
        modeChanged = ::stat (path.c_str(), &info) == 0 && ::chmod (path.c_str(), 0555) == 0;
        previousMode = info.st_mode & 07777;

        // A write past the limit fails with EFBIG instead of ending the process.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        if (::getrlimit (RLIMIT_FSIZE, &previousLimit) == 0)
        {
            auto limited = previousLimit;
            limited.rlim_cur = std::min (maxFileBytes, previousLimit.rlim_max);
            sizeLimited = ::setrlimit (RLIMIT_FSIZE, &limited) == 0;
        }
    }

    ~RefusingFolder()
    {
        if (sizeLimited)
            ::setrlimit (RLIMIT_FSIZE, &previousLimit);
        std::signal (SIGXFSZ, previousHandler);
        if (modeChanged)
            ::chmod (path.c_str(), previousMode);
    }

    RefusingFolder (const RefusingFolder&) = delete;
    RefusingFolder& operator= (const RefusingFolder&) = delete;

    // Both the read-only folder and the size limit are in place.
    bool inForce() const { return modeChanged && sizeLimited; }

private:
    std::string path;
    mode_t previousMode = 0755;
    bool modeChanged = false;
    bool sizeLimited = false;
    rlimit previousLimit {};
    void (*previousHandler) (int) = SIG_DFL;
};

} // namespace zor::test
