// dulmo-wl-stalled-reader: a paste whose reader does not read until told.
//
// wl-paste hands what it receives to cat, whose buffer takes a whole
// argument's worth of text: it never leaves a source with a full pipe. This
// client asks for the selection (zwlr_data_control, as wl-paste does where it
// can) into a pipe of its own, prints "ok" once the request has reached the
// compositor, and reads nothing until a line arrives on its standard input:
// "read" copies the paste to standard output, anything else closes the pipe
// unread (a reader gone before the end); then it ends.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

// The program's own run-time loading of libwayland-client, which the
// protocol code of its library expects.
#include "platform/wayland/clipboard/WaylandClient.h"
#include "protocols/wlr-data-control-unstable-v1-client.h"

namespace {

struct State {
    wl_seat* seat = nullptr;
    zwlr_data_control_manager_v1* manager = nullptr;
    zwlr_data_control_offer_v1* selection = nullptr;
    bool selectionKnown = false;
};

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* state = static_cast<State*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !state->seat)
        state->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0)
        state->manager = static_cast<zwlr_data_control_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
}
void onGlobalRemove(void*, wl_registry*, uint32_t) {}

void onDataOffer(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
    static const zwlr_data_control_offer_v1_listener listener = {
        [](void*, zwlr_data_control_offer_v1*, const char*) {}};
    zwlr_data_control_offer_v1_add_listener(offer, &listener, nullptr);
}
void onSelection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
    auto* state = static_cast<State*>(data);
    state->selection = offer;
    state->selectionKnown = true;
}
void onFinished(void*, zwlr_data_control_device_v1*) {}
void onPrimarySelection(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1*) {}

int fail(const char* why) {
    std::printf("%s\n", why);
    return 1;
}

}  // namespace

int main() {
    std::string diagnosis;
    if (!dulmo::wayland::loadClientLibrary(diagnosis)) return fail(diagnosis.c_str());
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return fail("no compositor");
    State state;
    static const wl_registry_listener registryListener = {onGlobal, onGlobalRemove};
    wl_registry_add_listener(wl_display_get_registry(display), &registryListener, &state);
    wl_display_roundtrip(display);
    if (!state.seat || !state.manager) return fail("no seat or no zwlr_data_control_manager_v1");
    auto* device = zwlr_data_control_manager_v1_get_data_device(state.manager, state.seat);
    static const zwlr_data_control_device_v1_listener deviceListener = {onDataOffer, onSelection, onFinished,
                                                                        onPrimarySelection};
    zwlr_data_control_device_v1_add_listener(device, &deviceListener, &state);
    while (!state.selectionKnown)
        if (wl_display_dispatch(display) < 0) return fail("connection lost");
    if (!state.selection) return fail("no selection");
    int pipe[2];
    if (::pipe(pipe) != 0) return fail("no pipe");
    zwlr_data_control_offer_v1_receive(state.selection, "text/plain;charset=utf-8", pipe[1]);
    wl_display_roundtrip(display);
    ::close(pipe[1]);
    std::printf("ok\n");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin) || std::strcmp(line, "read\n") != 0) return 0;
    char buffer[65536];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        if (std::fwrite(buffer, 1, static_cast<std::size_t>(n), stdout) != static_cast<std::size_t>(n)) return 1;
    return 0;
}
