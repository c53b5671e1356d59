/*
 * Turns a helper's bare name into a path by probing three places around the running executable, in
 * order; the first readable one wins.
 */
#include "platform/posix/HelperLocator.h"

#include <unistd.h>

#include <climits>

namespace dulmo::posix {

namespace {

std::string executableDirectory() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    // readlink adds no terminating null, so the returned length bounds the string.
    std::string executable(path, static_cast<std::size_t>(length));
    const std::size_t slash = executable.rfind('/');
    return slash == std::string::npos ? std::string() : executable.substr(0, slash);
}

}  // namespace

std::string findHelper(const std::string& name) {
    const std::string directory = executableDirectory();
    if (directory.empty()) return {};
    for (const char* place : {"/", "/../lib/dulmo/", "/../libexec/dulmo/"}) {
        std::string candidate = directory + place + name;
        // Only read permission is tested, so a file without execute permission also matches.
        if (::access(candidate.c_str(), R_OK) == 0) return candidate;
    }
    return {};
}

}  // namespace dulmo::posix
