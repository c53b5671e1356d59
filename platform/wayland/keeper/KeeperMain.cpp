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

bool readExactly(int descriptor, char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::read(descriptor, data, size);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool readText(std::string& text) {
    KeeperTextSize size = 0;
    if (!readExactly(0, reinterpret_cast<char*>(&size), sizeof size) || size > KeeperTextLimit) return false;
    text.resize(size);
    return readExactly(0, text.data(), text.size());
}

// Ends the conversation with dulmo; from here on the streams are /dev/null.
void answer(char status) {
    (void)!::write(1, &status, 1);
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull < 0) return;
    ::dup2(devNull, 0);
    ::dup2(devNull, 1);
    if (devNull > 2) ::close(devNull);
}

}  // namespace
}  // namespace dulmo::wayland

using namespace dulmo::wayland;

int main() {
    // dulmo starts the keeper through its open file (/proc/PID/fd/N), which
    // names the process after the descriptor: it goes by its own name.
    ::prctl(PR_SET_NAME, KeeperExecutable);
    std::string text;
    if (!readText(text)) return 1;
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
    if (!readExactly(0, &command, 1) || command != KeeperTakeSelection) return 0;
    if (source) {
        source->setSelection();
        connection->roundtrip();
    }
    const bool holds = source && !connection->lost() && !source->cancelled();
    answer(holds ? KeeperOwnsSelection : KeeperFailed);
    if (!holds) return 1;
    serve(*connection, transfers, Clock::time_point::max(), [&] { return !source->cancelled(); });
    finishTransfers(*connection, transfers);
    return 0;
}
