#include "platform/x11/clipboard/SelectionOwner.h"

#include <cstring>

#include "platform/text/Latin1.h"

namespace dulmo::x11 {

namespace {

// A requestor has this long to take each piece of an INCR transfer.
constexpr auto transferStallLimit = std::chrono::seconds(5);

// MULTIPLE lists longer than this are not a real request: refused unread.
constexpr uint32_t multiplePairLimit = 256;

// What one MULTIPLE request may have us write: every text target once (the
// three UTF-8 ones and the two ISO 8859-1 ones, no larger), and the small
// answers such as TARGETS. A list that names one large target many times
// would otherwise make us write the text that many times for one request,
// and starve every other requestor; the pairs beyond the bound are refused.
constexpr std::size_t multipleTextCopies = 5;
constexpr std::size_t multipleSmallBytes = 64 * 1024;
// At most what TARGETS, TIMESTAMP or SAVE_TARGETS write.
constexpr std::size_t smallAnswerBytes = 64;

}  // namespace

TakeResult SelectionOwner::take(std::string text) {
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    if (!x_.fetchServerTime(window_, time)) return TakeResult::Failed;
    return take(std::move(text), time);
}

TakeResult SelectionOwner::take(std::string text, xcb_timestamp_t time) {
    xcb_connection_t* c = x_.raw();
    const xcb_atom_t clipboard = x_.atoms().CLIPBOARD;
    const xcb_void_cookie_t set = xcb_set_selection_owner_checked(c, window_, clipboard, time);
    // A stale or future time makes SetSelectionOwner a silent no-op: only
    // the owner the server reports now counts.
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    const bool owned = reply && reply->owner == window_;
    const bool answered = reply != nullptr;
    std::free(reply);
    // Its error, if any, has arrived with the later reply: a window that
    // another client destroyed can own nothing, which is a failure.
    xcb_generic_error_t* error = xcb_request_check(c, set);
    const bool refused = error != nullptr;
    std::free(error);
    if (!answered || refused) return TakeResult::Failed;
    if (!owned) {
        // The server ignored our take, as it does one older than the
        // selection's last change: another client took it after our time,
        // with a newer copy, and holds it now, whatever we held before.
        owning_ = false;
        return TakeResult::Overtaken;
    }
    owning_ = true;
    time_ = time;
    text_ = std::make_shared<const std::string>(std::move(text));
    latin1_.reset();
    return TakeResult::Taken;
}

bool SelectionOwner::handle(const xcb_generic_event_t& event) {
    switch (eventType(event)) {
        case XCB_SELECTION_REQUEST: {
            const auto& request = reinterpret_cast<const xcb_selection_request_event_t&>(event);
            if (request.owner != window_) return false;
            answer(request);
            return true;
        }
        case XCB_SELECTION_CLEAR: {
            const auto& clear = reinterpret_cast<const xcb_selection_clear_event_t&>(event);
            if (clear.owner != window_ || clear.selection != x_.atoms().CLIPBOARD) return false;
            // Only the server tells us of a loss; any client can send a
            // SelectionClear of its own, which would make us give up the text.
            if (isSentByClient(event)) return true;
            // A loss from before our latest take is old news. Server time
            // counts milliseconds: a loss stamped with our own take's time
            // may come from just before it or just after, and only the
            // server can say which.
            if (clear.time != XCB_CURRENT_TIME && clear.time == time_)
                owning_ = ownerNow() == window_;
            else if (!beforeOwnership(clear.time))
                owning_ = false;
            return true;
        }
        case XCB_DESTROY_NOTIFY: {
            // Another client destroyed our window: the server has given the
            // selection to no one, and tells us nothing else of it. A forged
            // notice is ignored, as a forged SelectionClear is.
            if (reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window != window_) return false;
            if (!isSentByClient(event)) owning_ = false;
            return true;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (notify.window == window_) return false;
            continueTransfer(notify);
            return true;
        }
        case 0: {
            // An error caused by a reply. A requestor that vanished (BadWindow)
            // is no reason to stop: forget its transfers and go on.
            const auto& error = reinterpret_cast<const xcb_generic_error_t&>(event);
            dropTransfersTo(error.resource_id);
            return true;
        }
        default:
            return false;
    }
}

xcb_window_t SelectionOwner::ownerNow() {
    xcb_connection_t* c = x_.raw();
    std::unique_ptr<xcb_get_selection_owner_reply_t, FreeDeleter> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, x_.atoms().CLIPBOARD), nullptr));
    return reply ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
}

bool SelectionOwner::beforeOwnership(xcb_timestamp_t time) const {
    // Server time wraps around; compare as a signed distance.
    return time != XCB_CURRENT_TIME && static_cast<int32_t>(time - time_) < 0;
}

void SelectionOwner::answer(const xcb_selection_request_event_t& request) {
    const Atoms& atoms = x_.atoms();
    // Obsolete requestors give no property: the target's name serves as one.
    const xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
    std::optional<PropertyValue> value;
    bool served = false;
    // We never ask ourselves: a request naming our own window as requestor
    // is forged, and serving it would write into our window and, through an
    // INCR transfer, change the event mask our timestamps depend on.
    if (owning_ && request.selection == atoms.CLIPBOARD && request.requestor != window_ &&
        !beforeOwnership(request.time)) {
        if (request.target == atoms.MULTIPLE) {
            served = convertMultiple(request.requestor, property);
        } else {
            value = convert(request.requestor, request.target, property);
            served = value.has_value();
        }
    }
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = served ? property : xcb_atom_t{XCB_ATOM_NONE};
    // SendEvent carries 32 bytes, more than xcb's struct holds: the rest go
    // as zeros rather than whatever follows the struct in memory.
    EventBytes bytes{};
    static_assert(sizeof notify <= bytes.size());
    std::memcpy(bytes.data(), &notify, sizeof notify);
    // The requestor waits for the notification alone: it goes out with the
    // property it announces.
    if (value)
        x_.replacePropertyThenSend(request.requestor, property, *value, request.requestor, bytes);
    else
        x_.sendEvent(request.requestor, bytes);
}

bool SelectionOwner::convertMultiple(xcb_window_t requestor, xcb_atom_t property) {
    const Atoms& atoms = x_.atoms();
    xcb_connection_t* c = x_.raw();
    // One unit more than allowed, to tell a list that is too long.
    xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, requestor, property, XCB_GET_PROPERTY_TYPE_ANY, 0, multiplePairLimit * 2 + 1);
    std::unique_ptr<xcb_get_property_reply_t, FreeDeleter> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->type != atoms.ATOM_PAIR || reply->format != 32 || reply->bytes_after != 0) return false;
    const uint32_t count = reply->value_len;
    if (count % 2 != 0 || count > multiplePairLimit * 2) return false;
    PropertyValue pairs{atoms.ATOM_PAIR, 32, nullptr, std::vector<uint32_t>(count)};
    if (count) std::memcpy(pairs.items.data(), xcb_get_property_value(reply.get()), count * sizeof(xcb_atom_t));
    bool anyFailed = false;
    std::size_t budget = multipleTextCopies * text_->size() + multipleSmallBytes;
    for (uint32_t i = 0; i < count; i += 2) {
        const xcb_atom_t target = pairs.items[i], pairProperty = pairs.items[i + 1];
        const std::size_t cost = bytesWrittenFor(target);
        std::optional<PropertyValue> converted;
        if (target != atoms.MULTIPLE && pairProperty != XCB_ATOM_NONE && cost <= budget)
            converted = convert(requestor, target, pairProperty);
        if (converted) {
            budget -= cost;
            x_.replaceProperty(requestor, pairProperty, *converted);
        } else {
            // A pair that failed gets None for its property, as the owners
            // of GTK and Tk mark it and where their requestors look.
            pairs.items[i + 1] = XCB_ATOM_NONE;
            anyFailed = true;
        }
    }
    if (anyFailed) x_.replaceProperty(requestor, property, pairs);
    return true;
}

std::size_t SelectionOwner::bytesWrittenFor(xcb_atom_t target) {
    const Atoms& a = x_.atoms();
    if (target == a.UTF8_STRING || target == a.TEXT || target == a.TEXT_PLAIN_UTF8) return text_->size();
    // A text without an ISO 8859-1 form is refused there: nothing written.
    if (target == XCB_ATOM_STRING || target == a.TEXT_PLAIN) return latin1() ? latin1()->size() : 0;
    return smallAnswerBytes;
}

std::vector<xcb_atom_t> SelectionOwner::targets() {
    const Atoms& a = x_.atoms();
    std::vector<xcb_atom_t> list{a.TARGETS, a.TIMESTAMP, a.MULTIPLE, a.SAVE_TARGETS,
                                 a.UTF8_STRING, a.TEXT_PLAIN_UTF8, a.TEXT};
    if (latin1()) {
        list.push_back(XCB_ATOM_STRING);
        list.push_back(a.TEXT_PLAIN);
    }
    return list;
}

std::shared_ptr<const std::string> SelectionOwner::latin1() {
    if (!latin1_) {
        std::optional<std::string> converted = text::utf8ToLatin1(*text_);
        latin1_ = converted ? std::make_shared<const std::string>(std::move(*converted)) : nullptr;
    }
    return *latin1_;
}

std::optional<PropertyValue> SelectionOwner::convert(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property) {
    const Atoms& a = x_.atoms();
    if (target == a.TARGETS) return PropertyValue{XCB_ATOM_ATOM, 32, nullptr, targets()};
    if (target == a.TIMESTAMP) return PropertyValue{XCB_ATOM_INTEGER, 32, nullptr, {time_}};
    // Only a side effect for a clipboard manager; the reply carries nothing.
    if (target == a.SAVE_TARGETS) return PropertyValue{a.NULL_TYPE, 32, nullptr, {}};
    if (target == a.UTF8_STRING || target == a.TEXT) return textValue(requestor, property, a.UTF8_STRING, text_);
    if (target == a.TEXT_PLAIN_UTF8) return textValue(requestor, property, a.TEXT_PLAIN_UTF8, text_);
    if (target == XCB_ATOM_STRING || target == a.TEXT_PLAIN) {
        std::shared_ptr<const std::string> converted = latin1();
        if (!converted) return std::nullopt;
        return textValue(requestor, property, target, std::move(converted));
    }
    return std::nullopt;
}

PropertyValue SelectionOwner::textValue(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type,
                                        std::shared_ptr<const std::string> data) {
    if (data->size() <= x_.maximumPropertyBytes()) return PropertyValue{type, 8, std::move(data), {}};
    // INCR: announce a lower bound of the size; the pieces follow each time
    // the requestor deletes the property.
    watchRequestor(requestor, true);
    const uint32_t size = static_cast<uint32_t>(data->size());
    transfers_[{requestor, property}] =
        IncrTransfer{requestor, property, type, std::move(data), 0, Clock::now() + transferStallLimit};
    return PropertyValue{x_.atoms().INCR, 32, nullptr, {size}};
}

void SelectionOwner::continueTransfer(const xcb_property_notify_event_t& notify) {
    if (notify.state != XCB_PROPERTY_DELETE) return;
    auto found = transfers_.find({notify.window, notify.atom});
    if (found == transfers_.end()) return;
    IncrTransfer& transfer = found->second;
    const std::size_t piece = std::min(x_.maximumPropertyBytes(), transfer.data->size() - transfer.sent);
    xcb_change_property(x_.raw(), XCB_PROP_MODE_REPLACE, transfer.requestor, transfer.property, transfer.type, 8,
                        static_cast<uint32_t>(piece), transfer.data->data() + transfer.sent);
    transfer.sent += piece;
    transfer.deadline = Clock::now() + transferStallLimit;
    // The zero-length piece that ends the transfer has just gone out.
    if (piece == 0) {
        const xcb_window_t requestor = transfer.requestor;
        transfers_.erase(found);
        unwatchIfIdle(requestor);
    }
}

void SelectionOwner::dropTransfersTo(xcb_window_t requestor) {
    std::erase_if(transfers_, [requestor](const auto& entry) { return entry.second.requestor == requestor; });
}

void SelectionOwner::unwatchIfIdle(xcb_window_t requestor) {
    for (const auto& [key, transfer] : transfers_)
        if (transfer.requestor == requestor) return;
    watchRequestor(requestor, false);
}

void SelectionOwner::watchRequestor(xcb_window_t requestor, bool watch) {
    const uint32_t mask[] = {watch ? uint32_t{XCB_EVENT_MASK_PROPERTY_CHANGE} : uint32_t{XCB_EVENT_MASK_NO_EVENT}};
    xcb_change_window_attributes(x_.raw(), requestor, XCB_CW_EVENT_MASK, mask);
}

Clock::time_point SelectionOwner::nextDeadline() const {
    Clock::time_point next = Clock::now() + std::chrono::hours(1);
    for (const auto& [key, transfer] : transfers_) next = std::min(next, transfer.deadline);
    return next;
}

void SelectionOwner::dropExpiredTransfers() {
    const auto now = Clock::now();
    std::vector<xcb_window_t> stalled;
    for (const auto& [key, transfer] : transfers_)
        if (transfer.deadline <= now) stalled.push_back(transfer.requestor);
    std::erase_if(transfers_, [now](const auto& entry) { return entry.second.deadline <= now; });
    for (xcb_window_t requestor : stalled) unwatchIfIdle(requestor);
}

}  // namespace dulmo::x11
