#pragma once
// A helper executable started as a detached child: the keepers that go on
// serving the clipboard once the program has ended.
//
// The helper's file is opened before a list window shows (open()) and
// started later from that descriptor, so a list window open while the
// package is removed or upgraded still starts the helper it came with. A
// one-shot run, over in milliseconds, opens it only when it starts it. The child runs in a
// session of its own (it holds no terminal, and no signal meant for our
// process group reaches it), from "/", with its standard input and output
// the channel it is given and its standard error /dev/null; it keeps none of
// our other descriptors. posix_spawn starts it without copying our address
// space, as fork would.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dulmo::posix {

class DetachedHelper {
public:
    // The helper `name`, as findHelper finds it; nothing is looked up yet.
    explicit DetachedHelper(const char* name);
    ~DetachedHelper();
    DetachedHelper(const DetachedHelper&) = delete;
    DetachedHelper& operator=(const DetachedHelper&) = delete;

    // Opens the helper's file, once; false when it is not found.
    bool open() const;

    // Starts the helper with `channel` as its standard input and output and
    // only `environment` ("NAME=value" each). The child's pid, or -1.
    pid_t spawn(int channel, const std::vector<std::string>& environment) const;

    enum class Start { Started, NotFound, DidNotStart };
    // Starts the helper on a fresh socket pair and hands it `text` (see
    // KeeperChannel.h), each step within `milliseconds`. Started: `pid` and our
    // end of the channel in `channel`. A child that did not take the text in
    // time may be stuck; it is ended before this returns, so it cannot go on
    // later with it.
    Start startWithText(const std::string& text, const std::vector<std::string>& environment, int milliseconds,
                        pid_t& pid, int& channel) const;

private:
    const char* name_;
    mutable bool looked_ = false;
    mutable int executable_ = -1;
};

// Writes all of `data` to a non-blocking `socket` within `milliseconds` per
// step; false when the peer went away or stalled.
bool sendAll(int socket, const char* data, std::size_t size, int milliseconds);

// The keeper's text as KeeperChannel.h frames it, each step within `milliseconds`.
bool sendKeeperText(int socket, const std::string& text, int milliseconds);

// The one-byte answer on `socket`, or 0 when none came within `milliseconds`.
char receiveByte(int socket, int milliseconds);

// Ends a child that must not go on (SIGKILL reaches a stopped one too) and
// collects it, so that it neither acts later nor lingers as a dead child.
void endNow(pid_t child);

}  // namespace dulmo::posix
