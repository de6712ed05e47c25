#pragma once
// A full disk without privileges: while this lives, writes of this process past `bytes` fail with EFBIG
// (SIGXFSZ ignored). Root is held to the limit as well, unlike to permission bits.
#include <algorithm>
#include <csignal>
#include <sys/resource.h>

struct FileSizeLimit {
    rlimit previous{};
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limit = previous;
        limit.rlim_cur = std::min(bytes, previous.rlim_max);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &previous); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};
