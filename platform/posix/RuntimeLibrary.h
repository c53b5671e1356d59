#pragma once

// A display's client library, loaded at run time: only a run that talks to
// that display pays for loading it (libxcb for X11, libwayland-client for
// Wayland). Opened for good, never closed: what the library makes lives as
// long as the process.

#include <dlfcn.h>

#include <string>

namespace dulmo::posix {

class RuntimeLibrary {
public:
    // False, with the loader's reason, when the library can't be loaded.
    bool open(const char* name, std::string& reason) {
        handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (handle_) return true;
        const char* error = dlerror();
        reason = error ? error : "";
        return false;
    }

    // The library's SYMBOL into POINTER (null when it lacks it).
    template <class Pointer>
    void resolve(const char* symbol, Pointer& pointer) {
        pointer = reinterpret_cast<Pointer>(address(symbol));
    }

    // Empty when every symbol asked for was found; otherwise "no NAME", the
    // first that was not.
    const std::string& missing() const { return missing_; }

    // Opens NAME and has RESOLVE (called with this library) look up its
    // symbols. False when the library can't serve, with the reason: the
    // loader's, or the first symbol it lacks.
    template <class Resolve>
    bool load(const char* name, Resolve resolve, std::string& reason) {
        if (!open(name, reason)) return false;
        resolve(*this);
        if (missing_.empty()) return true;
        reason = missing_;
        return false;
    }

private:
    // Out of line, once for every symbol that a loader resolves: inlined at
    // each of libxcb's 46 names it made 15 kB of the program's executable,
    // which every run maps.
    [[gnu::noinline]] void* address(const char* symbol) {
        void* found = dlsym(handle_, symbol);
        if (!found && missing_.empty()) missing_ = std::string("no ") + symbol;
        return found;
    }

    void* handle_ = nullptr;
    std::string missing_;
};

}  // namespace dulmo::posix
