#include "platform/posix/KeeperMain.h"

#include "platform/posix/Detach.h"

namespace dulmo::posix {

int runKeeper(const KeeperKind& kind, KeeperDisplay& display) {
    // The program starts the keeper through its open file (/proc/PID/fd/N),
    // which names the process after the descriptor: detached, it goes by
    // its kind's name. Its standard input and output are the channel.
    detachAsKeeper(kind, {0, 1});
    std::string text;
    if (!readKeeperText(text)) return 1;
    // Ready before the program asks.
    const bool ready = display.prepare(std::move(text));
    KeeperArgument argument = 0;
    // The socket's end instead of a command: not needed after all.
    if (!readKeeperCommand(argument)) return 0;
    const bool holds = ready && display.take(argument);
    answerKeeperStatus(holds ? KeeperHolds : KeeperFailed);
    if (!holds) return 1;
    display.serveUntilReplaced();
    return 0;
}

}  // namespace dulmo::posix
