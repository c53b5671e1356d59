// libFuzzer target for the clipboard owner's request handling, against a real
// X server (DISPLAY; the test starts a private Xvfb).
//
// The owner takes CLIPBOARD with one of a few fixed texts. Each input becomes
// a few SelectionRequests from a second connection, the requestor's: any
// target (served, MULTIPLE, unknown, None), property (None, one of ours, a
// random atom), time (before, at or after the ownership, CurrentTime) and
// requestor (a live window, a destroyed one, a bogus id, the root, the
// owner's own window), and for MULTIPLE any contents (type, format, length,
// absurd sizes). The requestor takes INCR transfers to the end or abandons
// them. After each input the owner must still own CLIPBOARD and serve the
// exact text, with its memory and its pending transfers bounded.

#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/allocator_interface.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/x11/clipboard/SelectionOwner.h"
#include "platform/x11/clipboard/XConnection.h"

using namespace dulmo::x11;

namespace {

// Memory the owner may hold at any time, texts and pending transfers
// included; far above what it needs, far below what a leak reaches.
constexpr std::size_t allocatedBytesLimit = 256u << 20;
// A transfer nobody takes must be dropped within this.
constexpr auto pendingTransferLimit = std::chrono::seconds(60);
// Rounds of event exchange that an INCR transfer of our largest text needs,
// with a wide margin.
constexpr int incrRoundLimit = 200;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "SelectionRequestFuzz: %s\n", what);
    std::abort();
}

struct FixedText {
    std::string utf8;
    std::optional<std::string> latin1;  // its ISO 8859-1 form, when lossless
};

std::string LargeLatin1Convertible(std::size_t size) {
    // Larger than any single property: goes by INCR, in both encodings.
    std::string text;
    for (int i = 0; text.size() < size; ++i) text += (i % 7 == 0) ? "\xC3\xA9" : std::string(1, char('a' + i % 26));
    return text;
}

std::string ToLatin1(const std::string& utf8) {
    // Only for the fixed texts above, whose characters are all below U+0100.
    std::string latin1;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) latin1 += char(byte);
        else latin1 += char(((byte & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    }
    return latin1;
}

// `largeSize`: more than the server takes in one request.
std::vector<FixedText> MakeTexts(std::size_t largeSize) {
    const std::string large = LargeLatin1Convertible(largeSize);
    return {
        {"plain ASCII text", "plain ASCII text"},
        {"caf\xC3\xA9 \xC2\xA0na\xC3\xAFve \xC3\xBF", "caf\xE9 \xA0na\xEFve \xFF"},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", std::nullopt},
        {"\xFF\xFE caf\xE9 \x80", std::nullopt},
        {large, ToLatin1(large)},
    };
}

struct Property {
    xcb_atom_t type = XCB_ATOM_NONE;  // None: the property does not exist
    uint8_t format = 0;
    std::string bytes;
};

std::vector<xcb_atom_t> AtomsOf(const Property& value) {
    std::vector<xcb_atom_t> atoms(value.bytes.size() / sizeof(xcb_atom_t));
    if (!atoms.empty()) std::memcpy(atoms.data(), value.bytes.data(), atoms.size() * sizeof(xcb_atom_t));
    return atoms;
}

// Everything that lives across inputs: the owner, its connection, and the
// requestor's connection with its windows.
class Session {
public:
    static Session& instance() {
        static Session session;
        return session;
    }

    void run(FuzzedDataProvider& in);

private:
    Session();
    xcb_atom_t intern(const char* name);
    void chooseText(std::size_t index);
    void request(FuzzedDataProvider& in);
    void checkAnswer(const xcb_selection_request_event_t& request, FuzzedDataProvider& in, bool multipleWellFormed,
                     const std::vector<xcb_atom_t>& pairs);
    void checkServed(xcb_window_t window, xcb_atom_t target, xcb_atom_t property, bool finish);
    void checkMultiple(xcb_window_t window, xcb_atom_t property, const std::vector<xcb_atom_t>& pairs, bool finish);
    void checkStillServes();
    void checkBounded();

    xcb_atom_t chooseAtom(FuzzedDataProvider& in, const std::vector<xcb_atom_t>& table);
    xcb_window_t chooseRequestor(FuzzedDataProvider& in);
    xcb_timestamp_t chooseTime(FuzzedDataProvider& in);
    std::vector<xcb_atom_t> writeMultipleList(FuzzedDataProvider& in, xcb_window_t window, xcb_atom_t property,
                                              bool& wellFormed, bool& absurd);

    void pumpOwner();
    void pumpPeer();
    void pump();
    std::vector<xcb_selection_notify_event_t> takeNotifies();
    Property read(xcb_window_t window, xcb_atom_t property, bool remove);
    void remove(xcb_window_t window, xcb_atom_t property);
    std::optional<std::string> take(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, bool finish);

    bool isLive(xcb_window_t window) const { return window == live_[0] || window == live_[1]; }
    bool isOurs(xcb_atom_t property) const {
        return std::find(properties_.begin(), properties_.end(), property) != properties_.end();
    }
    bool isTextTarget(xcb_atom_t target) const;
    std::set<xcb_atom_t> servedTargets() const;
    std::optional<std::string> expectedData(xcb_atom_t target) const;
    xcb_atom_t expectedType(xcb_atom_t target) const;

    std::unique_ptr<XConnection> x_;
    std::optional<SelectionOwner> owner_;
    xcb_connection_t* peer_ = nullptr;
    xcb_window_t live_[2] = {};
    xcb_window_t destroyed_ = XCB_WINDOW_NONE;
    std::vector<FixedText> texts_;
    std::size_t text_ = 0;
    std::vector<xcb_atom_t> properties_;  // the requestor's own properties
    xcb_atom_t check_ = XCB_ATOM_NONE;    // the property of the normal request after each input
    xcb_atom_t unserved_ = XCB_ATOM_NONE;
    std::vector<xcb_atom_t> targets_;  // served targets and a few others, to choose from
    std::deque<EventPointer> peerEvents_;
};

Session::Session() {
    std::string diagnosis;
    x_ = XConnection::open(diagnosis);
    if (!x_) Fail(diagnosis.c_str());
    texts_ = MakeTexts(x_->maximumPropertyBytes() + 1000);
    owner_.emplace(*x_, x_->createHiddenWindow());
    peer_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(peer_)) Fail("the requestor cannot connect");
    const xcb_window_t root = x_->screen().root;
    const uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    for (xcb_window_t& window : live_) {
        window = xcb_generate_id(peer_);
        xcb_create_window(peer_, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, mask);
    }
    destroyed_ = xcb_generate_id(peer_);
    xcb_create_window(peer_, XCB_COPY_FROM_PARENT, destroyed_, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_destroy_window(peer_, destroyed_);
    for (const char* name : {"FUZZ_P0", "FUZZ_P1", "FUZZ_P2", "FUZZ_P3"}) properties_.push_back(intern(name));
    check_ = intern("FUZZ_CHECK");
    unserved_ = intern("image/png");
    const Atoms& a = x_->atoms();
    targets_ = {a.TARGETS,     a.TIMESTAMP,       a.MULTIPLE, a.SAVE_TARGETS, a.UTF8_STRING,
                a.TEXT_PLAIN_UTF8, a.TEXT,        XCB_ATOM_STRING, a.TEXT_PLAIN, unserved_};
    chooseText(0);
}

xcb_atom_t Session::intern(const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(peer_, xcb_intern_atom(peer_, 0, std::strlen(name), name), nullptr);
    if (!reply) Fail("no atom");
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

void Session::chooseText(std::size_t index) {
    if (index == text_ && owner_->owns()) return;
    if (owner_->take(texts_[index].utf8) != dulmo::x11::TakeResult::Taken) Fail("the owner could not take CLIPBOARD again");
    text_ = index;
}

void Session::run(FuzzedDataProvider& in) {
    chooseText(in.ConsumeIntegralInRange<std::size_t>(0, texts_.size() - 1));
    const int requests = in.ConsumeIntegralInRange(1, 3);
    for (int i = 0; i < requests && in.remaining_bytes() > 0; ++i) request(in);
    checkStillServes();
    checkBounded();
}

xcb_atom_t Session::chooseAtom(FuzzedDataProvider& in, const std::vector<xcb_atom_t>& table) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: return XCB_ATOM_NONE;
        case 1: return in.ConsumeIntegral<uint32_t>();
        case 2: return in.ConsumeIntegralInRange<uint32_t>(1, 1024);
        default: return table[in.ConsumeIntegralInRange<std::size_t>(0, table.size() - 1)];
    }
}

xcb_window_t Session::chooseRequestor(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0: return destroyed_;
        case 1: return in.ConsumeIntegral<uint32_t>();
        case 2: return x_->screen().root;
        case 3: return owner_->window();
        case 4: return live_[1];
        default: return live_[0];
    }
}

xcb_timestamp_t Session::chooseTime(FuzzedDataProvider& in) {
    const xcb_timestamp_t owned = owner_->ownershipTime();
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: return owned - 1 - in.ConsumeIntegralInRange<uint32_t>(0, 1u << 30);
        case 1: return owned;
        case 2: return owned + 1 + in.ConsumeIntegralInRange<uint32_t>(0, 1u << 20);
        default: return XCB_CURRENT_TIME;
    }
}

std::vector<xcb_atom_t> Session::writeMultipleList(FuzzedDataProvider& in, xcb_window_t window, xcb_atom_t property,
                                                   bool& wellFormed, bool& absurd) {
    const Atoms& a = x_->atoms();
    const xcb_atom_t types[] = {a.ATOM_PAIR, a.ATOM_PAIR, XCB_ATOM_ATOM, XCB_ATOM_INTEGER,
                                in.ConsumeIntegralInRange<uint32_t>(1, 1024)};
    const xcb_atom_t type = types[in.ConsumeIntegralInRange<std::size_t>(0, std::size(types) - 1)];
    const uint8_t formats[] = {32, 32, 8, 16};
    const uint8_t format = formats[in.ConsumeIntegralInRange<std::size_t>(0, std::size(formats) - 1)];
    absurd = in.ConsumeIntegralInRange(0, 15) == 0;
    std::vector<xcb_atom_t> pairs;
    if (absurd) {
        const uint32_t count = in.ConsumeIntegralInRange<uint32_t>(10'000, 300'000);
        std::vector<xcb_atom_t> pattern = {a.UTF8_STRING, properties_[0], a.TARGETS, properties_[1]};
        pairs.resize(count);
        for (uint32_t i = 0; i < count; ++i) pairs[i] = pattern[i % pattern.size()];
    } else {
        std::vector<xcb_atom_t> table = targets_;
        table.insert(table.end(), properties_.begin(), properties_.end());
        const std::size_t count = in.ConsumeIntegralInRange<std::size_t>(0, 24);
        for (std::size_t i = 0; i < count; ++i) pairs.push_back(chooseAtom(in, table));
    }
    // The same atoms in the unit size of the chosen format.
    std::string bytes;
    for (xcb_atom_t atom : pairs) bytes.append(reinterpret_cast<const char*>(&atom), format / 8);
    const uint32_t units = static_cast<uint32_t>(bytes.size() / (format / 8));
    xcb_change_property(peer_, XCB_PROP_MODE_REPLACE, window, property, type, format, units, bytes.data());
    wellFormed = type == a.ATOM_PAIR && format == 32 && pairs.size() % 2 == 0 && !absurd;
    return pairs;
}

void Session::request(FuzzedDataProvider& in) {
    const Atoms& a = x_->atoms();
    xcb_selection_request_event_t request{};
    request.response_type = in.ConsumeBool() ? XCB_SELECTION_REQUEST : (XCB_SELECTION_REQUEST | 0x80);
    request.owner = owner_->window();
    request.requestor = chooseRequestor(in);
    request.selection = in.ConsumeIntegralInRange(0, 7) == 0 ? XCB_ATOM_PRIMARY : a.CLIPBOARD;
    request.target = chooseAtom(in, targets_);
    request.property = chooseAtom(in, properties_);
    request.time = chooseTime(in);
    const xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;

    bool wellFormed = false, absurd = false;
    std::vector<xcb_atom_t> pairs;
    if (isLive(request.requestor)) {
        remove(request.requestor, property);
        for (xcb_atom_t own : properties_) remove(request.requestor, own);
        // The deletions reach the owner before the request, as they would in
        // the server's order. A transfer abandoned earlier answers them with
        // its next piece: the list is written after that.
        pump();
        if (request.target == a.MULTIPLE && property != XCB_ATOM_NONE)
            pairs = writeMultipleList(in, request.requestor, property, wellFormed, absurd);
    }
    pump();

    // Pad to a full event, as the server delivers it.
    xcb_generic_event_t event{};
    static_assert(sizeof request <= sizeof event);
    std::memcpy(&event, &request, sizeof request);
    if (!owner_->handle(event)) Fail("a request to the owner's window was not taken as its own");
    x_->flush();
    pump();
    checkAnswer(request, in, wellFormed && !absurd, pairs);
    // What none of the checks took (abandoned pieces, errors) is dropped.
    pump();
    peerEvents_.clear();
}

void Session::checkAnswer(const xcb_selection_request_event_t& request, FuzzedDataProvider& in,
                          bool multipleWellFormed, const std::vector<xcb_atom_t>& pairs) {
    const std::vector<xcb_selection_notify_event_t> notifies = takeNotifies();
    if (!isLive(request.requestor)) {
        if (!notifies.empty()) Fail("a SelectionNotify reached a window that did not ask");
        return;
    }
    if (notifies.size() != 1) Fail("a request was not answered by exactly one SelectionNotify");
    const xcb_selection_notify_event_t& notify = notifies.front();
    const xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
    if (notify.requestor != request.requestor || notify.selection != request.selection ||
        notify.target != request.target || notify.time != request.time)
        Fail("the SelectionNotify does not repeat the request");
    if (notify.property != XCB_ATOM_NONE && notify.property != property) Fail("the answer names another property");

    const xcb_timestamp_t owned = owner_->ownershipTime();
    const bool beforeOwnership = request.time != XCB_CURRENT_TIME && static_cast<int32_t>(request.time - owned) < 0;
    if (request.selection != x_->atoms().CLIPBOARD || beforeOwnership) {
        if (notify.property != XCB_ATOM_NONE) Fail("a request for another selection or an old time was served");
        return;
    }
    // A random atom may not exist: what is written there is not checked.
    if (!isOurs(property) && property != request.target) return;
    const bool finish = in.ConsumeBool();
    if (request.target == x_->atoms().MULTIPLE) {
        if (!multipleWellFormed) {
            if (notify.property != XCB_ATOM_NONE) Fail("a malformed MULTIPLE was served");
            return;
        }
        if (notify.property == XCB_ATOM_NONE) Fail("a well-formed MULTIPLE was refused");
        checkMultiple(request.requestor, property, pairs, finish);
        return;
    }
    if (!servedTargets().count(request.target)) {
        if (notify.property != XCB_ATOM_NONE) Fail("a target that is not served was served");
        return;
    }
    if (notify.property == XCB_ATOM_NONE) Fail("a served target was refused");
    checkServed(request.requestor, request.target, property, finish);
}

std::set<xcb_atom_t> Session::servedTargets() const {
    const Atoms& a = x_->atoms();
    std::set<xcb_atom_t> served = {a.TARGETS,     a.TIMESTAMP,       a.MULTIPLE, a.SAVE_TARGETS,
                                   a.UTF8_STRING, a.TEXT_PLAIN_UTF8, a.TEXT};
    if (texts_[text_].latin1) served.insert({XCB_ATOM_STRING, a.TEXT_PLAIN});
    return served;
}

bool Session::isTextTarget(xcb_atom_t target) const {
    const Atoms& a = x_->atoms();
    return target == a.UTF8_STRING || target == a.TEXT || target == a.TEXT_PLAIN_UTF8 ||
           target == XCB_ATOM_STRING || target == a.TEXT_PLAIN;
}

std::optional<std::string> Session::expectedData(xcb_atom_t target) const {
    if (target == XCB_ATOM_STRING || target == x_->atoms().TEXT_PLAIN) return texts_[text_].latin1;
    return texts_[text_].utf8;
}

xcb_atom_t Session::expectedType(xcb_atom_t target) const {
    // TEXT is answered in its most exact form.
    return target == x_->atoms().TEXT ? x_->atoms().UTF8_STRING : target;
}

void Session::checkServed(xcb_window_t window, xcb_atom_t target, xcb_atom_t property, bool finish) {
    const Atoms& a = x_->atoms();
    if (isTextTarget(target)) {
        const std::optional<std::string> data = take(window, property, expectedType(target), finish);
        if (finish && data != expectedData(target)) Fail("the text arrived changed");
        return;
    }
    const Property value = read(window, property, true);
    if (target == a.TARGETS) {
        if (value.type != XCB_ATOM_ATOM || value.format != 32) Fail("TARGETS is not a list of atoms");
        const std::vector<xcb_atom_t> listed = AtomsOf(value);
        const std::set<xcb_atom_t> unique(listed.begin(), listed.end());
        if (unique.size() != listed.size() || unique != servedTargets()) Fail("TARGETS is not the served set");
    } else if (target == a.TIMESTAMP) {
        const xcb_timestamp_t owned = owner_->ownershipTime();
        if (value.type != XCB_ATOM_INTEGER || value.format != 32 || value.bytes.size() != 4 ||
            std::memcmp(value.bytes.data(), &owned, 4) != 0)
            Fail("TIMESTAMP is not the ownership time as INTEGER");
    }
}

void Session::checkMultiple(xcb_window_t window, xcb_atom_t property, const std::vector<xcb_atom_t>& pairs,
                            bool finish) {
    const Property answered = read(window, property, false);
    const std::vector<xcb_atom_t> result = AtomsOf(answered);
    // A pair may name the list's own property, or one property twice: the
    // later conversion overwrites the earlier, so nothing below is certain.
    std::set<xcb_atom_t> seen = {property};
    for (std::size_t i = 1; i < pairs.size(); i += 2)
        if (!seen.insert(pairs[i]).second) return;
    if (answered.type != x_->atoms().ATOM_PAIR || answered.format != 32 || result.size() != pairs.size())
        Fail("the MULTIPLE list came back in another form");
    const std::set<xcb_atom_t> served = servedTargets();
    // One request writes at most each text target's data once (five of
    // them) and small answers up to 64 KiB: the pairs beyond are refused.
    std::size_t budget = 5 * texts_[text_].utf8.size() + 64 * 1024;
    for (std::size_t i = 0; i < pairs.size(); i += 2) {
        const xcb_atom_t target = pairs[i], pairProperty = pairs[i + 1];
        if (result[i] != target) Fail("MULTIPLE changed a pair's target");
        if (pairProperty == XCB_ATOM_NONE) {
            if (result[i + 1] != XCB_ATOM_NONE) Fail("MULTIPLE gave a pair without property one");
            continue;
        }
        const std::size_t cost = !isTextTarget(target) ? 64 : expectedData(target) ? expectedData(target)->size() : 0;
        const bool convertible = served.count(target) && target != x_->atoms().MULTIPLE && cost <= budget;
        if (convertible) budget -= cost;
        if (!isOurs(pairProperty)) continue;
        if (result[i + 1] != (convertible ? pairProperty : xcb_atom_t{XCB_ATOM_NONE}))
            Fail("MULTIPLE did not give exactly the failed pairs None as their property");
        if (convertible) checkServed(window, target, pairProperty, finish);
    }
}

void Session::checkStillServes() {
    if (!owner_->owns()) Fail("the owner no longer owns CLIPBOARD");
    const Atoms& a = x_->atoms();
    remove(live_[0], check_);
    xcb_convert_selection(peer_, live_[0], a.CLIPBOARD, a.UTF8_STRING, check_, XCB_CURRENT_TIME);
    xcb_flush(peer_);
    // The server routes the request to the owner's connection.
    pump();
    const std::vector<xcb_selection_notify_event_t> notifies = takeNotifies();
    if (notifies.size() != 1 || notifies.front().property != check_) Fail("a normal request was not served");
    if (take(live_[0], check_, a.UTF8_STRING, true) != texts_[text_].utf8) Fail("a normal request got another text");
    peerEvents_.clear();
}

void Session::checkBounded() {
    // One clock reading for both bounds, taken before the owner reads its
    // own: whatever had expired by then must be gone after the drop, and
    // every deadline was set before it. (Compared with a later reading, a
    // transfer that expired between the two would pass for one kept.)
    const auto now = Clock::now();
    owner_->dropExpiredTransfers();
    if (owner_->transferring()) {
        const auto next = owner_->nextDeadline();
        if (next <= now) Fail("an expired transfer was kept");
        if (next > now + pendingTransferLimit) Fail("a pending transfer has no near deadline");
    }
    if (__sanitizer_get_current_allocated_bytes() > allocatedBytesLimit) Fail("the owner's memory grows unbounded");
}

void Session::pumpOwner() {
    // Until a round trip brings nothing new: every answer the owner gave
    // has then been processed by the server.
    for (int round = 0; round < incrRoundLimit; ++round) {
        x_->sync();
        bool handled = false;
        while (EventPointer event = x_->pendingEvent()) {
            owner_->handle(*event);
            handled = true;
        }
        x_->flush();
        if (!handled) return;
    }
    Fail("the owner's connection never went quiet");
}

void Session::pumpPeer() {
    xcb_flush(peer_);
    std::free(xcb_get_input_focus_reply(peer_, xcb_get_input_focus(peer_), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(peer_)) peerEvents_.emplace_back(event);
    if (xcb_connection_has_error(peer_)) Fail("the requestor's connection broke");
}

void Session::pump() {
    pumpPeer();
    pumpOwner();
    pumpPeer();
}

std::vector<xcb_selection_notify_event_t> Session::takeNotifies() {
    std::vector<xcb_selection_notify_event_t> notifies;
    for (auto it = peerEvents_.begin(); it != peerEvents_.end();) {
        if (eventType(**it) == XCB_SELECTION_NOTIFY) {
            // Of the event's 32 bytes on the wire, those after its fields are unused.
            const auto* wire = reinterpret_cast<const unsigned char*>(it->get());
            for (std::size_t i = sizeof(xcb_selection_notify_event_t); i < 32; ++i)
                if (wire[i] != 0) Fail("a SelectionNotify carries bytes that are not part of the answer");
            notifies.push_back(reinterpret_cast<const xcb_selection_notify_event_t&>(**it));
            it = peerEvents_.erase(it);
        } else {
            ++it;
        }
    }
    return notifies;
}

Property Session::read(xcb_window_t window, xcb_atom_t property, bool remove) {
    xcb_get_property_cookie_t cookie =
        xcb_get_property(peer_, remove, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4);
    std::unique_ptr<xcb_get_property_reply_t, FreeDeleter> reply(xcb_get_property_reply(peer_, cookie, nullptr));
    Property value;
    if (!reply) return value;
    value.type = reply->type;
    value.format = reply->format;
    const char* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    value.bytes.assign(data, xcb_get_property_value_length(reply.get()));
    return value;
}

void Session::remove(xcb_window_t window, xcb_atom_t property) {
    if (property != XCB_ATOM_NONE) xcb_delete_property(peer_, window, property);
}

std::optional<std::string> Session::take(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, bool finish) {
    const xcb_atom_t incr = x_->atoms().INCR;
    Property first = read(window, property, finish);
    if (first.type != incr) {
        if (first.type != type || first.format != 8) Fail("a text came with another type or format");
        return first.bytes;
    }
    // Abandoned: the owner waits for a deletion that never comes.
    if (!finish) return std::nullopt;
    std::string data;
    for (int round = 0; round < incrRoundLimit; ++round) {
        pump();
        Property piece = read(window, property, true);
        if (piece.type == XCB_ATOM_NONE) continue;  // not written yet
        if (piece.type != type || piece.format != 8) Fail("an INCR piece came with another type or format");
        if (piece.bytes.empty()) return data;
        data += piece.bytes;
    }
    Fail("an INCR transfer stalled");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    Session::instance().run(in);
    return 0;
}
