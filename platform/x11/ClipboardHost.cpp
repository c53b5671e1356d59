#include "platform/x11/ClipboardHost.h"

#include "platform/x11/clipboard/Serving.h"

namespace dulmo::x11 {

void ClipboardHost::processClipboardEvents() { serveArrived(x_, owner_); }

}  // namespace dulmo::x11
