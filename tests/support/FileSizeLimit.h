#pragma once
// While one lives, no file the test process writes may grow beyond `bytes`: every
// write past it fails, as on a full disk. SIGXFSZ is ignored meanwhile.
#include <csignal>
#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : FHandler(std::signal(SIGXFSZ, SIG_IGN))
    {
        FSet = ::getrlimit(RLIMIT_FSIZE, &FSaved) == 0;
        rlimit small = FSaved;
        small.rlim_cur = bytes;
        FSet = FSet && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        if (FSet)
            ::setrlimit(RLIMIT_FSIZE, &FSaved);
        std::signal(SIGXFSZ, FHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be set: the test cannot show anything then.
    bool active() const { return FSet; }

private:
    rlimit FSaved{};
    void (*FHandler)(int);
    bool FSet = false;
};
