#include "platform/posix/KeeperMain.h"

#include <unistd.h>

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
    char command = 0;
    // The socket's end instead of a command: not needed after all.
    if (!readKeeperCommand(command, argument)) return 0;
    const bool holds = ready && display.take(argument);
    if (!holds || command != KeeperTakeAndListen) {
        answerKeeperStatus(holds ? KeeperHolds : KeeperFailed);
        if (!holds) return 1;
    } else {
        // The program may be gone before any of these answers: the write
        // fails and the keeper goes on (SIGPIPE is ignored).
        (void)!::write(1, &KeeperHolds, 1);
        display.listenTo(0, [&display] {
            std::string text;
            if (readKeeperReplacement(text)) {
                const char status = display.replace(std::move(text)) ? KeeperHolds : KeeperFailed;
                (void)!::write(1, &status, 1);
                return;
            }
            // The channel's end: the last text stays served.
            display.listenTo(-1, {});
            endKeeperChannel();
        });
    }
    display.serveUntilReplaced();
    return 0;
}

}  // namespace dulmo::posix
