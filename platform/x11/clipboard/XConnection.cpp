#include "platform/x11/clipboard/XConnection.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/x11/clipboard/XcbLibrary.h"

#include "platform/Messages.h"

namespace dulmo::x11 {

namespace {

constexpr auto serverAnswerLimit = std::chrono::seconds(5);
// How long the time asked for with the connection is taken instead of a
// fresh one: long enough for a one-text run's take, far shorter than any
// run whose user copies something while it waits. A time a little older
// only loses to a copy made within that moment, which is newer anyway.
constexpr auto earlyTimeLimit = std::chrono::milliseconds(100);
// The property of that first request. The atoms are not interned yet: a
// predefined one, WM_NAME, appended nothing on a window never mapped.
constexpr xcb_atom_t earlyTimeProperty = XCB_ATOM_WM_NAME;

void createHidden(xcb_connection_t* connection, const xcb_screen_t& screen, xcb_window_t window) {
    // StructureNotify: another client may destroy it, which takes every
    // selection it owns away without a SelectionClear.
    const uint32_t values[] = {XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen.root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, values);
}

const xcb_screen_t* screenOf(xcb_connection_t* connection, int number) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (; it.rem; --number, xcb_screen_next(&it))
        if (number == 0) return it.data;
    return nullptr;
}

// A program started with standard input, output or error closed would get
// its X connection on that descriptor, and a later write to standard error
// (by us, or by a library such as Qt) would corrupt the X protocol stream.
// Those descriptors are given /dev/null first.
void reserveStandardDescriptors() {
    for (;;) {
        const int descriptor = ::open("/dev/null", O_RDWR);
        if (descriptor < 0) return;
        if (descriptor > 2) {
            ::close(descriptor);
            return;
        }
    }
}

// libxcb writes the server's reason for refusing a connection (an
// authorization it did not accept, say) straight to standard error, without
// a line end, and keeps nothing of it for the caller. While it connects,
// standard error is a pipe of ours: the reason is told in our one line, and
// not twice.
class RefusalReason {
public:
    RefusalReason() {
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
        saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (saved_ < 0 || ::dup2(pipe[1], STDERR_FILENO) < 0) {
            if (saved_ >= 0) ::close(saved_);
            saved_ = -1;
            ::close(pipe[0]);
        } else {
            reader_ = pipe[0];
        }
        ::close(pipe[1]);
    }
    ~RefusalReason() { take(); }
    RefusalReason(const RefusalReason&) = delete;
    RefusalReason& operator=(const RefusalReason&) = delete;

    // Gives standard error back; what was written meanwhile, on one line.
    std::string take() {
        if (saved_ < 0) return {};
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
        std::string written;
        char buffer[512];
        ssize_t n;
        // Nonblocking: a reason longer than the pipe holds is cut, not waited on.
        while (written.size() < 4096 && (n = ::read(reader_, buffer, sizeof buffer)) > 0) written.append(buffer, n);
        ::close(reader_);
        return oneLine(written);
    }

private:
    static std::string oneLine(const std::string& text) {
        std::string line;
        for (const char c : text) {
            const bool blank = static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ' ';
            if (!blank)
                line += c;
            else if (!line.empty() && line.back() != ' ')
                line += ' ';
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        return line;
    }

    int saved_ = -1;
    int reader_ = -1;
};

}  // namespace

std::unique_ptr<XConnection> XConnection::open(std::string& diagnosis) {
    if (!loadXcbLibrary(diagnosis)) return nullptr;
    reserveStandardDescriptors();
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        diagnosis = messages::cannotOpenDisplay(display);
        return nullptr;
    }
    int screenNumber = 0;
    RefusalReason refusal;
    xcb_connection_t* connection = xcb_connect(display, &screenNumber);
    const std::string reason = refusal.take();
    const xcb_screen_t* screen = xcb_connection_has_error(connection) ? nullptr : screenOf(connection, screenNumber);
    if (!screen) {
        xcb_disconnect(connection);
        diagnosis = reason.empty() ? messages::cannotOpenDisplay(display) : messages::displayRefused(display, reason);
        return nullptr;
    }
    // BIG-REQUESTS costs no round trip of its own: the question whether the
    // server has it goes with the atoms, and its enabling once they have
    // been read; its answer is read when a text is served.
    xcb_prefetch_extension_data(connection, &xcb_big_requests_id);
    // The owner's window, and a server time for its take, go with the atoms
    // too: a one-text run then takes the clipboard without a round trip for
    // its time.
    const xcb_window_t prepared = xcb_generate_id(connection);
    createHidden(connection, *screen, prepared);
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, prepared, earlyTimeProperty, XCB_ATOM_STRING, 8, 0, nullptr);
    const auto timeAskedAt = Clock::now();
    // Sent now; their replies are read when an atom is first needed
    // (atoms()), while the program has been doing its own work.
    std::unique_ptr<XConnection> x(new XConnection(connection, screen));
    x->atomsRequest_.emplace(connection);
    xcb_flush(connection);
    x->preparedWindow_ = x->timedWindow_ = prepared;
    x->timeAskedAt_ = timeAskedAt;
    return x;
}

XConnection::XConnection(xcb_connection_t* connection, const xcb_screen_t* screen)
    : connection_(connection), screen_(screen) {}

void XConnection::receiveAtoms() const {
    // A server gone meanwhile leaves the atoms unset: the connection is
    // lost(), and every caller looks at that before it relies on them.
    (void)atomsRequest_->receive(connection_, atoms_);
    atomsRequest_.reset();
    // BIG-REQUESTS' answer came before the atoms': enabling it costs no
    // wait now, and its answer comes with the next round trip.
    xcb_prefetch_maximum_request_length(connection_);
}

std::size_t XConnection::maximumPropertyBytes() const {
    if (maximumPropertyBytes_ == 0) {
        // In units of four bytes, BIG-REQUESTS included. A text that fits in
        // one request goes whole, as peer owners send it: every piece of an
        // INCR transfer costs the requestor a round trip through the server.
        const std::size_t requestBytes = std::size_t{xcb_get_maximum_request_length(connection_)} * 4;
        const std::size_t headerBytes =
            changePropertyHeaderBytes + (requestBytes > coreRequestLimitBytes ? bigRequestLengthBytes : 0);
        maximumPropertyBytes_ = requestBytes - headerBytes;
    }
    return maximumPropertyBytes_;
}

XConnection::~XConnection() {
    // xcb_disconnect neither flushes nor waits: answers still in xcb's buffer,
    // or not yet read by the server, would be lost with the connection and
    // their requestors would wait forever. A round trip delivers them first.
    // A connection that never answered anyone (a run without a text) has
    // nothing to deliver: what it sent goes with the flush, and whatever
    // the server has not done of it (a window to destroy) it does as the
    // connection ends.
    if (!lost()) sentEvents_ ? sync() : flush();
    xcb_disconnect(connection_);
}

EventPointer XConnection::pendingEvent() {
    if (!deferred_.empty()) {
        EventPointer event = std::move(deferred_.front());
        deferred_.pop_front();
        return event;
    }
    return EventPointer(xcb_poll_for_event(connection_));
}

EventPointer XConnection::nextEvent(Clock::time_point deadline) {
    for (;;) {
        // A flush can read events into xcb's queue while it writes. The queue
        // is looked at after it: an event left there would never wake the
        // poll below, which watches a socket that is already empty. Only the
        // queue: the socket is read once poll says there is something, not
        // on every turn only to find it empty.
        xcb_flush(connection_);
        if (!deferred_.empty()) return pendingEvent();
        if (EventPointer event{xcb_poll_for_queued_event(connection_)}) return event;
        if (lost()) return nullptr;
        pollfd watched[] = {{descriptor(), POLLIN, 0}, {alsoWatched_, POLLIN, 0}};
        int ready = ::poll(watched, alsoWatched_ >= 0 ? 2 : 1, posix::millisecondsUntil(deadline));
        if (ready < 0 && errno != EINTR) return nullptr;
        if (ready > 0 && alsoWatched_ >= 0 && watched[1].revents) {
            onAlsoWatchedReadable_();
            return nullptr;
        }
        // Readable, or hung up: xcb_poll_for_event reads it, or notes the
        // error for lost(). A time-out ends the wait.
        if (ready > 0) {
            if (EventPointer event{xcb_poll_for_event(connection_)}) return event;
        } else if (ready == 0 && Clock::now() >= deadline) {
            return nullptr;
        }
    }
}

xcb_window_t XConnection::createHiddenWindow() {
    if (preparedWindow_ != XCB_WINDOW_NONE) return std::exchange(preparedWindow_, XCB_WINDOW_NONE);
    xcb_window_t window = xcb_generate_id(connection_);
    createHidden(connection_, *screen_, window);
    return window;
}

bool XConnection::fetchServerTime(xcb_window_t window, xcb_timestamp_t& time) {
    // The answer to the time asked for with the connection is looked for
    // among the events like any other; only it is not asked again. Later,
    // or for another window, a fresh time.
    const bool early = window == timedWindow_ && Clock::now() - timeAskedAt_ < earlyTimeLimit;
    const xcb_atom_t property = early ? earlyTimeProperty : atoms().DULMO_TIMESTAMP;
    if (window == timedWindow_) timedWindow_ = XCB_WINDOW_NONE;
    if (!early)
        xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window, property, XCB_ATOM_INTEGER, 32, 0, nullptr);
    const auto deadline = Clock::now() + serverAnswerLimit;
    std::deque<EventPointer> others;
    bool found = false;
    for (;;) {
        EventPointer event = nextEvent(deadline);
        // Woken by the other descriptor (watchAlso): this wait goes on.
        if (!event && !lost() && Clock::now() < deadline) continue;
        if (!event) break;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
        if (eventType(*event) == XCB_PROPERTY_NOTIFY && notify->window == window && notify->atom == property) {
            time = notify->time;
            found = true;
            break;
        }
        others.push_back(std::move(event));
    }
    // What arrived meanwhile is handled afterwards, in order, before newer events.
    while (!others.empty()) {
        deferred_.push_front(std::move(others.back()));
        others.pop_back();
    }
    return found;
}

void XConnection::watchAlso(int descriptor, std::function<void()> onReadable) {
    alsoWatched_ = descriptor;
    onAlsoWatchedReadable_ = std::move(onReadable);
}

void XConnection::replaceProperty(xcb_window_t window, xcb_atom_t property, const PropertyValue& value) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, property, value.type, value.format, value.count(),
                        value.data());
}

void XConnection::sendEvent(xcb_window_t destination, const EventBytes& event) {
    sentEvents_ = true;
    xcb_send_event(connection_, 0, destination, XCB_EVENT_MASK_NO_EVENT, event.data());
}

void XConnection::replacePropertyThenSend(xcb_window_t window, xcb_atom_t property, const PropertyValue& value,
                                          xcb_window_t destination, const EventBytes& event) {
    sentEvents_ = true;
    const std::size_t bytes = value.bytes();
    if (bytes > maximumPropertyBytes()) {
        // Not ours to send whole; xcb refuses it the way it refuses any
        // request that is too long.
        replaceProperty(window, property, value);
        sendEvent(destination, event);
        return;
    }
    writeReplacePropertyThenSend(connection_, window, property, value, destination, event);
}

void XConnection::sync() {
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

}  // namespace dulmo::x11
