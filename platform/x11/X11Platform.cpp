#include "platform/NativePlatform.h"

namespace {
class NoDisplay : public NativePlatform {
public:
    bool open(std::string& diagnosis) override {
        diagnosis = "dulmo: the X11 backend is not built yet";
        return false;
    }
    bool setClipboardText(const std::string&) override { return false; }
    void runEventLoop(TApplication&, TForm&) override {}
    bool keepClipboardAfterExit(std::string&) override { return true; }
};
}  // namespace

std::unique_ptr<NativePlatform> createNativePlatform() { return std::make_unique<NoDisplay>(); }
