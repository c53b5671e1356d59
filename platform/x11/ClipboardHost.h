#pragma once
// What the interactive window module gets to keep the clipboard served from
// its own (Qt's) event loop: our connection's descriptor to watch, and a
// call that handles what has arrived there without blocking.

#include "platform/qt/InteractiveWindow.h"
#include "platform/x11/clipboard/SelectionOwner.h"
#include "platform/x11/clipboard/XConnection.h"

namespace dulmo::x11 {

class ClipboardHost : public dulmo::qt::InteractiveHost {
public:
    ClipboardHost(XConnection& x, SelectionOwner& owner) : x_(x), owner_(owner) {}

    int clipboardConnectionDescriptor() override { return x_.descriptor(); }
    void processClipboardEvents() override;
    bool connectionLost() override { return x_.lost(); }

private:
    XConnection& x_;
    SelectionOwner& owner_;
};

}  // namespace dulmo::x11
