// Which X servers the release rule takes for Xwayland: only X.Org's
// releases from 22.0 up to the first one with the XWAYLAND extension.

#include <gtest/gtest.h>

#include "platform/x11/XwaylandFocus.h"

namespace {

struct ReleaseCase {
    const char* server;
    const char* vendor;
    uint32_t release;
    bool xwayland;
};

const ReleaseCase releaseCases[] = {
    {"Xwayland 22.1.9 (Debian 12)", "The X.Org Foundation", 12201009, true},
    {"Xwayland 22.0.0", "The X.Org Foundation", 12200000, true},
    {"Xwayland 23.0.99, last without the extension", "The X.Org Foundation", 12300099, true},
    {"Xwayland 23.1.0, known by its extension", "The X.Org Foundation", 12301000, false},
    {"Xvfb 21.1.7", "The X.Org Foundation", 12101007, false},
    {"Xorg 21.1.16", "The X.Org Foundation", 12101016, false},
    {"another vendor's server numbered alike", "Another Vendor", 12201009, false},
};

TEST(XwaylandRelease, OnlyXorgReleasesThatOnlyXwaylandHas) {
    for (const ReleaseCase& c : releaseCases)
        EXPECT_EQ(dulmo::x11::isXwaylandOnlyRelease(c.vendor, c.release), c.xwayland) << c.server;
}

}  // namespace
