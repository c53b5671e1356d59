#include "platform/wayland/clipboard/TextSource.h"

#include <unistd.h>

#include <cstring>
#include <utility>

#include "platform/text/Latin1.h"
#include "protocols/ext-data-control-v1-client.h"
#include "protocols/wlr-data-control-unstable-v1-client.h"

namespace dulmo::wayland {

namespace {

constexpr const char* exactMimeTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "TEXT", "text/plain"};
constexpr const char* latin1MimeType = "STRING";

// Other clients' selections reach every device as offers. We never read
// them: each is destroyed as it arrives, so none piles up in a long-lived
// keeper.
void dropExtOffer(void*, ext_data_control_device_v1*, ext_data_control_offer_v1* offer) {
    ext_data_control_offer_v1_destroy(offer);
}
void dropWlrOffer(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
    zwlr_data_control_offer_v1_destroy(offer);
}
void dropCoreOffer(void*, wl_data_device*, wl_data_offer* offer) { wl_data_offer_destroy(offer); }
template <class Device, class Offer>
void ignoreSelection(void*, Device*, Offer*) {}
template <class Device>
void ignoreFinished(void*, Device*) {}
void ignoreEnter(void*, wl_data_device*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t, wl_data_offer*) {}
void ignoreLeave(void*, wl_data_device*) {}
void ignoreMotion(void*, wl_data_device*, uint32_t, wl_fixed_t, wl_fixed_t) {}
void ignoreDrop(void*, wl_data_device*) {}

const ext_data_control_device_v1_listener extDeviceListener = {
    dropExtOffer, ignoreSelection<ext_data_control_device_v1, ext_data_control_offer_v1>,
    ignoreFinished<ext_data_control_device_v1>, ignoreSelection<ext_data_control_device_v1, ext_data_control_offer_v1>};
const zwlr_data_control_device_v1_listener wlrDeviceListener = {
    dropWlrOffer, ignoreSelection<zwlr_data_control_device_v1, zwlr_data_control_offer_v1>,
    ignoreFinished<zwlr_data_control_device_v1>,
    ignoreSelection<zwlr_data_control_device_v1, zwlr_data_control_offer_v1>};
const wl_data_device_listener coreDeviceListener = {dropCoreOffer, ignoreEnter, ignoreLeave, ignoreMotion, ignoreDrop,
                                                    ignoreSelection<wl_data_device, wl_data_offer>};

// The sources' events, each protocol's listener forwarding to TextSource.
template <class Source>
void sendTo(void* data, Source* source, const char* mimeType, int32_t descriptor);
template <class Source>
void cancel(void* data, Source* source);
void ignoreTarget(void*, wl_data_source*, const char*) {}
void ignoreDndDropPerformed(void*, wl_data_source*) {}
void ignoreDndFinished(void*, wl_data_source*) {}
void ignoreAction(void*, wl_data_source*, uint32_t) {}

}  // namespace

TextForms::TextForms(const std::string& text) : exact(std::make_shared<const std::string>(text)) {
    if (std::optional<std::string> converted = text::utf8ToLatin1(text))
        latin1 = std::make_shared<const std::string>(std::move(*converted));
}

std::shared_ptr<const std::string> TextForms::forMimeType(const char* mimeType) const {
    for (const char* offered : exactMimeTypes)
        if (std::strcmp(mimeType, offered) == 0) return exact;
    if (std::strcmp(mimeType, latin1MimeType) == 0) return latin1;
    return nullptr;
}

namespace {

// What each of the three protocols does for a device and a source, in one
// place: the rest of this file is the same for all.
struct SelectionCalls {
    // Null when the connection lacks what the protocol needs.
    void* (*getDevice)(WaylandConnection& connection);
    void (*destroyDevice)(void* device);
    // The source, with `self` as its listeners' data.
    void* (*createSource)(WaylandConnection& connection, void* self);
    void (*offer)(void* source, const char* mimeType);
    // `serial`: the keyboard focus's, which the core data device alone needs.
    void (*setSelection)(void* device, void* source, uint32_t serial);
    void (*destroySource)(void* source);
};

const SelectionCalls extDataControl = {
    [](WaylandConnection& c) -> void* {
        auto* device = ext_data_control_manager_v1_get_data_device(c.extManager(), c.seat());
        ext_data_control_device_v1_add_listener(device, &extDeviceListener, nullptr);
        return device;
    },
    [](void* device) { ext_data_control_device_v1_destroy(static_cast<ext_data_control_device_v1*>(device)); },
    [](WaylandConnection& c, void* self) -> void* {
        static const ext_data_control_source_v1_listener listener = {sendTo<ext_data_control_source_v1>,
                                                                     cancel<ext_data_control_source_v1>};
        auto* source = ext_data_control_manager_v1_create_data_source(c.extManager());
        ext_data_control_source_v1_add_listener(source, &listener, self);
        return source;
    },
    [](void* source, const char* mimeType) {
        ext_data_control_source_v1_offer(static_cast<ext_data_control_source_v1*>(source), mimeType);
    },
    [](void* device, void* source, uint32_t) {
        ext_data_control_device_v1_set_selection(static_cast<ext_data_control_device_v1*>(device),
                                                 static_cast<ext_data_control_source_v1*>(source));
    },
    [](void* source) { ext_data_control_source_v1_destroy(static_cast<ext_data_control_source_v1*>(source)); },
};

const SelectionCalls wlrDataControl = {
    [](WaylandConnection& c) -> void* {
        auto* device = zwlr_data_control_manager_v1_get_data_device(c.wlrManager(), c.seat());
        zwlr_data_control_device_v1_add_listener(device, &wlrDeviceListener, nullptr);
        return device;
    },
    [](void* device) { zwlr_data_control_device_v1_destroy(static_cast<zwlr_data_control_device_v1*>(device)); },
    [](WaylandConnection& c, void* self) -> void* {
        static const zwlr_data_control_source_v1_listener listener = {sendTo<zwlr_data_control_source_v1>,
                                                                      cancel<zwlr_data_control_source_v1>};
        auto* source = zwlr_data_control_manager_v1_create_data_source(c.wlrManager());
        zwlr_data_control_source_v1_add_listener(source, &listener, self);
        return source;
    },
    [](void* source, const char* mimeType) {
        zwlr_data_control_source_v1_offer(static_cast<zwlr_data_control_source_v1*>(source), mimeType);
    },
    [](void* device, void* source, uint32_t) {
        zwlr_data_control_device_v1_set_selection(static_cast<zwlr_data_control_device_v1*>(device),
                                                  static_cast<zwlr_data_control_source_v1*>(source));
    },
    [](void* source) { zwlr_data_control_source_v1_destroy(static_cast<zwlr_data_control_source_v1*>(source)); },
};

const SelectionCalls coreDataDevice = {
    [](WaylandConnection& c) -> void* {
        if (!c.dataDeviceManager()) return nullptr;
        auto* device = wl_data_device_manager_get_data_device(c.dataDeviceManager(), c.seat());
        wl_data_device_add_listener(device, &coreDeviceListener, nullptr);
        return device;
    },
    [](void* device) { wl_data_device_destroy(static_cast<wl_data_device*>(device)); },
    [](WaylandConnection& c, void* self) -> void* {
        static const wl_data_source_listener listener = {ignoreTarget,           sendTo<wl_data_source>,
                                                         cancel<wl_data_source>, ignoreDndDropPerformed,
                                                         ignoreDndFinished,      ignoreAction};
        if (!c.dataDeviceManager()) return nullptr;
        auto* source = wl_data_device_manager_create_data_source(c.dataDeviceManager());
        wl_data_source_add_listener(source, &listener, self);
        return source;
    },
    [](void* source, const char* mimeType) { wl_data_source_offer(static_cast<wl_data_source*>(source), mimeType); },
    [](void* device, void* source, uint32_t serial) {
        wl_data_device_set_selection(static_cast<wl_data_device*>(device), static_cast<wl_data_source*>(source),
                                     serial);
    },
    [](void* source) { wl_data_source_destroy(static_cast<wl_data_source*>(source)); },
};

const SelectionCalls& callsFor(SelectionProtocol protocol) {
    switch (protocol) {
    case SelectionProtocol::ExtDataControl: return extDataControl;
    case SelectionProtocol::WlrDataControl: return wlrDataControl;
    case SelectionProtocol::CoreDataDevice: break;
    }
    return coreDataDevice;
}

}  // namespace

SelectionDevice::SelectionDevice(WaylandConnection& connection)
    : connection_(connection), device_(callsFor(connection.selectionProtocol()).getDevice(connection)) {}

SelectionDevice::~SelectionDevice() {
    if (device_) callsFor(connection_.selectionProtocol()).destroyDevice(device_);
}

TextSource::TextSource(SelectionDevice& device, Transfers& transfers, const std::string& text)
    : device_(device), transfers_(transfers), forms_(text), protocol_(device.connection().selectionProtocol()) {
    source_ = callsFor(protocol_).createSource(device.connection(), this);
    // Without what makes a source, there is nothing to set: as good as
    // replaced at once.
    if (!source_) {
        cancelled_ = true;
        return;
    }
    for (const char* mimeType : exactMimeTypes) offer(mimeType);
    if (forms_.latin1) offer(latin1MimeType);
}

TextSource::~TextSource() {
    if (source_) callsFor(protocol_).destroySource(source_);
}

void TextSource::offer(const char* mimeType) { callsFor(protocol_).offer(source_, mimeType); }

void TextSource::setSelection(uint32_t serial) {
    void* device = device_.proxy();
    if (source_ && device) callsFor(protocol_).setSelection(device, source_, serial);
}

void TextSource::handleSend(void* data, const char* mimeType, int32_t descriptor) {
    auto* self = static_cast<TextSource*>(data);
    std::shared_ptr<const std::string> form = self->forms_.forMimeType(mimeType);
    // A type we never offered gets nothing: the reader sees an empty paste.
    if (!form) {
        ::close(descriptor);
        return;
    }
    self->transfers_.add(descriptor, std::move(form));
}

void TextSource::handleCancelled(void* data) { static_cast<TextSource*>(data)->cancelled_ = true; }

bool replaceSelection(std::unique_ptr<TextSource>& current, std::unique_ptr<TextSource> next,
                      WaylandConnection& connection, uint32_t serial) {
    next->setSelection(serial);
    // Ours all along: there is no moment without one of our sources.
    std::unique_ptr<TextSource> replaced = std::exchange(current, std::move(next));
    return retireSource(std::move(replaced), connection);
}

bool retireSource(std::unique_ptr<TextSource> source, WaylandConnection& connection) {
    // The compositor sends a source's pastes in order with the rest of our
    // events: those asked before the new selection came all come before
    // this round trip's answer.
    const bool answered = connection.roundtrip();
    source.reset();
    return answered;
}

namespace {
template <class Source>
void sendTo(void* data, Source*, const char* mimeType, int32_t descriptor) {
    TextSource::handleSend(data, mimeType, descriptor);
}
template <class Source>
void cancel(void* data, Source*) {
    TextSource::handleCancelled(data);
}
}  // namespace

}  // namespace dulmo::wayland
