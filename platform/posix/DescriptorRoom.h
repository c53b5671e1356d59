#pragma once
// How many more descriptors this process may open, and how many wait in a
// socket's queue. Each paste on Wayland brings one (the reader's pipe,
// received with the compositor's event): a process that serves many readers
// at once must stop taking in requests before the limit, since the kernel
// closes the descriptors of a read that find no room (the reader gets an
// empty paste) and the connection to the compositor ends with them (and the
// clipboard with the connection).

#include <dirent.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dulmo::posix {

// A process that serves on for a long time raises its soft limit to the
// hard one: readers then wait only past what the system allows.
inline void raiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// The descriptors left below the soft limit (a large number when there is
// none); 0 when they cannot be counted, so that a caller holds back.
inline long descriptorsLeft() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    if (limit.rlim_cur == RLIM_INFINITY) return 1L << 30;
    DIR* open = ::opendir("/proc/self/fd");
    if (!open) return 0;
    long count = 0;
    while (const dirent* entry = ::readdir(open))
        if (entry->d_name[0] != '.') ++count;
    ::closedir(open);
    // The directory's own descriptor was among them.
    return static_cast<long>(limit.rlim_cur) - (count - 1);
}

// The descriptors sent with what waits unread in the queue of the Unix
// socket `socket` (Linux's "scm_fds" in /proc/self/fdinfo, since 5.6); -1
// when the system does not say.
inline long descriptorsQueued(int socket) {
    char path[40];
    std::snprintf(path, sizeof path, "/proc/self/fdinfo/%d", socket);
    std::FILE* info = std::fopen(path, "re");
    if (!info) return -1;
    long queued = -1;
    char line[128];
    while (std::fgets(line, sizeof line, info))
        if (std::strncmp(line, "scm_fds:", 8) == 0) {
            queued = std::strtol(line + 8, nullptr, 10);
            break;
        }
    std::fclose(info);
    return queued;
}

// What a Wayland run must have free when it takes the clipboard so as to
// serve what it takes: its window's buffer is shared with the compositor
// through a descriptor that libwayland duplicates to send (two at once),
// and a paste's pipe takes the slot of the duplicate later. A run with less
// leaves the clipboard as it was.
inline constexpr long descriptorsToServe = 2;

}  // namespace dulmo::posix
