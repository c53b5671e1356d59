// dulmo-keeper: keeps the clipboard's text alive after dulmo has ended.
//
// The keeper's life is every keeper's (posix/KeeperMain.h); its X11 part
// connects to the display with a window of its own, takes CLIPBOARD with
// dulmo's ownership time, and serves the text until another client takes
// CLIPBOARD (or destroys the keeper's window, which takes it too) or the X
// connection ends.

#include <memory>

#include "platform/posix/KeeperMain.h"
#include "platform/x11/clipboard/SelectionOwner.h"
#include "platform/x11/clipboard/Serving.h"
#include "platform/x11/clipboard/XConnection.h"
#include "platform/x11/keeper/KeeperProtocol.h"

namespace dulmo::x11 {
namespace {

class X11KeeperDisplay final : public posix::KeeperDisplay {
public:
    bool prepare(std::string text) override {
        std::string diagnosis;
        x_ = XConnection::open(diagnosis);
        if (!x_) return false;
        owner_ = std::make_unique<SelectionOwner>(*x_, x_->createHiddenWindow());
        text_ = std::move(text);
        return true;
    }

    bool take(posix::KeeperArgument time) override {
        const TakeResult result =
            time == XCB_CURRENT_TIME ? owner_->take(std::move(text_)) : owner_->take(std::move(text_), time);
        return result == TakeResult::Taken;
    }

    void serveUntilReplaced() override {
        serve(*x_, *owner_, Clock::time_point::max(), claimNothing, [&] { return owner_->owns(); });
        // Pieces already promised to a requestor still go out.
        posix::finishTransfers(ServedClipboard{*x_, *owner_});
    }

private:
    std::unique_ptr<XConnection> x_;
    std::unique_ptr<SelectionOwner> owner_;
    std::string text_;
};

}  // namespace
}  // namespace dulmo::x11

int main() {
    dulmo::x11::X11KeeperDisplay display;
    return dulmo::posix::runKeeper(dulmo::x11::keeperKind, display);
}
