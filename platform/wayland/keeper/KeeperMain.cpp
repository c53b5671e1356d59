// dulmo-wl-keeper: keeps the selection's text served after a list run
// of dulmo has ended.
//
// dulmo starts it with a socket as standard input and output (see
// KeeperProtocol.h). It reads the text, connects to the compositor and
// makes its own data-control source, then waits for the command to set it
// as the selection. Once it has answered, it holds nothing but /dev/null
// and its connection, and serves every paste until another client sets the
// selection or the compositor goes away.

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <memory>

#include "platform/wayland/clipboard/Serving.h"
#include "platform/wayland/clipboard/TextSource.h"
#include "platform/wayland/clipboard/WaylandConnection.h"
#include "platform/wayland/keeper/KeeperProtocol.h"

namespace dulmo::wayland {
namespace {

}  // namespace
}  // namespace dulmo::wayland

using namespace dulmo::wayland;

int main() {
    // dulmo starts the keeper through its open file (/proc/PID/fd/N), which
    // names the process after the descriptor: it goes by its own name.
    ::prctl(PR_SET_NAME, KeeperExecutable);
    std::string text;
    if (!dulmo::posix::readKeeperText(text)) return 1;
    // Ready before dulmo asks: a connection, a device and the source.
    std::string diagnosis;
    std::unique_ptr<WaylandConnection> connection = WaylandConnection::open(diagnosis);
    Transfers transfers;
    std::unique_ptr<SelectionDevice> device;
    std::unique_ptr<TextSource> source;
    if (connection && connection->offersDataControl()) {
        device = std::make_unique<SelectionDevice>(*connection);
        source = std::make_unique<TextSource>(*device, transfers, text);
        connection->flush();
    }
    char command = 0;
    // The socket's end instead of a command: not needed after all.
    if (!dulmo::posix::readExactly(0, &command, 1) || command != KeeperTakeSelection) return 0;
    if (source) {
        source->setSelection();
        connection->roundtrip();
    }
    const bool holds = source && !connection->lost() && !source->cancelled();
    dulmo::posix::answerKeeperStatus(holds ? KeeperOwnsSelection : KeeperFailed);
    if (!holds) return 1;
    serve(*connection, transfers, Clock::time_point::max(), [&] { return !source->cancelled(); });
    finishTransfers(*connection, transfers);
    return 0;
}
