#pragma once
// The clipboard's text as a Wayland data source: offered as
// text/plain;charset=utf-8, UTF8_STRING, TEXT and text/plain with the
// text's exact bytes, and as STRING in ISO 8859-1 only when the text
// converts without loss (as on X11). Each paste (the source's send event)
// becomes a transfer; the source is cancelled when another client sets the
// selection.
//
// A source is used for one selection only: a new text is a new source.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/wayland/clipboard/Transfers.h"
#include "platform/wayland/clipboard/WaylandConnection.h"

namespace dulmo::wayland {

// The MIME types offered for a text, the exact-bytes ones first.
struct TextForms {
    explicit TextForms(const std::string& text);
    std::shared_ptr<const std::string> exact;
    std::shared_ptr<const std::string> latin1;  // null when the text has none
    // The form asked for by `mimeType`; null for a type we do not offer.
    std::shared_ptr<const std::string> forMimeType(const char* mimeType) const;
};

// The device through which a connection sets the selection: a data-control
// device, or (without data-control) the core data device of the seat.
class SelectionDevice {
public:
    explicit SelectionDevice(WaylandConnection& connection);
    ~SelectionDevice();
    SelectionDevice(const SelectionDevice&) = delete;
    SelectionDevice& operator=(const SelectionDevice&) = delete;

    WaylandConnection& connection() const { return connection_; }
    void* proxy() const { return device_; }

private:
    WaylandConnection& connection_;
    void* device_ = nullptr;
};

class TextSource {
public:
    TextSource(SelectionDevice& device, Transfers& transfers, const std::string& text);
    ~TextSource();
    TextSource(const TextSource&) = delete;
    TextSource& operator=(const TextSource&) = delete;

    // Makes this source the selection. `serial` is that of our surface's
    // keyboard focus, needed by the core data device only.
    void setSelection(uint32_t serial = 0);
    // True once another client's selection replaced ours.
    bool cancelled() const { return cancelled_; }
    const std::string& text() const { return *forms_.exact; }

    // What each protocol's source listener forwards: a paste asked for in
    // `mimeType` into `descriptor` (ours to close), and the cancellation.
    static void handleSend(void* data, const char* mimeType, int32_t descriptor);
    static void handleCancelled(void* data);

private:
    void offer(const char* mimeType);

    SelectionDevice& device_;
    Transfers& transfers_;
    TextForms forms_;
    SelectionProtocol protocol_;
    void* source_ = nullptr;
    bool cancelled_ = false;
};

// Sets `next` as the selection in place of `current`. The source it
// replaces goes only once the compositor has answered a round trip after
// the set: a paste that the compositor asked of it before it had the new
// selection reaches it meanwhile and is served (a transfer outlives its
// source). Destroyed at once, it would drop such pastes unanswered, and
// their readers would get an empty text. False when the connection is lost.
bool replaceSelection(std::unique_ptr<TextSource>& current, std::unique_ptr<TextSource> next,
                      WaylandConnection& connection, uint32_t serial = 0);

// Lets go of a source that another client of ours has replaced, with an
// answer already given (the keeper's): the same round trip first, on this
// source's own connection, for the same pastes.
bool retireSource(std::unique_ptr<TextSource> source, WaylandConnection& connection);

}  // namespace dulmo::wayland
