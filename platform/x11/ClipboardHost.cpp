#include "ClipboardHost.h"

void ClipboardHost::processClipboardEvents() {
    owner_.dropExpiredTransfers();
    while (XEvent event = x_.pendingEvent()) owner_.handle(*event);
    // Replies are only written out on a flush; the module's loop may block next.
    x_.flush();
}
