// dulmo-wl-keeper: keeps the selection's text served after a list run of
// dulmo has ended.
//
// The keeper's life is every keeper's (posix/KeeperMain.h); its Wayland part
// connects to the compositor and makes its own data-control source, sets it
// as the selection when told, and serves every paste until another client
// sets the selection or the compositor goes away.

#include <memory>

#include "platform/posix/KeeperMain.h"
#include "platform/wayland/clipboard/Serving.h"
#include "platform/wayland/clipboard/TextSource.h"
#include "platform/wayland/clipboard/WaylandConnection.h"
#include "platform/wayland/keeper/KeeperProtocol.h"

namespace dulmo::wayland {
namespace {

class WaylandKeeperDisplay final : public posix::KeeperDisplay {
public:
    ~WaylandKeeperDisplay() override {
        // The source and the device go before the connection they live on.
        source_.reset();
        device_.reset();
    }

    bool prepare(std::string text) override {
        std::string diagnosis;
        connection_ = WaylandConnection::open(diagnosis);
        if (!connection_ || !connection_->offersDataControl()) return false;
        device_ = std::make_unique<SelectionDevice>(*connection_);
        source_ = std::make_unique<TextSource>(*device_, transfers_, text);
        return connection_->flush();
    }

    bool take(posix::KeeperArgument) override {
        source_->setSelection();
        connection_->roundtrip();
        return !connection_->lost() && !source_->cancelled();
    }

    void listenTo(int descriptor, std::function<void()> onReadable) override {
        connection_->watchAlso(descriptor, std::move(onReadable));
    }

    bool replace(std::string text) override {
        return replaceSelection(source_, std::make_unique<TextSource>(*device_, transfers_, text), *connection_) &&
               !source_->cancelled();
    }

    void serveUntilReplaced() override {
        serve(*connection_, transfers_, Clock::time_point::max(), [&] { return !source_->cancelled(); });
        posix::finishTransfers(ServedSelection{*connection_, transfers_});
    }

private:
    std::unique_ptr<WaylandConnection> connection_;
    Transfers transfers_;
    std::unique_ptr<SelectionDevice> device_;
    std::unique_ptr<TextSource> source_;
};

}  // namespace
}  // namespace dulmo::wayland

int main() {
    dulmo::wayland::WaylandKeeperDisplay display;
    return dulmo::posix::runKeeper(dulmo::wayland::keeperKind, display);
}
