#include "ClipboardHost.h"

void ClipboardHost::processClipboardEvents() {
    owner_.dropExpiredTransfers();
    // Answers are only written out on a flush, and a flush can read events
    // into xcb's queue, where the module's watcher on the socket never sees
    // them: handle events until the queue stays empty after a flush.
    for (;;) {
        x_.flush();
        XEvent event = x_.pendingEvent();
        if (!event) return;
        owner_.handle(*event);
    }
}
